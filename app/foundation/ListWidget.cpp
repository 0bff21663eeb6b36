/*
 * Drops QListWidget's own move handling by not calling the base class.
 */
#include "foundation/ListWidget.h"

#include <QMouseEvent>

ListWidget::ListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}
