/*
 * Calls the page's insertTarget on the worker thread and posts InsertTargetDone to the page only
 * when that returned true; a null page ends the run at once.
 */
#include "chart/positioning/GThreadInsertTarget.h"

#include "chart/positioning/GStepInsertTarget.h"
#include "foundation/GEvent.h"

#include "kandrel/errors.h"

GThreadInsertTarget::GThreadInsertTarget(GStepInsertTarget* step, QObject* parent)
    : GThread(parent)
    , step(step)
{
}

void GThreadInsertTarget::run()
{
    if (!step)
        return;
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    forgetWarnings();
    const bool ready = step->insertTarget();
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
    if (ready)
        GEvent::post(step, GEvent::InsertTargetDone);
}
