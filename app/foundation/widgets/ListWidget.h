// The breadcrumb's list: it ignores mouse moves (dragging over it neither changes the current item
// nor starts a drag; the move goes on to the parent), and its text shrinks as far as needed, down to
// a small but readable size, so that every shown item fits its width.
#pragma once

#include <QListWidget>

class ListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit ListWidget(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void updateGeometries() override;

private:
    // The width the shown items need with the text at `pointSize`.
    int neededWidth(int pointSize) const;

    int designedPointSize = 0;
};
