/*
 * Builds the pages of the spot workflow behind the job list and routes events, keys and saving to
 * the page concerned. The constructor adds the pages itself once the base has built the list, and
 * without a host it adds none. The order of the addStep calls is the order of the pages.
 */
#include "spot/GSpotWizard.h"

#include "spot/GStepManualMeasure.h"
#include "spot/GStepSpotFinalize.h"
#include "spot/GStepViewMeasurement.h"

#include "chart/wizards/GChartWizard.h"
#include "chart/positioning/GStepInsertTarget.h"

#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

#include "jobs/Job.h"

#include "foundation/Utils.h"

namespace {

constexpr int kSlideMilliseconds = 500;

} // namespace

GSpotWizard::GSpotWizard(QWidget* mainWindow)
    : JobListWizard(mainWindow, tr("Spot Measurement"), Utils::SpotKind, QString(), true)
{
    if (!host())
        return;
    if (GBaseStep* list = stepAt(0))
        list->modeMask = JobListMask;
    // The base built the job list; the pages after it need the finished wizard.
    createFollowingSteps();
    steps->setSpeed(kSlideMilliseconds);
}

void GSpotWizard::createFollowingSteps()
{
    if (!host())
        return;
    addStep(new GStepMeasurementSettings(this), MeasurementSettingsMask);
    addStep(new GStepInsertTarget(this), InsertTargetMask);
    addStep(new GStepManualMeasure(this), ManualMeasureMask);
    addStep(new GStepViewMeasurement(this), ViewMeasurementMask);
    addStep(new GStepSpotFinalize(this), commandLineRun ? CommandLineFinalizeMask : FinalizeMask);
}

GStepSpotFinalize* GSpotWizard::finalizeStep() const
{
    return dynamic_cast<GStepSpotFinalize*>(findStep(StepKind::Finalize));
}

// Events go to the job list whichever page is showing. The list gets the address of a local copy,
// which is valid only during the call.
void GSpotWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    if (GBaseStep* list = findStep(StepKind::JobList))
        list->onGEvent(&event, watched);
}

void GSpotWizard::keyPressed(int key, bool released)
{
    if (released)
        return;
    // The measuring page gets keys only while no step is busy, so a held or repeated key cannot
    // start a second action.
    GBaseStep* current = stepAt(currentIndex);
    if (auto* manual = dynamic_cast<GStepManualMeasure*>(current)) {
        if (!stepBusy)
            manual->keyPressed(key);
    } else if (auto* view = dynamic_cast<GNoxFoldersView*>(current)) {
        if (auto* list = dynamic_cast<GStepJobList*>(view->activeStep()))
            list->processKey(key);
    }
}

// Saves only when spots are pending and the selected job has a target. A failed save leaves the
// mark set, so the spots still count as unsaved.
void GSpotWizard::prepareJobSave(bool /*saveAs*/)
{
    GStepSpotFinalize* finalize = finalizeStep();
    if (!finalize || !job || !job->spotMeasurementsPending || !(selectedJob && selectedJob->target))
        return;
    if (finalize->saveMeasurement(job->name))
        job->spotMeasurementsPending = false;
}

void GSpotWizard::InstrumentConnectionEnd(bool connected)
{
    GChartWizard::passConnectionChange(this, connected);
}
