/*
 * Keeps one replaceable factory for each of three subsystems. A create function calls the factory
 * that was set, or builds the standard object when it is empty, and it looks this up on every
 * call, so a replacement affects later creations but not objects that already exist.
 */
#include "mainwindow/ServiceFactories.h"

#include "nox/Nox_Dialog.h"
#include "tools/ToolSyncNox.h"
#include "web/SoapManager.h"

// Becomes null by itself when the dialog is deleted.
QPointer<QWidget> noxSyncDialog;

namespace {

std::function<SoapManager*()>& cloudClientFactory()
{
    // Created on the first call, so a factory can be set even while other files' static objects
    // are still being initialised.
    static std::function<SoapManager*()> factory;
    return factory;
}

std::function<QWidget*(QWidget*)>& noxSyncDialogFactory()
{
    static std::function<QWidget*(QWidget*)> factory;
    return factory;
}

std::function<QWidget*()>& noxExplorerFactory()
{
    static std::function<QWidget*()> factory;
    return factory;
}

} // namespace

SoapManager* createCloudClient()
{
    return cloudClientFactory() ? cloudClientFactory()() : new SoapManager;
}

QWidget* createNoxSyncDialog(QWidget* mainWindow)
{
    return noxSyncDialogFactory() ? noxSyncDialogFactory()(mainWindow) : new ToolSyncNox(mainWindow);
}

QWidget* createNoxExplorer()
{
    return noxExplorerFactory() ? noxExplorerFactory()() : new Nox_Dialog;
}

void setCloudClientFactory(std::function<SoapManager*()> factory)
{
    cloudClientFactory() = std::move(factory);
}

void setNoxSyncDialogFactory(std::function<QWidget*(QWidget*)> factory)
{
    noxSyncDialogFactory() = std::move(factory);
}

void setNoxExplorerFactory(std::function<QWidget*()> factory)
{
    noxExplorerFactory() = std::move(factory);
}
