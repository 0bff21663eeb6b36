#include "mainwindow/MainWindowSettingsHost.h"

#include "web/SoapManager.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "mainwindow/GTCPDiscoverer.h"
#include "mainwindow/Tessora.h"
#include "web/WebAccess.h"

#include <QMutexLocker>

SettingsPageHost::CommandLineConnection MainWindowSettingsHost::takeCommandLineConnection()
{
    const CommandLine& line = mainWindow->commandLine();
    CommandLineConnection given{line.port, line.ipAddress, line.ipPort};
    mainWindow->forgetCommandLineConnection();
    return given;
}

void MainWindowSettingsHost::updateConnectionTypeLabel()
{
    mainWindow->updateConnectionTypeLabel();
}

QString MainWindowSettingsHost::discoverInstrumentAddress()
{
    GTCPDiscoverer* discovery = tcpDiscoverer();
    if (!discovery || discovery->exec() != QDialog::Accepted)
        return QString();
    return discovery->selectedIp;
}

void MainWindowSettingsHost::connectCloudAccount(const QString& account, const QString& password, bool testOnly)
{
    SoapManager* client = mainWindow->cloudClient();
    if (!client)
        return;
    // Without a service address nothing could answer: say so rather than wait for nothing.
    if (WebAccess::colourQcUrl().isEmpty() && (testOnly || Settings::value(Settings::SoapUrl).toString().isEmpty())) {
        PromptService::warning(mainWindow, QObject::tr("Tessora"), SoapManager::notConfiguredText());
        return;
    }
    if (testOnly) {
        // A check goes to the configured service with the typed account; the stored one stays.
        client->setDefaultUrl();
    } else {
        QMutexLocker lock(&client->mutex);
        client->account = account;
        client->password = password;
        client->url = Settings::value(Settings::SoapUrl).toString();
    }
    // Carried into the client's thread by the client itself.
    client->connectAccount(account, password, testOnly);
}

void MainWindowSettingsHost::closeProgram()
{
    mainWindow->close();
}
