// Opening a widget's context menu with the right button, as a user does, and reading its items
// through the accessibility interface while it is open, as a screen reader does. Header-only (Qt Widgets).
#pragma once

#include "EventWait.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>

// The names of the open menu's items as assistive technology reads them, "<stale>" for an item
// whose interface no longer belongs to the menu on show; the menu is closed again. Empty when no
// menu opened within the bound. Serves a menu run by exec() as well as one run by popup().
inline QStringList readContextMenu(QWidget* widget, int timeoutMs = 10000)
{
    QStringList items;
    bool read = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        look.stop();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; face && i < face->childCount(); ++i) {
            QAccessibleInterface* item = face->child(i);
            const bool belongs = item && item->isValid() && item->parent() && item->parent()->object() == menu;
            items << (belongs ? item->text(QAccessible::Name) : QStringLiteral("<stale>"));
        }
        read = true;
        menu->close();
    });
    look.start();
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    waitFor([&] { return read; }, timeoutMs);
    return items;
}
