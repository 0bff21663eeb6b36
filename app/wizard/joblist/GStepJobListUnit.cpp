// The job-list page and the handheld unit: a synchronisation of a mirror folder, single-job
// copies both ways, the ends of transfers and the counters of what is new on the unit.
#include "wizard/GStepJobList.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GNoxSyncManagerBase.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "ui_VLTJobList.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

namespace {

// Zero and negative counts give the text for none; 1 gives "1 new job on device" and 5 gives "5
// new jobs on device".
QString countText(int count, const QString& none, const QString& one, const QString& many)
{
    if (count <= 0)
        return none;
    return QStringLiteral("%1 ").arg(count) + (count == 1 ? one : many);
}

} // namespace

// Fetches what the unit holds, then picks the first direction: new measurements or a needed
// synchronisation copy from the unit first, otherwise sending starts at once.
void GStepJobList::startNoxSync()
{
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    if (!sync || !manager)
        return;
    GNoxSyncThreadBase* thread = sync->syncThread();
    thread->owner = this;
    thread->reportWizard = wizard;
    thread->kind = manager->kind;
    // Tells copyFromUnitEnded to go on with CopyJobsToNox, which makes the second half of a full
    // synchronisation.
    sendAfterCopy = true;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    manager->GetZudiruvNoxJobsInfo(manager->kind);
    manager->GetZudiruvNoxMeasurementsInfo(manager->kind);
    QApplication::restoreOverrideCursor();

    bool newMeasurements = false;
    for (const NoxFileInfo& entry : std::as_const(manager->noxMeasurements))
        newMeasurements = newMeasurements || entry.isNew;
    if (newMeasurements) {
        // Rows not older than this are drawn as new once they arrive.
        manager->setNoxFoldersDateTime(QDateTime::currentDateTime().toString(Qt::ISODate));
        CopyJobsFromNox();
    } else if (manager->isSyncNeeded()) {
        CopyJobsFromNox();
    } else {
        CopyJobsToNox();
    }
}

void GStepJobList::CopyJobsFromNox()
{
    if (!manager || !manager->isNoxMirror())
        return;
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    // Both directions share one thread object; its fields must not be changed while it runs.
    if (!sync || sync->syncThread()->isRunning())
        return;
    GNoxSyncThreadBase* thread = sync->syncThread();
    thread->copyFromUnit = true;
    thread->owner = this;
    thread->reportWizard = wizard;
    thread->manager = manager.data();
    // values() builds separate lists, so clearing or refilling the manager's containers meanwhile
    // does not change what the thread walks through.
    thread->jobEntries = manager->noxJobs.values();
    thread->measurementEntries = manager->noxMeasurements.values();
    thread->kind = manager->kind;
    sync->setDialogFlags(true, false, false);
    thread->start(QThread::InheritPriority);
}

// Ends the first half: after the thread has stopped, either sending follows or the next folder
// gets its turn. A rejected copy also stops the sending.
void GStepJobList::copyFromUnitEnded()
{
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    if (!sync)
        return;
    GNoxSyncThreadBase* thread = sync->syncThread();
    thread->quit();
    // Blocks until the thread has finished; only then are copiedMeasurements and rejected read.
    thread->wait();
    if (manager)
        manager->markNoxMeasurementsSeen(thread->copiedMeasurements);
    // Comes after the copied measurements are marked as seen, so that they are no longer counted
    // as new.
    updateNewOnDeviceInfo();
    if (sendAfterCopy && !thread->rejected)
        CopyJobsToNox();
    else
        sync->syncNextFoldersManager();
}

void GStepJobList::CopyJobsToNox()
{
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    if (!sync || sync->syncThread()->isRunning() || !manager)
        return;
    GNoxSyncThreadBase* thread = sync->syncThread();
    thread->copyFromUnit = false;
    // With no jobs in the manager, the folder's .xml and .txt files are loaded first; otherwise
    // there would be nothing to compare with the unit.
    if (manager->jobs.isEmpty())
        for (const QFileInfo& file : QDir(manager->folder).entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.txt")},
                                                                         QDir::Files, QDir::NoSort))
            manager->loadJob(file.absoluteFilePath());
    QList<Job*> toSend;
    for (Job* job : std::as_const(manager->jobs)) {
        if (job->onUnit)
            continue;
        // The unit stores names in Latin-1: a name it cannot hold is refused before anything is
        // sent, and the end of the synchronisation names it.
        if (!Utils::IsValidUnitName(job->name)) {
            writeErrorLog(QStringLiteral("Unit name refused, not Latin-1: ") + job->name);
            // The name is noted with its file extension, which is .txt for a version 3 job and
            // .xml for the others.
            GZudiruvNoxFS::instance()->noteLeftOut(
                job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml")),
                tr("not sent: the name cannot be written in Latin-1, the encoding of the unit"));
            continue;
        }
        toSend << job;
    }
    // No thread is started in this case, so no end of a transfer will follow: the flag, the
    // counters and the step to the next folder are dealt with here.
    if (toSend.isEmpty()) {
        sendAfterCopy = false;
        updateNewOnDeviceInfo();
        sync->syncNextFoldersManager();
        return;
    }
    thread->owner = this;
    thread->reportWizard = wizard;
    // These are pointers to the manager's own jobs, not copies, so the jobs must outlive the
    // transfer.
    thread->jobsToSend = toSend;
    thread->manager = manager.data();
    sync->setDialogTotal(int(toSend.size()));
    sync->setDialogFlags(true, true, false);
    thread->start(QThread::InheritPriority);
}

