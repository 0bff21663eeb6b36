// Walks the job kinds (chart, output control, spot, Pictal) after a handheld unit connected: asks
// before a unit with the factory serial and before retrieving a unit seen for the first time, hands
// each kind to its folders manager, sums the new files the job lists report, and builds the QC
// report steps the worker needs in the GUI thread. Registered as "NoxSyncManager".
#pragma once

#include "jobs/GNoxSyncManagerBase.h"

#include "nox/GSyncThread.h"
#include "nox/GSynchronizeDlg.h"

#include <QMap>
#include <QMutex>

#include <atomic>
#include <functional>

class GBaseWizard;
class GNoxFoldersManagerBase;
class GStepRptQCReport;

class GNoxSyncManager : public GNoxSyncManagerBase {
    Q_OBJECT

public:
    // Shows a device-library warning in the GUI thread (the main window's warning box).
    using WarningBox = std::function<void(const char* text, char** arguments)>;
    explicit GNoxSyncManager(WarningBox warningBox = {});
    ~GNoxSyncManager() override;

    static QString factorySerial() { return QStringLiteral("A800000"); }

    void startSync() override;
    // The walk again from the first kind, without questions (the main window's Synchronize).
    void synchronize() override;
    // Quitting: the worker stops and no wait of it or of its warning relay blocks any more.
    void shutdown();

    GNoxSyncThreadBase* syncThread() override { return &thread; }
    int execCopyDialog(int mode, GJobsManager* manager, Job* job, std::function<void()> afterCopy) override;
    void setDialogTotal(int total) override;
    void setDialogFlags(bool jobs, bool toUnit, bool report) override;
    void syncNextFoldersManager() override;
    void setDeviceFilesCount(QObject* page, int jobs, int measurements, bool add) override;

    GSyncThread thread;
    GSynchronizeDlg dialog;
    QMap<int, GNoxFoldersManagerBase*> foldersManagers;
    int currentIndex = 0;
    QMutex reportLock;
    GStepRptQCReport* reportWidget = nullptr; // under reportLock
    bool reportReady = false;                 // under reportLock
    QMap<QObject*, int> jobsCounts;
    QMap<QObject*, int> measurementsCounts;

public slots:
    void CreateReportWidget(bool noUi, GBaseWizard* wizard);
    void UpdateReportWidget();
    void DeleteReportWidget();

private:
    // A walk from the first kind, when none runs: its folders manager.
    GNoxFoldersManagerBase* beginWalk();

    WarningBox warningBox_;
    std::atomic<bool> shuttingDown_{false};
};
