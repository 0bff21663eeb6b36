// What the job-list pages and the main window need of the handheld unit's synchronisation
// manager, registered as "NoxSyncManager": its worker thread (copy from the unit, or send jobs to
// it), its progress dialog for single-job copies, the move to the next job kind, the counts of new
// files that each page reports and the main window shows, and the synchronisation of all kinds.
// The synchronisation manager of the unit's folders view implements it.
#pragma once

#include "jobs/GCopyJobsFromNoxThread.h"

#include <QList>
#include <QStringList>
#include <QObject>

#include <functional>

class GBaseWizard;
class Job;

// The synchronisation worker: a copy from the unit (the base's run), or a send of jobs to it,
// whose end is posted to the owner as GEvent sub-type 8.
class GNoxSyncThreadBase : public GCopyJobsFromNoxThread {
    Q_OBJECT

public:
    using GCopyJobsFromNoxThread::GCopyJobsFromNoxThread;

    // Filled by the starter while the thread is not running.
    bool copyFromUnit = true;
    QList<Job*> jobsToSend; // not owned
    // The wizard of the page that started the run: the QC reports of copied measurements are made in it.
    GBaseWizard* reportWizard = nullptr;

protected:
    void run() override;
};

class GNoxSyncManagerBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The registered manager, or null.
    static GNoxSyncManagerBase* lookup();

    virtual GNoxSyncThreadBase* syncThread() = 0;

    // The dialog that copies one job: mode 1 to the unit, 2 to the computer. Its context (manager,
    // job) is read when it shows; `afterCopy` runs once the job is copied (the page recounts).
    virtual int execCopyDialog(int mode, GJobsManager* manager, Job* job, std::function<void()> afterCopy) = 0;
    // The dialog's progress texts: file total, and whether they count jobs, name a copy to the
    // unit, count reports.
    virtual void setDialogTotal(int total) = 0;
    virtual void setDialogFlags(bool jobs, bool toUnit, bool report) = 0;

    // The synchronisation of one job kind is done: on to the next.
    virtual void syncNextFoldersManager() = 0;
    // The counts of new files a page shows (add false withdraws the page's counts).
    virtual void setDeviceFilesCount(QObject* page, int jobs, int measurements, bool add) = 0;

    // After a unit connected: the walk over the kinds, with its questions.
    virtual void startSync() {}
    // The walk again from the first kind, without questions.
    virtual void synchronize() {}

    // What the last walk over the kinds left out, each "<file>: <reason>"; the footer names them.
    QStringList leftOut;

    // New jobs and measurements on the unit summed over the pages; -1 until a page reported.
    int deviceJobsCount = -1;
    int deviceMeasurementsCount = -1;

signals:
    // The new files on the unit were counted.
    void deviceFilesCounted();
};
