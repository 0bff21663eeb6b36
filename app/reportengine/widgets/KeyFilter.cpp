/*
 * Turns chosen key presses into signals, once installEventFilter has set it on the object to
 * watch.
 */
#include "reportengine/KeyFilter.h"

#include <QKeyEvent>

KeyFilter::KeyFilter(QObject* parent)
    : QObject(parent)
{
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Delete: emit keyDelete(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: emit keyEnter(); break;
        case Qt::Key_Insert: emit keyInsert(); break;
        default: break;
        }
    }
    // QObject's version returns false, so the key still reaches the watched object.
    return QObject::eventFilter(watched, event);
}
