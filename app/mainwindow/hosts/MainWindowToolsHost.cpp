/*
 * Answers the tools page's requests by passing them to the main window's widgets and to the
 * program-wide instrument functions. Calls that need the window are skipped or answered with false
 * when there is none, while the instrument data do not depend on it.
 */
#include "mainwindow/MainWindowToolsHost.h"

#include "foundation/VersionTexts.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"

#include <QCoreApplication>

void MainWindowToolsHost::setTitle(const QString& title)
{
    if (mainWindow)
        mainWindow->ui.labelWizardName->setText(title);
}

void MainWindowToolsHost::setServiceControlsEnabled(bool enabled)
{
    if (!mainWindow)
        return;
    for (QAction* action : {mainWindow->ui.actionEnable_device_debugging, mainWindow->ui.actionDownload_logfiles,
                            mainWindow->ui.actionDisable_Device_Debugging, mainWindow->ui.actionDelete_Logfiles})
        action->setEnabled(enabled);
    mainWindow->ui.buttonOneClick->setEnabled(enabled);
}

bool MainWindowToolsHost::easyMode() const
{
    return mainWindow && mainWindow->easyMode();
}

ToolsInstrument MainWindowToolsHost::instrument() const
{
    ToolsInstrument found;
    const InstrumentConnection* connection = currentInstrumentConnection;
    // Without a connection object this is false; the remaining fields are filled by their own
    // functions in either case.
    found.connected = connection && connection->connected;
    found.modelText = deviceModelText();
    found.pvq = isPvqInstrument();
    found.vq = isVqInstrument();
    found.tcpConnection = isTcpConnection();
    return found;
}

QMap<QString, QString> MainWindowToolsHost::readUnitFirmwareVersions() const
{
    // The leading :: selects the free function; without it the name would find this method, which
    // would call itself endlessly.
    return ::readUnitFirmwareVersions();
}

QObject* MainWindowToolsHost::signalSource()
{
    return mainWindow;
}

QString MainWindowToolsHost::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

void MainWindowToolsHost::closeMainWindow()
{
    if (mainWindow)
        mainWindow->close();
}
