// The synchronisation worker of one job kind: a copy from the handheld unit (the base's run) that
// may end in the QC reports of the downloaded output-control measurements, or a send of jobs to the
// unit. Report steps are widgets: the synchronisation manager creates, runs and deletes them in the
// GUI thread while this thread waits for each stage, and every wait gives up on a cancel.
#pragma once

#include "jobs/GNoxSyncManagerBase.h"

#include <QMutex>

#include <atomic>
#include <functional>

class GBaseWizard;
class GNoxSyncManager;
class Job;

class GSyncThread : public GNoxSyncThreadBase {
    Q_OBJECT

public:
    explicit GSyncThread(GNoxSyncManager* owner);
    ~GSyncThread() override;

    // Stops the run at its next check and lets every wait give up (shutdown, Cancel).
    void cancelRun();

    GNoxSyncManager* const syncManager;
    Job* reportJob = nullptr; // owned; the job copy the current report reads

    // The longest a stage of a report hand-over is waited for; the GUI thread builds one report
    // in far less.
    int stageWaitMs = 120000;

signals:
    void createReportWidget(bool noUi, GBaseWizard* wizard);
    void updateReportWidget();
    void deleteReportWidget();

protected:
    void run() override;
    void createQcReports() override;
    void sendJobsToNox() override;

private:
    void createQcReport(const QString& baseName);
    bool cancelled() const;
    // Polls `done` every 10 ms until it holds, the run is cancelled or the bound passes.
    bool waitFor(const std::function<bool()>& done) const;
};