void GStepJobList::sendingToUnitEnded()
{
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    if (!sync)
        return;
    // Cleared so that a later copy from the unit is not followed by sending unless startNoxSync
    // asks for it again.
    sendAfterCopy = false;
    GNoxSyncThreadBase* thread = sync->syncThread();
    thread->quit();
    thread->wait();
    if (manager)
        manager->markNoxMeasurementsSeen(thread->copiedMeasurements);
    updateNewOnDeviceInfo();
    sync->syncNextFoldersManager();
}

void GStepJobList::CopyJobToNox(Job* job)
{
    // Local job names may use any letter; the unit stores its names in Latin-1.
    if (job && !Utils::IsValidUnitName(job->name)) {
        PromptService::warning(nullptr, tr("Tessora"),
            tr("The job name \"%1\" cannot be used on the device. Please rename the job with letters A to Z, digits and simple punctuation only.")
                .arg(job->name));
        return;
    }
    // A null job skips the name test above and is ignored by the called method.
    copyJobBetweenUnitAndLocal(job, CopyToUnit);
}

void GStepJobList::CopyJobToLocal(Job* job)
{
    if (!job)
        return;
    // Copied now because the job behind the pointer may be gone once the question below has been
    // answered; the name is then used to find it again.
    const QString name = job->name;
    const QString fileName = name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
    const QString localFolder = Utils::GetTemplateFolder(job->kind);
    const QString localPath = localFolder + QLatin1Char('/') + fileName;
    // A local job of that name with other content is the user's work: replace it only when asked.
    if (QFile::exists(localPath)) {
        // A temporary job, loaded only to compare hashes: equal content is copied without a
        // question. No is the default answer, so the local file stays unless Yes is chosen.
        Job local(localFolder);
        local.load(localPath);
        if (local.hash != job->hash) {
            const auto answer = PromptService::ask(
                {PromptService::Kind::Warning, nullptr, tr("Tessora"),
                 tr("A job with the same name already exists under Local folder.\nDo you want to overwrite it?"),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
            if (answer != QMessageBox::Yes)
                return;
            // The box ran an event loop: a reload of the job list meanwhile replaced the job.
            if (!manager || !(job = manager->job(name)))
                return;
        }
    }
    LaunchCopyProcessToLocal(job);
}

void GStepJobList::LaunchCopyProcessToLocal(Job* job)
{
    copyJobBetweenUnitAndLocal(job, CopyToLocal);
}

void GStepJobList::copyJobBetweenUnitAndLocal(Job* job, CopyDirection direction)
{
    if (!job || !manager)
        return;
    if (GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup()) {
        // The counters are refreshed through the callback here, whereas the direct copy below
        // refreshes them itself when it is done.
        sync->execCopyDialog(direction, manager, job, [this] { updateNewOnDeviceInfo(); });
        return;
    }
    // No synchronisation manager in this program: the copy runs here, without its dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (direction == CopyToUnit)
        manager->exportJob(job);
    else
        manager->copyJobToLocal(job);
    updateNewOnDeviceInfo();
    QApplication::restoreOverrideCursor();
}

// Concerns mirror folders only. With the unit connected it counts and shows what is new; without
// it, everything remembered about the unit is dropped, the row is hidden and the page is entered
// anew.
void GStepJobList::updateNewOnDeviceInfo()
{
    if (!manager || !manager->isNoxMirror())
        return;
    if (!JobButton::noxConnected()) {
        manager->noxJobs.clear();
        manager->noxMeasurements.clear();
        for (Job* job : std::as_const(manager->jobs)) {
            // CopyJobsToNox skips jobs with this flag, so clearing it makes them candidates again
            // when a unit is connected.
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
    if (GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup())
        sync->setDeviceFilesCount(this, newJobs, newMeasurements, true);
    ui->labelNewJobs->setText(
        countText(newJobs, tr("No new jobs on device"), tr("new job on device"), tr("new jobs on device")));
    ui->labelNewMeasurements->setText(countText(newMeasurements, tr("No new measurements on device"),
                                                tr("new measurement on device"), tr("new measurements on device")));
    ui->widgetZudiruvnox->show();
}

// The counterpart of updateNewOnDeviceInfo for local folders, with the totals handed in by the
// caller.
void GStepJobList::NoxInfoForLocal(int newJobs, int newMeasurements)
{
    GNoxSyncManagerBase* sync = GNoxSyncManagerBase::lookup();
    // Both counts at -1 mean that there is nothing to show. This is handled before the manager is
    // looked at, so the row is hidden for a mirror folder or without a manager too.
    if (newJobs == -1 && newMeasurements == -1) {
        ui->widgetZudiruvnox->hide();
        if (sync)
            sync->setDeviceFilesCount(this, -1, -1, false);
        return;
    }
    if (!manager || manager->isNoxMirror())
        return;
    ui->labelNewJobs->setText(tr("%1 jobs on device").arg(newJobs));
    ui->labelNewMeasurements->setText(tr("%1 measurements on device").arg(newMeasurements));
    if (sync)
        sync->setDeviceFilesCount(this, newJobs, newMeasurements, true);
    ui->widgetZudiruvnox->show();
}
