// The handheld unit's file system reached through the device library: the main window installs it
// at start in place of the seam's "no unit" answers. Unit paths are backslash text in Latin-1; PC
// paths are UTF-8. A name the unit lists becomes a PC path only as a plain name inside its folder.
#pragma once

#include "jobs/GZudiruvNoxFS.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

struct ZudiruvTarget;

class GZudiruvNoxDeviceFS : public QObject, public GZudiruvNoxFS {
    Q_OBJECT

public:
    // `connected` tells whether the instrument on the link is a handheld unit.
    explicit GZudiruvNoxDeviceFS(std::function<bool()> connected);

    // Kind root on the unit ("\NOX\SPOT\"), empty for kinds without one.
    static QString noxKindFolder(int kind);
    // Splits at the last '.'; a name without one gives itself as base and as extension.
    static void splitFileName(const QByteArray& name, QByteArray& base, QByteArray& extension);
    static void splitFileName(const QString& name, QString& base, QString& extension);
    // The reference file name a job file names ("References/<name>.ref" gives <name>.ref).
    static QByteArray readReferenceFileName(const QString& jobPath);

    bool unitConnected() const override;
    bool listFolder(const QString& unitFolder, QString& reply) override;
    bool removeFile(int kind, const QString& unitFolder, const QString& fileName) override;
    // Copies what is new or changed in one unit folder into one PC folder; false on a failure.
    bool copyFolderFromNox(int kind, const QString& unitFolder, const QString& pcFolder);
    void copyJobFromNox(int kind, const QString& fileName, const QString& targetFolder) override;
    void copyVltFilesFromNox(const QString& tolerancesFolder, const QString& vltReferencesFolder) override;
    void copyColorLibrariesFromNox(const QString& colorLibraryFolder) override;
    void copyMeasurementsFromNox(int kind, const QList<NoxFileInfo>& entries, const QString& measurementsFolder,
                                 const Progress& progress, QStringList& fetched,
                                 QMap<QString, QString>& localNames) override;
    bool refusedBefore(const QString& measurementsFolder, const QString& unitName, const QString& md5) const override;
    // Turns the unit's spot list at `listPath` into <base>.bin and its export in the Measurements
    // folder, on the settings of the job named before the last "-p" of the unit's file name, read
    // from the mirror's Template folder. A list without one readable sample writes nothing.
    void convertSpotMeasurement(ZudiruvTarget* record, const QString& measurementsFolder, const QString& unitFileName,
                                const QString& listPath, const QString& base);
    void deleteJobFile(int kind, const QString& fileName) override;
    void deleteReferenceFile(int kind, const QString& jobFileName) override;
    QStringList deleteMeasurementFiles(int kind, const QString& jobName,
                                       const QMap<QString, NoxFileInfo>& listing) override;
    bool sendFiles(DeviceFileList* files) override;
    bool sendJob(Job* job, GJobsManager* manager) override;

    // Seconds each listing line is waited for; tests shorten it.
    int lineWaitSeconds = 10;
    // Largest listing reply kept; what follows is dropped and logged.
    static constexpr qsizetype MaxListingBytes = 1 << 20;

signals:
    void progress(unsigned int number, QString fileName);

private:
    void convertMeasurement(int kind, ZudiruvTarget* record, const QString& folder, const QString& baseName,
                            const QString& unitFileName);

    std::function<bool()> connected_;
};
