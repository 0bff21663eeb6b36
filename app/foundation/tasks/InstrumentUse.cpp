#include "foundation/InstrumentUse.h"

#include <QMutex>

namespace {

QMutex& pollLock()
{
    static QMutex lock;
    return lock;
}

int uses = 0; // guarded by pollLock()
int polls = 0;
int skipped = 0;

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
