// The job-list page and the handheld unit: the counters of what is new on the unit, single-job
// copies both ways and the ends of transfers.
#include "wizard/GStepJobList.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "ui_VLTJobList.h"

namespace {

// Zero or a negative count gives the `none` text alone; 1 gives the singular after the number and
// anything above it the plural, so 3 reads "3 new jobs on device".
QString countText(int count, const QString& none, const QString& one, const QString& many)
{
    if (count <= 0)
        return none;
    return QStringLiteral("%1 ").arg(count) + (count == 1 ? one : many);
}

} // namespace

void GStepJobList::updateNewOnDeviceInfo()
{
    // Works for a manager that mirrors the unit; NoxInfoForLocal serves the other kind and ignores
    // mirrors in turn.
    if (!manager || !manager->isNoxMirror())
        return;
    // With the unit gone, its lists are emptied and each job loses its onUnit mark, with a signal
    // per job, before the page is entered again on the cleared state.
    if (!JobButton::noxConnected()) {
        manager->noxJobs.clear();
        manager->noxMeasurements.clear();
        for (Job* job : manager->jobs) {
            job->onUnit = false;
            emit job->jobSyncStateChanged();
        }
        ui->widgetZudiruvnox->hide();
        enterStep();
        return;
    }
    int newJobs = 0;
    int newMeasurements = 0;
    manager->countNewOnNox(&newJobs, &newMeasurements);
    ui->labelNewJobs->setText(
        countText(newJobs, tr("No new jobs on device"), tr("new job on device"), tr("new jobs on device")));
    ui->labelNewMeasurements->setText(countText(newMeasurements, tr("No new measurements on device"),
                                                tr("new measurement on device"), tr("new measurements on device")));
    ui->widgetZudiruvnox->show();
}

void GStepJobList::NoxInfoForLocal(int newJobs, int newMeasurements)
{
    // Minus one for both numbers hides the panel. This is tested before the manager, so it works
    // for a mirror too.
    if (newJobs == -1 && newMeasurements == -1) {
        ui->widgetZudiruvnox->hide();
        return;
    }
    if (!manager || manager->isNoxMirror())
        return;
    ui->labelNewJobs->setText(tr("%1 jobs on device").arg(newJobs));
    ui->labelNewMeasurements->setText(tr("%1 measurements on device").arg(newMeasurements));
    ui->widgetZudiruvnox->show();
}

void GStepJobList::CopyJobToNox(Job* job)
{
    if (!job || !manager)
        return;
    manager->exportJob(job);
    // Counted again after the copy, so that the labels take the job just sent into account.
    updateNewOnDeviceInfo();
}

void GStepJobList::CopyJobToLocal(Job* job)
{
    if (!job || !manager)
        return;
    manager->copyJobToLocal(job);
    updateNewOnDeviceInfo();
}

void GStepJobList::copyFromUnitEnded()
{
    updateNewOnDeviceInfo();
}

void GStepJobList::sendingToUnitEnded()
{
    // Cleared before the update, which enters the page again when the unit is gone; that entry
    // already finds it false.
    sendAfterCopy = false;
    updateNewOnDeviceInfo();
}
