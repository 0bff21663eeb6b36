// What the jobs managers and the job-list view need of the handheld unit's folders manager of their
// job kind: the serial number of the connected unit, the two change times its folder watcher
// compares, the local jobs manager and the mirror jobs managers, one per unit folder
// "Zudiruvnox-<serial>", and the signals that tell a view about mirrors, connections and the start
// of a synchronisation. The folders manager registers itself in the object registry under its
// kind's name ("ChartNoxFoldersManager", ...).
#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class GJobsManager;
class GJobsMeasurementsManager;

class GNoxFoldersManagerBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The registered folders manager of that name, or null.
    static GNoxFoldersManagerBase* lookup(const QString& registryName);

    // The tab and jobs-manager name of the computer's own folders.
    static QString localTabName();
    // "Zudiruvnox-<serial>": the unit's mirror folder inside a kind folder.
    static QString mirrorFolderName(const QString& serial);
    // Whether a serial number may name a folder: letters, digits, '_' and '-', 1 to 32 of them.
    // The unit reports it, so it is outside input that becomes a path.
    static bool isUsableSerial(const QString& serial);

    // The mirror jobs manager of the connected unit; null without a unit or mirror.
    virtual GJobsManager* connectedNoxManager() const { return nullptr; }
    // The local jobs manager for localTabName(), else the mirror of that folder name, else null.
    virtual GJobsMeasurementsManager* jobsManager(const QString& tabName) const;
    // Binds to a job kind and loads its folders; reset releases the mirrors and the serial.
    virtual void init(int kind) { (void)kind; }
    virtual void reset() {}
    // Whether the connected unit (if any) has its mirror folder here.
    virtual bool isKnownNox() const { return true; }
    // Creates the connected unit's mirror when asked, then says startSync when the mirror exists.
    virtual bool requestSync(bool create) { return (void)create, false; }
    // The program wrote, renamed or removed these files: the watcher takes them as they are now, so
    // that they read nothing anew while another program's change beside them still does.
    virtual void takeOwnWrites(const QStringList& paths) { (void)paths; }

    QString serialNumber; // empty while no unit is connected
    QDateTime jobsChangedTime;
    QDateTime measurementsChangedTime;
    // Mirror folder name to its jobs manager, in name order; owned by the folders manager.
    QMap<QString, GJobsMeasurementsManager*> mirrors;
    GJobsMeasurementsManager* localManager = nullptr;
    // Started with a job file or "-targetidentification": no unit tabs, no retrieval question.
    bool commandLineRun = false;
    int kind = 0;

signals:
    void jobManagerAdded(QString folderName, QObject* jobsManager);
    void instrumentConnectionEnd(QString folderName, bool connected);
    void startSync(bool created);
};
