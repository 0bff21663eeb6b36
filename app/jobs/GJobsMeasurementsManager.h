// A jobs manager with the list models of its sibling folders: measurements grouped by their name,
// tolerance sets, VLT references and spot colour libraries, each draggable as local-file URLs.
#pragma once

#include "jobs/GJobsManager.h"

#include <QStandardItemModel>

class QMimeData;

class GJobsMeasurementsManager : public GJobsManager {
    Q_OBJECT

public:
    // Item roles on column 0 of a row. A row's files are its folder, its base name and each of its
    // suffixes, which carry their own separator: ".bin", ".lab.txt", "_custom.bin".
    enum Role {
        BaseNameRole = Qt::UserRole + 1,
        DateRole = Qt::UserRole + 2,
        FolderRole = Qt::UserRole + 3,
        SuffixesRole = Qt::UserRole + 4,
        NameDateRole = Qt::UserRole + 5,
        NameParsedRole = Qt::UserRole + 6,
        EvaluatedRole = Qt::UserRole + 7,
        BinaryTimeRole = Qt::UserRole + 8,
    };

    class GDragModel : public QStandardItemModel {
    public:
        QMimeData* mimeData(const QModelIndexList& indexes) const override;
    };

    // Every list names its columns before its folder is read: a folder not there yet lists nothing
    // under the same header.
    GJobsMeasurementsManager();

    void setFolder(int kind, const QString& folder, bool force) override;
    void scanListFolder(const QString& folder) override;
    void setMeasurementsFolder(const QString& path);
    void setNoxFoldersDateTime(const QString& isoText);

    void scanMeasurementsFolder(const QDir& dir);
    void scanTolerancesFolder(const QDir& dir);
    void scanVltReferencesFolder(const QDir& dir);
    void scanColorLibraryFolder(const QDir& dir);
    void addMeasurementFile(const QFileInfo& file);
    void addToleranceFile(const QFileInfo& file);
    void addVltReferenceFile(const QFileInfo& file);
    void addColorLibraryFile(const QFileInfo& file);

    QStandardItem* measurementGroupItem(const QString& baseName);
    // The paths of the files of a row of any of the list models, in the order of its suffixes.
    static QStringList filesOfRow(const QStandardItem* row);
    // A measurement name is <job>-<stamp><passed><evaluated>; a save that found its name taken
    // appends "-N" (Utils::ReserveUniqueName), which the name is read without.
    static bool parseMeasurementName(const QString& baseName, QString* isoDate, bool* passed, bool* evaluated);
    // The name without the "-N" a save appended to make it unique; unchanged when it has none.
    static QString withoutUniqueSuffix(const QString& baseName);
    // The names a list goes by: the computer's own saves, or a handheld unit's in its mirror folder,
    // whose file system does not tell capitals apart and which numbers its measurements "<job>-p<N>".
    enum class Naming { Computer, Unit };
    // Whether the measurement of that name is one of the job's, by the names its saves give: the
    // job's whole name as written alone, or followed by "-" and the save's stamp
    // ("<job>-[p]<yyyyMMddHHmmss>[<passed><evaluated>]", "-N" after it when the name was taken); of a
    // unit's, the job's name in any case, also followed by the unit's number ("<job>-p<N>", "_N"
    // after it when the computer had that name already). The one rule of every list of a job's
    // measurements: "a-…", "A.B-…", "A-1-…", "AB-…" and, on the computer, "A-p1" are not A's.
    static bool isMeasurementOfJob(const QString& measurementName, const QString& jobName,
                                   Naming naming = Naming::Computer);
    // The job among `jobNames` whose measurement it is: of two that could own it, the longer name
    // (A-p1, not A, for "A-p1" in a unit's folder). Empty when it is none of theirs.
    static QString jobOfMeasurement(const QString& measurementName, const QStringList& jobNames, Naming naming);
    // The naming of this manager's folder.
    Naming naming() const;

    GDragModel tolerancesModel;
    GDragModel vltReferencesModel;
    GDragModel measurementsModel;
    GDragModel colorLibrariesModel;
    QString noxFoldersDateTime;
    QString measurementsFolderPath;

signals:
    void ScanComplete();

private:
    // The model that lists a list folder of that name; null for any other name.
    GDragModel* listModelOf(const QString& folderName);
    // Clears the model, sets its headers and adds every file of the folder, in name order.
    void rescan(GDragModel& model, const QStringList& headers, const QDir& dir,
                void (GJobsMeasurementsManager::*add)(const QFileInfo&));
    // A row of one file, named by its whole name less its last suffix: "A.B.xml" is "A.B".
    void addNamedFileRow(GDragModel& model, const QFileInfo& file, const QString& folder);

    // The measurements folder last swept of killed saves' leftovers.
    QString sweptFolder;
};

// The main window's map of last-seen times, registered as "NoxFoldersDateTime"; null when none.
QVariantMap* noxFoldersDateTimeMap();
