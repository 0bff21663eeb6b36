/*
 * Drives one synchronisation walk over the folders managers by index. beginWalk clears what the
 * last walk left and hands out the manager at index 0, which startSync or synchronize asks to
 * sync; each call of syncNextFoldersManager moves on, and the call that finds no further manager
 * shows the closing messages. The worker thread talks to the dialog and to the report slots
 * through signals. The report widget and its ready flag are shared with the worker and are touched
 * only under reportLock.
 */
#include "nox/GNoxSyncManager.h"

#include "nox/GZudiruvNoxDeviceFS.h"

#include "reports/GStepRptQCReport.h"
#include "wizard/GBaseWizard.h"

#include "jobs/GJobsManager.h"
#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"

#include "kandrel/settings.h"


#include <memory>

GNoxSyncManager::GNoxSyncManager(WarningBox warningBox)
    : thread(this)
    , warningBox_(std::move(warningBox))
{
    // The worker asks for report steps of a wizard across threads.
    qRegisterMetaType<GBaseWizard*>();
    // Only the device file system has a progress signal of its own; it is passed on through the
    // thread's progress signal, so the dialog needs a single connection for both sources.
    if (auto* unit = dynamic_cast<GZudiruvNoxDeviceFS*>(GZudiruvNoxFS::instance()))
        connect(unit, &GZudiruvNoxDeviceFS::progress, &thread, &GSyncThread::progress);
    connect(&thread, &GSyncThread::total, &dialog, &GSynchronizeDlg::SetTotal);
    connect(&thread, &GSyncThread::progress, &dialog, &GSynchronizeDlg::SetProgress);
    connect(&thread, &GSyncThread::copyJobs, &dialog, &GSynchronizeDlg::SetCopyJobs);
    connect(&thread, &GSyncThread::createReports, &dialog, &GSynchronizeDlg::SetCreateReports);
    connect(&thread, &GSyncThread::syncStarted, &dialog, &GSynchronizeDlg::SyncStarted);
    connect(&thread, &GSyncThread::syncEnded, &dialog, &GSynchronizeDlg::SyncEnded);
    // Direct, so the cancel flags are set at the moment the dialog emits, without waiting for an
    // event loop.
    connect(&dialog, &GSynchronizeDlg::syncRejected, &thread, &GSyncThread::SyncRejected, Qt::DirectConnection);
    // These three signals are emitted on the worker, while the manager lives in the GUI thread:
    // the automatic connection queues them, which lets the slots make and delete widgets.
    connect(&thread, &GSyncThread::createReportWidget, this, &GNoxSyncManager::CreateReportWidget);
    connect(&thread, &GSyncThread::updateReportWidget, this, &GNoxSyncManager::UpdateReportWidget);
    connect(&thread, &GSyncThread::deleteReportWidget, this, &GNoxSyncManager::DeleteReportWidget);
    // The worker waits for the box, but gives up once the manager shuts down, so that the main
    // window's wait for it cannot hang.
    thread.relayWarningsTo(this, warningBox_);
    // The position in this list is the walk order and the key in foldersManagers. A lookup that
    // finds nothing is stored as null, so users of the map test for it.
    const QStringList names = {QStringLiteral("ChartNoxFoldersManager"), QStringLiteral("VLTNoxFoldersManager"),
                               QStringLiteral("SpotNoxFoldersManager"), QStringLiteral("PictalNoxFoldersManager")};
    for (int i = 0; i < names.size(); ++i)
        foldersManagers.insert(i, GNoxFoldersManagerBase::lookup(names[i]));
}

GNoxSyncManager::~GNoxSyncManager()
{
    // The worker has to be finished before the widget goes, since it reads reportWidget while a
    // report is being made.
    shutdown();
    QMutexLocker lock(&reportLock);
    delete reportWidget;
    reportWidget = nullptr;
}

