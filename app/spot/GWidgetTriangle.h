// A small upward-pointing triangle whose style-sheet background shows only inside the triangle,
// which is also the only part that takes the mouse.
#pragma once

#include <QWidget>

class GWidgetTriangle : public QWidget {
    Q_OBJECT
public:
    explicit GWidgetTriangle(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
