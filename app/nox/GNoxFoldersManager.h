// The folders of one job kind: the computer's own jobs and one mirror folder per handheld unit
// ("Zudiruvnox-<serial>" in the kind folder), each with its jobs manager. It follows the unit's
// connection, creates a new unit's mirror when asked, and every 15 s rescans the folders that
// changed outside the program since the last known change.
#pragma once

#include "jobs/GNoxFoldersManagerBase.h"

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
    bool unitConnected() const;
    QString connectedSerial() const;
    void listMirrorFolders();
    // Loads a mirror folder into a new jobs manager that replaces an old one of the same name.
    void addMirror(const QString& folderName);
    void clearLocalListings();

    std::function<QString()> unitSerial_;
};
