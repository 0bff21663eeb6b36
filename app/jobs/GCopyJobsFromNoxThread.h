// The worker that brings a handheld unit's new and changed jobs and its new measurements into the
// unit's mirror folder. It moves files only; the jobs manager takes each fetched job in the GUI
// thread (queued), and the end is posted to the owner as GEvent sub-type 7. Abstract: the
// synchronisation thread supplies the report and send operations.
#pragma once

#include "jobs/GJobsManager.h"

#include "foundation/GThread.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class GCopyJobsFromNoxThread : public GThread {
    Q_OBJECT

public:
    explicit GCopyJobsFromNoxThread(QObject* parent = nullptr);

    void copyFromNox();

    // Filled by the starter before start(), while the thread is not running.
    QObject* owner = nullptr;            // receives the finishing event
    QPointer<GJobsManager> manager;      // the owner's jobs manager: the target of the copy
    int kind = 0;
    QList<NoxFileInfo> jobEntries;
    QList<NoxFileInfo> measurementEntries;
    // Read after the finishing event.
    QStringList copiedMeasurements;
    QMap<QString, QString> localMeasurementNames; // unit file name -> base name of its local files
    bool rejected = false;

signals:
    void copyJobs(bool jobs);
    void total(uint count);
    void progress(uint number, QString fileName);
    void syncStarted();
    void syncEnded();
    void createReports(bool);

public slots:
    void SyncRejected();

protected:
    void run() override;
    virtual void createQcReports() = 0;
    virtual void sendJobsToNox() = 0;
};
