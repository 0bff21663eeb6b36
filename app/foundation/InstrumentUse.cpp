/*
 * Counts overlapping uses of the instrument and lets a poll run only while the count is zero.
 */
#include "foundation/InstrumentUse.h"

#include <QMutex>

namespace {

QMutex& pollLock()
{
    static QMutex lock;
    return lock;
}

int uses = 0; // guarded by pollLock()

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
    if (uses > 0)
        return false;
    // The mutex stays held during the call, so begin() waits until the poll ends. The callback
    // must not enter InstrumentUse itself: QMutex is not recursive.
    talkToInstrument();
    return true;
}
