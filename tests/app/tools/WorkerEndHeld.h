// Holds a tool's worker right after it has said it finished, until the tool's thread has handled
// what was sent to it before: the tool's end then begins while the worker's end is on its way.
// The hold lasts as long as the tool listens to the worker.
#pragma once

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

inline void holdWorkerAfterItsEnd(QObject* worker, QObject* tool)
{
    QObject::connect(static_cast<QThread*>(worker), &QThread::finished, tool, [] {
        QSemaphore handled;
        QMetaObject::invokeMethod(qApp, [&handled] { handled.release(); }, Qt::QueuedConnection);
        handled.tryAcquire(1, 60000);
    }, Qt::DirectConnection);
}
