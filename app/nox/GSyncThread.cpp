/*
 * Runs the worker's side of a synchronisation: it sends queued jobs to the unit and makes QC
 * reports for copied measurements. Widgets belong to the GUI thread, so each report is a chain of
 * queued requests to the sync manager, with a polling wait after each. Cancelling sets flags that
 * the loops and waits look at between steps.
 */
#include "nox/GSyncThread.h"

#include "nox/GNoxSyncManager.h"

#include "reports/GStepRptQCReport.h"
#include "wizard/GBaseWizard.h"

#include "jobs/GJobsManager.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"

#include "foundation/Logs.h"

#include "kandrel/errors.h"
#include "kandrel/settings.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <memory>

GSyncThread::GSyncThread(GNoxSyncManager* owner)
    : syncManager(owner)
{
    copyFromUnit = true;
}

GSyncThread::~GSyncThread()
{
    // Cancelled before the wait, so that a loop or a polling wait still in progress ends early.
    cancelRun();
    quit();
    wait();
    delete reportJob;
    reportJob = nullptr;
    jobsToSend.clear();
}

void GSyncThread::cancelRun()
{
    SyncRejected();
}

bool GSyncThread::cancelled() const
{
    return rejected || GZudiruvNoxFS::instance()->cancel;
}

// Polls about every 10 ms on the calling thread. The condition is tested first, so a stage already
// done counts as success even after a cancel; false means cancelled or longer than stageWaitMs.
bool GSyncThread::waitFor(const std::function<bool()>& done) const
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (cancelled() || clock.elapsed() > stageWaitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

void GSyncThread::run()
{
    // The library holds a pointer to this thread only while the run lasts; the handler is taken
    // out again afterwards.
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    GNoxSyncThreadBase::run();
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

void GSyncThread::sendJobsToNox()
{
    GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    // A cancel left from an earlier run would stop the loop before its first job.
    fs->cancel = false;
    emit syncStarted();
    emit copyJobs(true);
    emit total(uint(jobsToSend.size()));
    GJobsManager* sender = manager.data();
    uint number = 0;
    for (Job* job : std::as_const(jobsToSend)) {
        if (fs->cancel)
            break;
        emit progress(++number, job->name);
        // A job that fails to go is logged by the file system; the next one follows.
        if (sender)
            sender->exportJob(job);
    }
    // Emptied after a cancel as well, so unsent jobs do not slip into the next run.
    jobsToSend.clear();
    manager.clear();
    emit syncEnded();
}

void GSyncThread::createQcReports()
{
    // Only measurements whose unit name ends in 1 get a report. They are counted first so that the
    // total fits the progress: endings 1, 0, 1 give a total of 2 and the numbers 1 and 2.
    const auto reportable = [](const QString& name) { return GZudiruvNoxFS::unitMeasurementName(name).endsWith('1'); };
    emit createReports(true);
    uint count = 0;
    for (const QString& name : std::as_const(copiedMeasurements))
        count += reportable(name) ? 1 : 0;
    emit total(count);
    uint number = 0;
    for (const QString& name : std::as_const(copiedMeasurements)) {
        if (cancelled())
            break;
        if (!reportable(name))
            continue;
        const QString baseName = localMeasurementNames.value(name, GZudiruvNoxFS::unitMeasurementName(name));
        emit progress(++number, baseName);
        createQcReport(baseName);
    }
}

void GSyncThread::createQcReport(const QString& baseName)
{
    GBaseWizard* wizard = reportWizard;
    GJobsManager* jobs = manager.data();
    if (!wizard || !jobs)
        return;
    GNoxSyncManager* sync = syncManager;
    // The worker only compares this pointer with null; using the widget itself requires the lock.
    const auto widget = [sync] {
        QMutexLocker lock(&sync->reportLock);
        return sync->reportWidget;
    };

    emit createReportWidget(true, wizard);
    if (!waitFor([&] { return widget() != nullptr; })) {
        // The creation may still be queued when the wait gives up; the deletion is queued behind
        // it and so removes a widget made late.
        emit deleteReportWidget();
        return;
    }

    // The step is a widget: it is loaded in the GUI thread, under the report lock like the
    // manager's own report slots.
    // Shared with the GUI thread's work, which may run after a cancelled wait has given up.
    const auto loaded = std::make_shared<std::atomic<int>>(-1);
    QMetaObject::invokeMethod(sync, [this, sync, jobs, baseName, loaded] {
        QMutexLocker lock(&sync->reportLock);
        GStepRptQCReport* report = sync->reportWidget;
        QMap<QString, QString> values;
        QString referenceFile;
        int code = 0;
        // The order matters: reading the header fills the values and the reference file name that
        // loading the report then uses.
        bool ok = report && jobs->readMeasurementHeader(baseName, &values, &referenceFile, nullptr, nullptr, nullptr)
            && report->loadMeasurementAndReference(referenceFile, values, baseName + QStringLiteral(".bin"), &code, jobs);
        if (ok) {
            Job* held = jobs->job(values.value(QStringLiteral("JobName")));
            if (held) {
                delete reportJob;
                // A copy, so that the measurement's header values do not alter the job in the
                // folder's list. The thread owns it and frees it at the next report or in its
                // destructor.
                reportJob = new Job(*held);
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    reportJob->setValue(it.key(), it.value());
                report->job = reportJob;
            } else {
                // The report needs its job: a measurement of a deleted job gets none.
                writeErrorLog(QStringLiteral("No QC report for %1: its job is not in the folder").arg(baseName));
                ok = false;
            }
        }
        *loaded = ok ? 1 : 0;
    }, Qt::QueuedConnection);
    waitFor([&] { return *loaded >= 0; });

    // The result is -1 while pending, 0 after a failure and 1 when loaded, so a wait that timed
    // out also skips the update.
    if (*loaded == 1 && !cancelled()) {
        emit updateReportWidget();
        waitFor([&] {
            QMutexLocker lock(&sync->reportLock);
            return sync->reportReady && sync->reportWidget && sync->reportWidget->reportDone == 1
                && sync->reportWidget->parser.finished();
        });
    }
    emit deleteReportWidget();
    // Waiting for the old widget to go keeps the next report from taking it for its own new one.
    waitFor([&] { return widget() == nullptr; });
}
