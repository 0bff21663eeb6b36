// The jobs of one job folder: loaded, owned and keyed by name, with the printer and media names
// of output-control and image-quality jobs and the sibling folders beside the job folder.
#pragma once

#include "jobs/Job.h"

#include "foundation/GivenFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The root folder of a job kind's files: Spot, VLT, Qualify, Pictal, and Chart for every other kind.
QString jobKindRootFolder(int kind);

// One file of a handheld unit's listing.
struct NoxFileInfo {
    QString fileName;
    QString md5;
    QDateTime modified;
    bool isNew = true;
};

class GJobsManager : public QObject {
    Q_OBJECT

public:
    GJobsManager();
    ~GJobsManager() override;

    virtual void setFolder(int kind, const QString& folder, bool force);
    // Rescans the list models a changed folder belongs to; the measurements manager has them.
    virtual void scanListFolder(const QString& folder) { (void)folder; }

    void loadFolder(const QDir& dir);
    void addJobFile(const QString& path);
    void loadJobFiles(const QList<QFileInfo>& files);
    bool loadJob(const QString& path);
    // The job of the file `path` names from its bytes, read already: the file is not opened.
    bool loadJobFrom(const QString& path, const QByteArray& bytes);
    bool addJob(Job* job);
    // Takes a copy made of a held job under the first free name of its own name, that name + " (2)",
    // + " (3)" and so on, and writes its file. Null with `failure` saying why when no file could
    // be written; the copy then goes.
    Job* duplicateJob(Job* source, std::unique_ptr<Job> copy, QString* failure = nullptr);
    void clear();
    // The held job of that name, or null; never inserts.
    Job* job(const QString& name) const { return jobs.value(name, nullptr); }

    // Deletes a job where the delete dialog chose: its file on the unit, its reference on the
    // unit, its measurements on the unit, and locally (the file, and a VLT job's reference when no
    // other held job names it).
    void deleteJob(Job* job, bool unitJob, bool unitReference, bool unitMeasurements, bool local);
    void deletePrinter(const QString& printer);

    void registerVltPrinterAndMedia(Job* job);
    void registerPictalPrinterAndMedia(Job* job);

    // The folder that holds the jobs folder and its siblings below (Measurements, Tolerances,
    // VLTReferences): the kind's data folder while the manager has no jobs folder of its own, as in
    // a command-line run.
    QString siblingsRoot() const;
    QString measurementsFolder(bool create) const;
    QString vltReferencesFolder(bool create) const;
    QString colorLibraryFolder(bool create) const;
    QString tolerancesFolder(bool create) const;

    // Reads the header of the stored measurement <measurements folder>/<name>.bin: the pairs of
    // its maker information, its reference file, its date text ("MMMM d, yyyy  hh:mm"), whether it
    // names a VLT reference, and its measurement condition. False for a missing or unreadable file.
    bool readMeasurementHeader(const QString& name, QMap<QString, QString>* values, QString* referenceFile,
                               QString* measurementDate, bool* hasVltReference, QString* measurementCondition) const;
    // Reads a native measurement file into a preset record; installed by the measurement-file code.
    using MeasurementLoader = std::function<bool(const QString& path, ZudiruvTarget* record)>;
    static void setMeasurementLoader(MeasurementLoader loader);
    static bool hasMeasurementLoader();

    // The handheld unit (GJobsManagerUnit.cpp).
    void GetZudiruvNoxJobsInfo(int kind);
    void GetZudiruvNoxMeasurementsInfo(int kind);
    void matchWithNoxListing(Job* job);
    void countNewOnNox(int* jobs, int* measurements) const;
    void markNoxMeasurementsSeen(const QStringList& fileNames);
    bool isSyncNeeded() const;
    bool isNoxMirror() const;
    QString noxSerialNumber() const;
    // A mirror folder whose serial is the connected unit's, as its unit-folders manager holds it.
    bool isMirrorOfConnectedUnit() const;
    void exportJob(Job* job);
    void copyJobToLocal(Job* job);
    // GUI thread: gives the held job of a file fetched from the unit into this folder its new
    // content (or loads it when it is not held).
    void takeUnitCopy(const QString& fileName);

    QString noxFoldersManagerName() const;
    // Tells the folders watcher of files the program itself wrote, renamed or removed.
    void takeOwnWrites(const QStringList& paths);

    QString folder;
    int kind = 0;
    QMap<QString, Job*> jobs;
    QStringList printers;
    QStringList media;
    QMap<QString, NoxFileInfo> noxJobs;
    QMap<QString, NoxFileInfo> noxMeasurements;
    QString pendingExportName;
    bool commandLineRun = false;
    // Holds the job given on the command line together with its measurement: the insert-target page
    // does no instrument work and the measure-target page loads the measurement instead of measuring.
    bool givenMeasurement = false;
    // That measurement file (as the program reads its name) and the file itself, open since the
    // command line checked it: what the run reads of it is read from there, never by its name again.
    QString givenMeasurementFile;
    CheckedFile givenMeasurementOpen;
    // That file when `path` names it and it is open; else null.
    const CheckedFile* givenMeasurementOpenAt(const QString& path) const;

signals:
    void jobInserted(Job*);
    void jobToBeRemoved(Job*);
    void jobNameHasChanged(QString, QString);
    void printerInserted(QString);
    void mediaInserted(QString);
    void jobExportedFromLocal();
    void noxInfoForLocal(int, int);

protected slots:
    void JobHashChanged(QString jobName);
    void JobNameHasChanged(QString jobOldName, QString jobNewName);
    void JobNameWasChanged(QString jobOldName, QString jobNewName);

protected:
    // Unit side: marks a loaded job against the unit's listing and sends a pending export; sends
    // a duplicate made in a unit mirror.
    void afterJobLoaded(Job* job);
    void afterJobDuplicated(Job* copy);
    void registerPrinterAndMedia(Job* job, const QString& printerKey, const QString& mediaKey);
    void recordExport(const Job* job, const QString& localFile);
    bool pendingExportApplies(const QString& key) const;
    // Removes a VLT job's reference file when it lies inside this manager's references folder;
    // the path removed, or empty.
    QString removeVltReference(const Job* job);
    // Takes a loaded job into the map under `key` and tells the listeners.
    void insertLoadedJob(const QString& key, Job* job);
    // A job of this folder read by `read` from the file `path` names (given its absolute path),
    // under the name before the last dot; false when the name is held or the job does not read.
    bool loadJobBy(const QString& path, const std::function<bool(Job&, const QString&)>& read);
    QString siblingFolder(const QString& name, bool create) const;
};
