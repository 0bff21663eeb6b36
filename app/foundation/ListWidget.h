// A list that ignores mouse moves: dragging over it neither changes the current item nor starts a
// drag; the move goes on to the parent.
#pragma once

#include <QListWidget>

class ListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
