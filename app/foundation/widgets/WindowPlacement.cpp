#include "foundation/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

void centreOnActiveWindow(QWidget* window)
{
    if (QWidget* active = QApplication::activeWindow()) {
        window->move(active->geometry().center() - window->rect().center());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}
