/*
 * Keeps counts of instrument uses and of running workers behind one mutex, which each method here
 * takes. A status poll runs only while the use count is zero, and holds the mutex throughout.
 * Callbacks waiting for the workers are kept in a list until the worker count falls to zero, then
 * queued to the application's thread. Each begin needs its end, and each workerStarted its
 * workerEnded.
 */
#include "foundation/InstrumentUse.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

QMutex& pollLock()
{
    static QMutex lock;
    return lock;
}

int uses = 0; // guarded by pollLock()
int polls = 0;
int skipped = 0;

struct WorkersEnded {
    QPointer<QObject> context;
    std::function<void()> then;
};
int workers = 0;                   // guarded by pollLock()
std::vector<WorkersEnded> waiting; // guarded by pollLock()

// Posted to the application object, which outlives every context: a context may go in the GUI
// thread while a worker's thread posts.
void postAll(std::vector<WorkersEnded> due)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    for (WorkersEnded& waiter : due)
        QMetaObject::invokeMethod(app, [waiter = std::move(waiter)] {
            // Tested on delivery, not when posting: the context may have gone while the call was
            // queued.
            if (waiter.context)
                waiter.then();
        }, Qt::QueuedConnection);
}

} // namespace

InstrumentUse::InstrumentUse()
{
    begin();
}

InstrumentUse::~InstrumentUse()
{
    end();
}

void InstrumentUse::begin()
{
    QMutexLocker locker(&pollLock());
    ++uses;
}

void InstrumentUse::end()
{
    QMutexLocker locker(&pollLock());
    --uses;
}

bool InstrumentUse::busy()
{
    QMutexLocker locker(&pollLock());
    return uses > 0;
}

bool InstrumentUse::poll(const std::function<void()>& talkToInstrument)
{
    QMutexLocker locker(&pollLock());
    if (uses > 0) {
        ++skipped;
        return false;
    }
    ++polls;
    // The lock is still held, so a begin() on another thread blocks until the poll returns. The
    // callback must not call InstrumentUse itself: the mutex is not recursive and would deadlock.
    talkToInstrument();
    return true;
}

int InstrumentUse::pollsRun()
{
    QMutexLocker locker(&pollLock());
    return polls;
}

int InstrumentUse::pollsSkipped()
{
    QMutexLocker locker(&pollLock());
    return skipped;
}

void InstrumentUse::workerStarted()
{
    QMutexLocker locker(&pollLock());
    ++workers;
}

void InstrumentUse::workerEnded()
{
    std::vector<WorkersEnded> due;
    {
        QMutexLocker locker(&pollLock());
        if (--workers == 0)
            due = std::exchange(waiting, {});
    }
    // Posted after the lock is released; the list was emptied under it, so each callback is queued
    // once.
    postAll(std::move(due));
}

void InstrumentUse::whenWorkersEnded(QObject* context, std::function<void()> then)
{
    std::vector<WorkersEnded> due;
    {
        QMutexLocker locker(&pollLock());
        // Count and list are handled under one lock, so the last worker cannot end in between and
        // leave this callback waiting.
        auto& list = workers > 0 ? waiting : due;
        list.push_back({QPointer<QObject>(context), std::move(then)});
    }
    postAll(std::move(due));
}
