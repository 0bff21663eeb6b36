// What the main window opens of subsystems that come with their own issues: the colour-QC client,
// the handheld folder-synchronisation dialog and the unit explorer. Each comes from a factory;
// while its subsystem is not part of this build the factory gives the stand-in client, or no
// dialog, and the main window says that the tool is not available yet. Tests replace them.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class SoapManager;

// A new colour-QC client without parent, owned by the caller.
SoapManager* createCloudClient();
// The folder-synchronisation dialog with the window as parent, its buttons wired.
QWidget* createNoxSyncDialog(QWidget* mainWindow);
// The handheld unit explorer, a window without parent.
QWidget* createNoxExplorer();

// Replace a factory; an empty one restores the built-in one. For the subsystems' wiring and tests.
void setCloudClientFactory(std::function<SoapManager*()> factory);
void setNoxSyncDialogFactory(std::function<QWidget*(QWidget* mainWindow)> factory);
void setNoxExplorerFactory(std::function<QWidget*()> factory);

// The folder-synchronisation dialog on show, if any.
extern QPointer<QWidget> noxSyncDialog;
