// Application-wide event filter: mouse presses, releases and moves anywhere, and the arrow keys
// and Return/Enter, reach the page on show whatever widget has the focus. It consumes nothing.
#pragma once

#include <QEvent>
#include <QObject>

class GlobalEventListener : public QObject {
    Q_OBJECT
public:
    explicit GlobalEventListener(QObject* parent = nullptr);

    bool eventFilter(QObject* obj, QEvent* event) override;

signals:
    void keyboardKeyPress(QObject* obj, int key, bool isKeyRelease = false);
    void applicationEvent(QObject* obj, QEvent::Type type);

private:
    int pressedKey_ = -1;
    QObject* keyTarget_ = nullptr;
};
