/*
 * Runs either the base's copy from the unit or, after clearing the results of an earlier run, a
 * send whose end is posted to the owner.
 */
#include "jobs/GNoxSyncManagerBase.h"

#include "foundation/GEvent.h"
#include "foundation/ObjectRegistry.h"

void GNoxSyncThreadBase::run()
{
    if (copyFromUnit) {
        GCopyJobsFromNoxThread::run();
        return;
    }
    rejected = false;
    copiedMeasurements.clear();
    sendJobsToNox();
    if (owner)
        GEvent::post(owner, GEvent::SendingToUnitEnded);
}

GNoxSyncManagerBase* GNoxSyncManagerBase::lookup()
{
    return registeredObject<GNoxSyncManagerBase>(QStringLiteral("NoxSyncManager"));
}
