/*
 * Ends a worker in one of two ways: deleted here once it has stopped, or left to delete itself
 * after the bound.
 */
#include "nox/UnitWorkerRelease.h"

#include "foundation/GThread.h"

#include "kandrel/settings.h"

void releaseUnitWorker(GThread* worker, int boundMs)
{
    if (!worker)
        return;
    if (worker->isRunning()) {
        Zudiruv_Set_s_bCancel(1);
        if (!worker->wait(boundMs)) {
            QObject::connect(worker, &QThread::finished, worker, [worker] {
                Zudiruv_Set_s_bCancel(0);
                worker->deleteLater();
            });
            // A finish before the connect would never call the lambda. A second deleteLater on the
            // same object does no harm.
            if (worker->isFinished()) // it ended in between
                worker->deleteLater();
            return;
        }
        Zudiruv_Set_s_bCancel(0);
    }
    delete worker;
}
