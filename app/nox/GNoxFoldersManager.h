// The folders of one job kind: the computer's own jobs and one mirror folder per handheld unit
// ("Zudiruvnox-<serial>" in the kind folder), each with its jobs manager. It follows the unit's
// connection, creates a new unit's mirror when asked, and every 15 s rescans the folders that
// changed outside the program since its last look, whatever the files' times say: a folder removed
// or replaced by a file empties its list, one put back under the name (moved, copied, restored,
// with whatever times) fills it. The program's own writes are taken file by file, so another
// program's change made before them is still rescanned.
#pragma once

#include "jobs/GNoxFoldersManagerBase.h"
#include "nox/FolderSignature.h"

#include <QHash>
#include <QList>

#include <QTimer>

#include <functional>

class GNoxFoldersManager : public GNoxFoldersManagerBase {
    Q_OBJECT

public:
    // `unitSerial` reads the connected unit's serial number; the device library's by default.
    explicit GNoxFoldersManager(std::function<QString()> unitSerial = {});
    ~GNoxFoldersManager() override;

    GJobsManager* connectedNoxManager() const override;
    void init(int kind) override;
    void reset() override;
    bool isKnownNox() const override;
    bool requestSync(bool create) override;
    void takeOwnWrites(const QStringList& paths) override;

    void createNoxFolder();
    void scanLocalFolder(const QString& folder);
    void addPrinters(const QStringList& names);

    // The kind folder, "/"-joined with what follows.
    QString kindFolder() const;

    QTimer watcher;

public slots:
    void InstrumentConnectionEnd(bool connected);
    void WatcherTimerSlot();

private:
    // A folder the watcher compares between ticks: a jobs folder ("Template") or a list folder.
    struct WatchedFolder {
        GJobsMeasurementsManager* manager;
        QString path;
        bool jobs;
    };
    // In the order the ticks rescan them: the local jobs and list folders, then each mirror's.
    QList<WatchedFolder> watchedFolders() const;
    QList<WatchedFolder> mirrorFolders(GJobsMeasurementsManager* mirror, const QString& folder) const;
    void lookAtFolders(const QList<WatchedFolder>& folders);
    // Empties the jobs of a changed jobs folder and, while it is a folder, reads them anew.
    void reloadJobs(GJobsMeasurementsManager* manager, const QString& folder, bool present);

    bool unitConnected() const;
    QString connectedSerial() const;
    void listMirrorFolders();
    // Loads a mirror folder into a new jobs manager that replaces an old one of the same name.
    void addMirror(const QString& folderName);
    void clearLocalListings();

    std::function<QString()> unitSerial_;
    // What the watcher saw at each watched path at its last look.
    QHash<QString, FolderSignature> seenFolders;
};
