// One measurement job of any workflow: its kind, name, its own target record, named text
// properties, a spot command list and cloud-upload settings, with the MD5 of its file and the
// marks that relate it to the copy on a connected handheld unit.
#pragma once

#include "jobs/CloudSettings.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "kandrel/records.h"

class Job : public QObject {
    Q_OBJECT

public:
    using Property = QPair<QString, QString>;

    explicit Job(const QString& folder);
    Job(const Job& other);
    Job& operator=(const Job& other);
    ~Job() override;

    // Properties: names compare case-sensitively and the first match wins. A lookup that finds
    // nothing leaves the caller's default in `value`.
    bool getValue(const QString& name, QString& value) const;
    bool getEitherValue(const QString& first, const QString& second, QString& value) const;
    void setValue(const QString& name, const QString& value);
    bool removeValue(const QString& name);
    const QList<Property>& propertyList() const { return properties; }

    CloudSettings& cloudSettings();
    void setCloudSettings(const CloudSettings& settings);
    bool hasCloudSettings() const { return cloud != nullptr; }

    // A new record preset with the device library's defaults, without patch storage.
    void createDefaultTarget();
    // Takes ownership of a record block allocated with `allocateTarget`.
    void setTarget(ZudiruvTarget* record);
    static ZudiruvTarget* allocateTarget();

    static bool equalSettings(const Job* a, const Job* b, bool strict);
    bool validate(QString& errorText) const;
    QString infoText() const;
    // False when the file could not be renamed; `failure` (when given) then says why.
    bool rename(const QString& newName, QString* failure = nullptr);

    // Job files (JobFiles.cpp). The form is chosen by the name (foundation/JobFileName.h).
    bool load(const QString& path, bool keepFolder = false);
    // The same over the file's bytes, read already (from the descriptor a command line checked):
    // `path` names the job, its folder and its form, and is not opened. `failure` (when given) gets
    // why the job was not read when the cause is the system's (with its reason), not the file's.
    bool loadFrom(const QString& path, const QByteArray& bytes, bool keepFolder = false, QString* failure = nullptr);
    // False when the file could not be written whole; `failure` (when given) then says why.
    bool save(const QString& path = QString(), bool keepFolder = false, QString* failure = nullptr);
    QString targetToText();
    // A new record (owned by the caller, freed with `freeTarget`) parsed from a target text block
    // with the properties as header lines.
    static ZudiruvTarget* parseTargetText(const QString& text, const QList<Property>& properties);
    static void freeTarget(ZudiruvTarget* record);
    // The file this job lives in: <folder>/<name>.txt for a version-3 job, else .xml.
    QString filePath() const;

    int kind = 3;
    ZudiruvTarget* target = nullptr;
    QStringList commandList;
    QString name;
    bool isVersion3 = false;
    int measuringMode = 1;
    QList<Property> properties;
    bool onUnit = false;
    bool identicalToUnit = false;
    QString hash;
    QString folder;
    std::unique_ptr<CloudSettings> cloud;
    bool selectOnInsert = false;
    bool spotMeasurementsPending = false;
    // Set by the jobs manager that holds the job: whether a new name is free in its folder.
    // Not copied with the job.
    std::function<bool(const QString&)> renameAllowed;

signals:
    void jobSyncStateChanged();
    void jobHashChanged(QString);
    void jobNameHasChanged(QString, QString);
    void jobNameWasChanged(QString, QString);
    // The job wrote, renamed or removed these files: a save, or a whole rename.
    void filesWritten(QStringList paths);
    void jobPropertiesChanged();
    // From the destructor, while the job is still whole: a holder may take a copy of it.
    void aboutToBeDeleted(const Job* job);

public:
    // A byte copy of a record shares the source's patch rows: these slots must not travel.
    static void clearAddressSlots(ZudiruvTarget& record);
    // Releases the rows the device library allocated and clears the slots.
    static void releaseRows(ZudiruvTarget& record);

private:
    bool ReadVersion3Job(const QString& path, const QByteArray& bytes, QString* failure);
    bool ReadVersion4Job(const QString& path, const QByteArray& bytes, QString* failure);
    // Takes what the job file at `path` holds (another program may have written it), keeping the
    // job's folder and its marks against the unit's copy; false when it does not read as a job.
    bool takeContentOf(const QString& path);
    // Gives back a record block this job owned, never its patch storage.
    static void discardTarget(ZudiruvTarget* record);
    void copyTargetFrom(const Job& other);
    void releasePatchStorage();
};

// Job kinds by the text of the "Type" element, and back.
int jobTypeFromName(const QString& text);
QString jobTypeName(int kind);

// The job name of a file path: folders and the last extension dropped; "\" counts as "/".
QString jobNameFromFile(const QString& path);
// Every file of the folder a job of that name is read from (its ".xml" and a version-3 ".txt"
// beside it), as paths: what must go for the name to list no job.
QStringList jobFilesOf(const QString& folder, const QString& name);

// Lower-case hexadecimal MD5 of the bytes, as handheld units list them.
QString md5Hex(const QByteArray& bytes);
// MD5 of a file's bytes; empty when it cannot be read.
QString fileMd5Hex(const QString& path);