void GNoxSyncManager::shutdown()
{
    // Set before the worker is stopped, so that a late syncNextFoldersManager neither starts
    // another kind nor opens a message box.
    shuttingDown_ = true;
    thread.giveUpWarnings();
    thread.cancelRun();
    // A transfer waiting on the link ends at the device library's cancel.
    Zudiruv_Set_s_bCancel(1);
    thread.wait();
    // Lowered only after the thread has ended; the library's cancel flag is global and would
    // otherwise stay raised for later transfers.
    Zudiruv_Set_s_bCancel(0);
}

// Returns null while the worker runs, or when no manager is registered at index 0; callers then do
// nothing.
GNoxFoldersManagerBase* GNoxSyncManager::beginWalk()
{
    if (thread.isRunning())
        return nullptr;
    // A rejection left from the last walk would end the loop in syncNextFoldersManager before its
    // first kind.
    thread.rejected = false;
    GZudiruvNoxFS::instance()->cancel = false;
    GZudiruvNoxFS::instance()->linkLost = false;
    // Called only to take away the notes of an earlier walk; the result is dropped.
    GZudiruvNoxFS::instance()->takeLeftOut();
    leftOut.clear();
    currentIndex = 0;
    return foldersManagers.value(0, nullptr);
}

void GNoxSyncManager::startSync()
{
    GNoxFoldersManagerBase* folders = beginWalk();
    if (!folders)
        return;
    if (folders->serialNumber == factorySerial()) {
        const auto answer = PromptService::ask(
            {PromptService::Kind::Question, nullptr, tr("Tessora"),
             tr("Do you really want to synchronize the Zudiruvnox with serial number A800000?"),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return;
    }
    bool create = false;
    // isKnownNox also answers true when no unit is connected, so this question is put only for a
    // connected unit without a mirror folder.
    if (!folders->isKnownNox() && !folders->commandLineRun) {
        if (!GNoxFoldersManagerBase::isUsableSerial(folders->serialNumber)) {
            writeErrorLog(QStringLiteral("No synchronisation of a unit whose serial number cannot name a folder"));
            return;
        }
        create = PromptService::ask({PromptService::Kind::Question, nullptr, tr("Tessora"),
                                     tr("Tessora has detected a new Zudiruvnox. Do you want to retrieve and show jobs "
                                        "and measurements of the connected device on this computer?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
            == QMessageBox::Yes;
    }
    // After a No, create stays false: GNoxFoldersManager then makes no folder and, the unit still
    // being unknown, does not emit startSync.
    folders->requestSync(create);
}

// Passing true does no harm to a known unit, because createNoxFolder returns early when the mirror
// folder exists.
void GNoxSyncManager::synchronize()
{
    if (GNoxFoldersManagerBase* folders = beginWalk())
        folders->requestSync(true);
}

// The index is raised before it is tested, as index 0 was already served by beginWalk. With four
// managers the loop tries 1, 2 and 3; at 4 it ends and the closing messages follow. A rejection or
// a shutdown ends it the same way.
void GNoxSyncManager::syncNextFoldersManager()
{
    if (thread.isRunning())
        return;
    // A kind whose folders manager no job list has bound (kind 0) has nothing to show: skipped.
    while (++currentIndex < foldersManagers.size() && !thread.rejected && !shuttingDown_) {
        GNoxFoldersManagerBase* folders = foldersManagers.value(currentIndex, nullptr);
        if (folders && folders->kind != 0) {
            folders->requestSync(true);
            return;
        }
    }
    currentIndex = 0;
    // exchange reads and clears the flag in one step, so a lost link is told once; it is cleared
    // during a shutdown too, only without the message.
    if (GZudiruvNoxFS::instance()->linkLost.exchange(false) && !shuttingDown_)
        PromptService::warning(nullptr, tr("Tessora"),
                               tr("The connection to the unit was lost during the synchronisation.\nThe measurements "
                                  "that arrived are kept on this computer; the others stay on the unit and are "
                                  "copied at the next synchronisation."));
    QStringList forGood, toldOnce;
    leftOut = GZudiruvNoxFS::instance()->takeLeftOut(&forGood, &toldOnce);
    if (!leftOut.isEmpty() && !shuttingDown_) {
        // A retry is promised only for what a retry can take.
        QStringList triedAgain = leftOut;
        // removeOne takes out one entry per note, so equal notes are counted: with a, a, b left
        // out and one a for good, a and b remain to be tried again.
        for (const QString& note : std::as_const(forGood))
            triedAgain.removeOne(note);
        QStringList parts;
        if (!triedAgain.isEmpty())
            parts << tr("These files were left out of the synchronisation:\n%1\nFiles on the unit stay there "
                        "and are tried again at the next synchronisation.")
                         .arg(triedAgain.join(QLatin1Char('\n')));
        if (!forGood.isEmpty())
            parts << tr("These files could not be taken as they are; a new synchronisation does not change "
                        "that:\n%1")
                         .arg(forGood.join(QLatin1Char('\n')));
        PromptService::warning(nullptr, tr("Tessora"), parts.join(QStringLiteral("\n\n")));
    }
    // A file told once is not met again: it leaves no synchronisation incomplete.
    for (const QString& note : std::as_const(toldOnce))
        leftOut.removeOne(note);
    // Sent at the end of a walk even when the counts are unchanged and nothing was left out.
    emit deviceFilesCounted();
}

// Counts are kept per page and the sums rebuilt each time, so a page that reports again replaces
// its old figure. Pages with 3 and 2 jobs give 5; when the first reports 4 the sum is 6, and
// without that page it is 2. With add false the two numbers are ignored.
void GNoxSyncManager::setDeviceFilesCount(QObject* page, int jobs, int measurements, bool add)
{
    if (add) {
        jobsCounts.insert(page, jobs);
        measurementsCounts.insert(page, measurements);
    } else {
        jobsCounts.remove(page);
        measurementsCounts.remove(page);
    }
    deviceJobsCount = 0;
    for (int count : std::as_const(jobsCounts))
        deviceJobsCount += count;
    deviceMeasurementsCount = 0;
    for (int count : std::as_const(measurementsCounts))
        deviceMeasurementsCount += count;
    emit deviceFilesCounted();
}

int GNoxSyncManager::execCopyDialog(int mode, GJobsManager* manager, Job* job, std::function<void()> afterCopy)
{
    // One request exists at a time: the former one is freed before the new one takes its place.
    delete dialog.request;
    dialog.request = new GSynchronizeDlg::CopyRequest{manager, job, std::move(afterCopy)};
    dialog.mode = mode;
    return dialog.exec();
}

void GNoxSyncManager::setDialogTotal(int total)
{
    // A negative total would wrap to a huge unsigned number, -1 to 4294967295 with 32 bits, so it
    // becomes 0.
    dialog.total = unsigned(std::max(total, 0));
}

void GNoxSyncManager::setDialogFlags(bool jobs, bool toUnit, bool report)
{
    dialog.copyJobs = jobs;
    dialog.toUnit = toUnit;
    dialog.createReports = report;
}

void GNoxSyncManager::CreateReportWidget(bool noUi, GBaseWizard* wizard)
{
    QMutexLocker lock(&reportLock);
    delete reportWidget;
    // Reset with the new widget, so the worker cannot take the ready flag of an earlier report for
    // this one.
    reportReady = false;
    reportWidget = new GStepRptQCReport(noUi, wizard);
    reportWidget->showPrintDialog = false;
}

void GNoxSyncManager::UpdateReportWidget()
{
    // The lock is held through enterStep, so the worker's check of reportReady blocks until the
    // step has been entered.
    QMutexLocker lock(&reportLock);
    if (reportWidget)
        reportWidget->enterStep();
    reportReady = true;
}

void GNoxSyncManager::DeleteReportWidget()
{
    QMutexLocker lock(&reportLock);
    delete reportWidget;
    // The null pointer is what the worker waits for before it goes on to the next report.
    reportWidget = nullptr;
    reportReady = false;
}
