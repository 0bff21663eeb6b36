/*
 * Re-emits mouse activity and navigation keys as signals while the events go on to their
 * receivers. Tessora installs the filter on the application and connects both signals. Between
 * calls it remembers the first key receiver and the key held down, so that a release can be
 * matched to its press.
 */
#include "mainwindow/GlobalEventListener.h"

#include <QKeyEvent>

GlobalEventListener::GlobalEventListener(QObject* parent)
    : QObject(parent)
{
}

bool GlobalEventListener::eventFilter(QObject* obj, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        emit applicationEvent(obj, event->type());
        return QObject::eventFilter(obj, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only the first object that received a key through the filter has its keys reported.
        if (!keyTarget_)
            keyTarget_ = obj;
        else if (keyTarget_ != obj)
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Pressing Up stores Key_Up and emits 1 with false; letting go matches it, emits 1 with
        // true and sets pressedKey_ back to -1.
        const bool isKeyRelease = event->type() == QEvent::KeyRelease && !keyEvent->isAutoRepeat()
                                  && keyEvent->key() == pressedKey_;
        if (isKeyRelease)
            pressedKey_ = -1;
        int mapped = 0;
        switch (keyEvent->key()) {
        case Qt::Key_Up: mapped = 1; break;
        case Qt::Key_Down: mapped = 2; break;
        case Qt::Key_Left: mapped = 3; break;
        case Qt::Key_Right: mapped = 4; break;
        case Qt::Key_Return:
        // Return and Enter keep their Qt key codes, which cannot collide with 1 to 4.
        case Qt::Key_Enter: mapped = keyEvent->key(); break;
        default: return false;
        }
        if (!isKeyRelease)
            pressedKey_ = keyEvent->key();
        emit keyboardKeyPress(obj, mapped, isKeyRelease);
        return false;
    }
    default:
        return QObject::eventFilter(obj, event);
    }
}
