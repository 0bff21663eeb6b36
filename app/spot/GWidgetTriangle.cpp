#include "spot/GWidgetTriangle.h"

#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QStyleOption>

GWidgetTriangle::GWidgetTriangle(QWidget* parent)
    : QWidget(parent)
{
}

void GWidgetTriangle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QPolygon triangle({QPoint(0, height()), QPoint(width(), height()), QPoint(width() / 2, 0)});
    setMask(QRegion(triangle, Qt::OddEvenFill));
}

// A plain QWidget subclass draws its style-sheet background only when it asks the style to.
void GWidgetTriangle::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
