// The handheld unit's file system as the jobs managers and the copy thread use it. The program has
// one replaceable instance: the unit's real file system over the device library takes its place
// when it exists; until then, and for tests, another implementation can be installed. The base
// answers as a program without a connected unit.
//
// File work (listing, fetching, sending, removing) may run in a worker thread; it never changes a
// jobs manager's maps or a Job object: the manager does that in the GUI thread afterwards.
#pragma once

#include "jobs/GJobsManager.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

#include "kandrel/files.h"
#include <functional>

struct DeviceFileList;

class GZudiruvNoxFS {
public:
    virtual ~GZudiruvNoxFS() = default;

    // The installed instance (created on first use); `install` replaces it and returns the old one.
    static GZudiruvNoxFS* instance();
    static GZudiruvNoxFS* install(GZudiruvNoxFS* fileSystem);

    // Unit folders of a kind ("\NOX\CHART\TEMPLATE\", ...); empty for kinds without one.
    static QString jobFolder(int kind);
    static QString measurementFolder(int kind);

    // Whether a name the unit lists may become a PC file name: no separator, "..", drive colon or
    // control character.
    static bool isPlainUnitName(const QString& name);
    // A listed name (Latin-1, as the unit lists) that the unit's commands can carry and that is no
    // UTF-8 of characters beyond ASCII, which a Latin-1 reading would store under a garbled name.
    static bool isUsableUnitName(const QString& listed);
    // A listed name as the user reads it: UTF-8 decoded, and bytes no character stands for written
    // as "\xNN".
    static QString readableUnitName(const QString& listed);
    // The measurement a unit's file holds: its name less ".spd.txt" or ".spd.bin", else less its
    // last extension (".txt", a running list's ".TMP"). Every other dot belongs to the name.
    static QString unitMeasurementName(const QString& file);
    // The job a unit's measurement file belongs to: its measurement name less the unit's number
    // ("-p<digits>", or "-<digits>"), so "A-1-p3.txt" is job "A-1"'s. Empty for a name without one.
    static QString unitMeasurementJob(const QString& file);

    // Whether a handheld unit is connected.
    virtual bool unitConnected() const { return false; }
    // The unit's listing of one folder; false when it could not be listed.
    virtual bool listFolder(const QString& unitFolder, QString& reply) { return (void)unitFolder, reply.clear(), false; }
    // One entry per listed file, keyed by file name, marked new; lines without a name are skipped.
    virtual void parseFolderListing(const QString& reply, QMap<QString, NoxFileInfo>& listing);
    virtual bool sendJob(Job* job, GJobsManager* manager) { return (void)job, (void)manager, false; }
    // Sends the listed files to the unit; the list stays the caller's. False when nothing was sent.
    virtual bool sendFiles(DeviceFileList* files) { return (void)files, false; }
    virtual bool removeFile(int kind, const QString& unitFolder, const QString& fileName)
    {
        return (void)kind, (void)unitFolder, (void)fileName, false;
    }
    virtual void deleteJobFile(int kind, const QString& fileName) { (void)kind, (void)fileName; }
    virtual void deleteReferenceFile(int kind, const QString& jobFileName) { (void)kind, (void)jobFileName; }
    // Removes the listed measurements of the job (by `unitMeasurementJob`) and returns their file names.
    virtual QStringList deleteMeasurementFiles(int kind, const QString& jobName, const QMap<QString, NoxFileInfo>& listing)
    {
        return (void)kind, (void)jobName, (void)listing, QStringList();
    }
    // Fetches the unit's job folder of the kind into `targetFolder` and the unit's reference folder
    // into the kind's local references folder. Each file is replaced only when it is complete: the
    // GUI thread may load the folder's jobs meanwhile.
    virtual void copyJobFromNox(int kind, const QString& fileName, const QString& targetFolder)
    {
        (void)kind, (void)fileName, (void)targetFolder;
    }
    // VLT tolerance and reference folders, and the spot colour libraries, into the given folders.
    virtual void copyVltFilesFromNox(const QString& tolerancesFolder, const QString& vltReferencesFolder)
    {
        (void)tolerancesFolder, (void)vltReferencesFolder;
    }
    virtual void copyColorLibrariesFromNox(const QString& colorLibraryFolder) { (void)colorLibraryFolder; }
    // Fetches the measurements into `measurementsFolder`, stopping between files when cancelled;
    // appends the name of every file whose local copy was written and verified to `fetched` (only
    // those may leave the unit), and maps it in `localNames` to the base name of its local files,
    // which differs from the unit's when the computer already holds a measurement of that name.
    using Progress = std::function<void(int done, int total)>;
    virtual void copyMeasurementsFromNox(int kind, const QList<NoxFileInfo>& entries, const QString& measurementsFolder,
                                         const Progress& progress, QStringList& fetched,
                                         QMap<QString, QString>& localNames)
    {
        (void)kind, (void)entries, (void)measurementsFolder, (void)progress, (void)fetched, (void)localNames;
    }

    // Removes one measurement from the unit: every listed file whose name up to its first "." is
    // the base name (ignoring case), by its exact listed name; ".TMP" entries of a running transfer
    // are left alone. Returns the names removed.
    QStringList deleteMeasurementFile(int kind, const QString& baseName, const QMap<QString, NoxFileInfo>& listing);

    // Files a synchronisation left out, on the unit or on the computer, as "<file>: <reason>", for the
    // user at the end of the walk over the kinds. Noted by the worker, taken by the GUI thread.
    // `triedAgain` false: the next synchronisation meets the same obstacle (a name the computer
    // cannot use), so the user is promised no retry for it.
    void noteLeftOut(const QString& fileName, const QString& reason, bool triedAgain = true);
    // Notes a listed file whose name cannot be used here (not `isUsableUnitName`), readably.
    void noteUnusableName(const QString& listed);
    // Notes a unit file whose content can never be taken and that later synchronisations pass over
    // (`refusedBefore`): told this once, without a retry.
    void noteRefused(const QString& fileName, const QString& reason);
    // Every note; `notTriedAgain`, when given, receives those noted without a retry, and `toldOnce`
    // those of them that are not met again.
    QStringList takeLeftOut(QStringList* notTriedAgain = nullptr, QStringList* toldOnce = nullptr);

    // Whether a unit measurement (its listed name and MD5) was refused for its content by an earlier
    // synchronisation into this Measurements folder: it stays on the unit and is no new measurement.
    virtual bool refusedBefore(const QString& measurementsFolder, const QString& unitName, const QString& md5) const
    {
        return (void)measurementsFolder, (void)unitName, (void)md5, false;
    }

    // Read by every copy loop between files; set by whoever cancels a transfer.
    std::atomic<bool> cancel{false};
    // Set by a transfer that lost the link to the unit (with cancel): the run ends there and the
    // user is told once; cleared when the next run begins.
    std::atomic<bool> linkLost{false};

private:
    void addNote(const QString& note, bool triedAgain, bool toldOnce);

    QMutex leftOutLock;
    QStringList leftOut; // under leftOutLock
    QStringList leftOutForGood; // under leftOutLock: the notes of `leftOut` without a retry
    QStringList leftOutToldOnce; // under leftOutLock: the notes of `leftOutForGood` not met again
};
