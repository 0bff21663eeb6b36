/*
 * Owns the objects that exchange data with handheld units: four folder managers and one sync
 * manager, published by name in the object registry for others to look up. The constructor makes
 * the folder managers, and createSyncManager() later adds the sync manager; until then
 * unitConnected() and shutdown() do nothing. Destruction shuts the sync down, withdraws the names
 * and deletes the objects.
 */
#include "mainwindow/HandheldSync.h"

#include "mainwindow/Tessora.h"

#include "nox/GNoxFoldersManager.h"
#include "nox/GNoxSyncManager.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GNoxSyncManagerBase.h"

#include "foundation/ObjectRegistry.h"

namespace {

// The order matters: createSyncManager() picks managers by their position in this list.
const char* const RegistryNames[] = {"ChartNoxFoldersManager", "VLTNoxFoldersManager", "SpotNoxFoldersManager",
                                     "PictalNoxFoldersManager"};

} // namespace

HandheldSync::HandheldSync(Tessora* window, bool commandLineRun)
    : window_(window)
{
    for (const char* name : RegistryNames) {
        auto* folders = new GNoxFoldersManager;
        folders->commandLineRun = commandLineRun;
        QObject::connect(window, &Tessora::instrumentConnectionEnd, folders, &GNoxFoldersManager::InstrumentConnectionEnd);
        objectRegistry().registerObject(QString::fromLatin1(name), static_cast<GNoxFoldersManagerBase*>(folders));
        foldersManagers.append(folders);
    }
}

HandheldSync::~HandheldSync()
{
    // Sync ends before the managers are taken away. Each name is set to null before its object is
    // deleted, so a lookup cannot return a dangling pointer.
    shutdown();
    objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(nullptr));
    delete syncManager;
    syncManager = nullptr;
    for (const char* name : RegistryNames)
        objectRegistry().registerObject(QString::fromLatin1(name), static_cast<GNoxFoldersManagerBase*>(nullptr));
    qDeleteAll(foldersManagers);
    foldersManagers.clear();
}

void HandheldSync::createSyncManager()
{
    // Output control and image quality offer the same printers.
    GNoxFoldersManager* vlt = foldersManagers.value(1);
    // Positions 1 and 3 are the VLT and Pictal entries of RegistryNames. value() would give null
    // for a missing position, and both results are dereferenced next.
    GNoxFoldersManager* pictal = foldersManagers.value(3);
    vlt->addPrinters(pictal->localManager->printers);
    pictal->addPrinters(vlt->localManager->printers);

    // Copied to a local so that the callback captures the window alone and not this object; the
    // window must outlive the callback.
    Tessora* window = window_;
    syncManager = new GNoxSyncManager(
        [window](const char* text, char** arguments) { window->displayZudiruvWarningBox(text, arguments); });
    objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(syncManager));
}

void HandheldSync::unitConnected()
{
    if (syncManager)
        syncManager->startSync();
}

void HandheldSync::shutdown()
{
    if (syncManager)
        syncManager->shutdown();
}
