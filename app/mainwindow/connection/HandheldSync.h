// The main window's handheld synchronisation: the four folders managers (registered before the
// wizards, which bind their job lists to them) and the synchronisation manager (registered after).
#pragma once

#include <QList>

class GNoxFoldersManager;
class GNoxSyncManager;
class QMainWindow;
class Tessora;

class HandheldSync {
public:
    // Creates and registers the folders managers and follows the window's connection signal.
    HandheldSync(Tessora* window, bool commandLineRun);
    // Stops a running synchronisation first, then unregisters and deletes everything.
    ~HandheldSync();

    // After the wizards: the synchronisation manager.
    void createSyncManager();
    // A unit connected: the walk over the kinds.
    void unitConnected();
    // Quitting: a running synchronisation stops and is waited for, bounded by its cancel.
    void shutdown();

    QList<GNoxFoldersManager*> foldersManagers;
    GNoxSyncManager* syncManager = nullptr;

private:
    Tessora* window_;
};
