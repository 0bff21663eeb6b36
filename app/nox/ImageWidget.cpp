/*
 * Owns one image, schedules a repaint whenever it is replaced, and draws nothing while there is
 * none.
 */
#include "nox/ImageWidget.h"

#include <QPainter>

ImageWidget::ImageWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ImageWidget::setImage(std::unique_ptr<QImage> image)
{
    shown = std::move(image);
    update();
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    if (!shown)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, *shown);
}
