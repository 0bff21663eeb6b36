/*
 * Passes the settings page's requests on to the main window, the instrument discoverer and the
 * cloud client.
 */
#include "mainwindow/MainWindowSettingsHost.h"

#include "chart/SoapManager.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "mainwindow/GTCPDiscoverer.h"
#include "mainwindow/Tessora.h"

#include <QMutexLocker>

SettingsPageHost::CommandLineConnection MainWindowSettingsHost::takeCommandLineConnection()
{
    // Copied before the members are cleared: the command-line values are handed out once, and a
    // second call gets empty ones.
    CommandLineConnection given{mainWindow->argComPort, mainWindow->argIpAddress, mainWindow->argTcpPort};
    mainWindow->argComPort.clear();
    mainWindow->argIpAddress.clear();
    mainWindow->argTcpPort.clear();
    return given;
}

void MainWindowSettingsHost::updateConnectionTypeLabel()
{
    mainWindow->updateConnectionTypeLabel();
}

QString MainWindowSettingsHost::discoverInstrumentAddress()
{
    // exec() blocks until the dialog is closed; a missing discoverer and a cancelled search both
    // give an empty address.
    if (!tcpDiscovererInstance || tcpDiscovererInstance->exec() != QDialog::Accepted)
        return QString();
    return tcpDiscovererInstance->selectedIp;
}

void MainWindowSettingsHost::connectCloudAccount(const QString& account, const QString& password, bool testOnly)
{
    SoapManager* client = mainWindow->cloudClient;
    // No transport to the service is built yet, so an account cannot be checked; say so plainly.
    if (testOnly || !client) {
        PromptService::information(mainWindow, QObject::tr("Tessora"), UnavailableSoapManager::unavailableText());
        return;
    }
    // The client lives in the cloud thread, so its three values are changed together under its
    // mutex.
    QMutexLocker lock(&client->mutex);
    client->account = account;
    client->password = password;
    client->url = Settings::value(Settings::SoapUrl).toString();
}

void MainWindowSettingsHost::closeProgram()
{
    // close() sends a close event first, which the window can still refuse.
    mainWindow->close();
}
