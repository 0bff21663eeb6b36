// Waiting for an event in a test without sleeping: the event loop is served until the condition
// holds or the bound has passed. Header-only (Qt).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Serves the event loop until done() holds or the bound has passed; returns done().
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
