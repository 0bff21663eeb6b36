/*
 * Opens the link to the instrument on a worker thread and sets the program up for the unit that
 * answers. start() fixes the port and launches the ConnectThread, whose queued result leads to
 * onInstrumentConnected(). That method removes the worker through cancel(), identifies the model,
 * fills the properties and announces the outcome by signals. The model tests it calls read the
 * same state back through currentInstrumentConnection, so the properties have to be filled in a
 * fixed order.
 */
#include "mainwindow/InstrumentConnection.h"

#include "foundation/Constants.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/LinkLoss.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/GZudiruvNoxFS.h"
#include "mainwindow/ConnectThread.h"
#include "mainwindow/InstrumentClassification.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"

#include "kandrel/errors.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QMutex>
#include <QThread>

#include <cstring>

InstrumentConnection* currentInstrumentConnection = nullptr;

namespace {

// Held for the whole of cancel(), so that two callers cannot both wait for and delete the same
// connect thread.
QMutex connectionMutex;

} // namespace

QString probeLink(const InstrumentConnection& connection)
{
    if (connection.tcpConnection) {
        if (Zudiruv_TcpSocketWrite(" ", 1) == 0)
            return QStringLiteral("Check status: TCP connection lost");
    } else if (connection.usbConnection) {
        // The three values are required by the call but not used; a zero return alone marks the
        // link as lost.
        unsigned rx = 0, tx = 0, events = 0;
        if (Zudiruv_GetStatus(&rx, &tx, &events) == 0)
            return QStringLiteral("Check status: USB connection lost");
    } else if (LinkLoss::holding() && Zudiruv_PutChar(' ') == 0) {
        // A serial link is checked only after failed exchanges: the library refuses to write to a
        // port it found closed.
        return QStringLiteral("Check status: serial connection lost");
    }
    return QString();
}

void normalizeIpAddress(QString& address)
{
    QStringList parts = address.split(QLatin1Char('.'));
    // A part "007" becomes "7". A part that is no number becomes "0", and so does an empty address
    // as a whole.
    for (QString& part : parts)
        part = QString::number(part.toInt());
    address = parts.join(QLatin1Char('.'));
}

InstrumentConnection::InstrumentConnection(Tessora* mainWindow)
    : mainWindow(mainWindow)
    , properties(std::make_unique<InstrumentProperties>())
{
}

InstrumentConnection::~InstrumentConnection()
{
    delete connectThread;
    connectThread = nullptr;
    Zudiruv_CloseTcpConnection();
}

void createInstrumentConnection(Tessora* mainWindow)
{
    delete currentInstrumentConnection;
    auto* connection = new InstrumentConnection(mainWindow);
    // The global is set before the window is told, so code reached from
    // followInstrumentConnection() already finds the new object.
    currentInstrumentConnection = connection;
    if (!mainWindow)
        return;
    mainWindow->followInstrumentConnection(connection);
}

void startInstrumentConnection(bool retryUntilTimeout)
{
    if (currentInstrumentConnection)
        currentInstrumentConnection->start(retryUntilTimeout);
}

void cancelInstrumentConnection()
{
    if (currentInstrumentConnection)
        currentInstrumentConnection->cancel();
}

void InstrumentConnection::start(bool retryUntilTimeout)
{
    // A non-null pointer marks an attempt as under way. cancel() resets it, after a success too,
    // so a new attempt is possible only after that.
    if (connectThread)
        return;
    if (mainWindow) {
        ipAddress = mainWindow->commandLine().ipAddress;
        tcpPort = mainWindow->commandLine().ipPort;
    }
    const QString portArgument = mainWindow ? mainWindow->commandLine().port : QString();
    // A port given on the command line wins over the setting. The value 0, which toInt() also
    // yields for text that is no number, selects USB.
    comPort = portArgument.isEmpty() ? Settings::value(Settings::ComPort).toInt() : portArgument.toInt();
    usbConnection = comPort == 0;
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorCallback);
    if (mainWindow)
        mainWindow->onMenuEnableDebugMode();
    cancelRequested = false;
    connectThread = new ConnectThread(this, retryUntilTimeout);
    // The queued connection makes the handler run in the receiver's thread. Run inside the worker,
    // its call to cancel() would wait for its own thread to end.
    QObject::connect(connectThread, &ConnectThread::deviceConnected, mainWindow ? static_cast<QObject*>(mainWindow) : this,
                     [this](bool ok) {
                         if (mainWindow)
                             mainWindow->instrumentConnected(ok);
                         else
                             onInstrumentConnected(ok);
                     },
                     Qt::QueuedConnection);
    if (mainWindow)
        connectThread->relayWarningsTo(mainWindow, [window = mainWindow](const char* text, char** arguments) {
            window->displayZudiruvWarningBox(text, arguments);
        });
    connectThread->start();
}

void InstrumentConnection::cancel()
{
    QMutexLocker locker(&connectionMutex);
    if (!connectThread)
        return;
    // The library's cancel flag goes up before the wait and comes down only after the thread is
    // deleted, so the next attempt does not begin with it set. cancelRequested, in contrast, stays
    // true until start() clears it.
    Zudiruv_Set_s_bCancel(1);
    cancelRequested = true;
    connectThread->giveUpWarnings();
    while (connectThread->isRunning())
        QThread::msleep(150);
    delete connectThread;
    connectThread = nullptr;
    // With the automatic connection type the labels are updated in the window's own thread,
    // whichever thread called cancel().
    if (mainWindow)
        QMetaObject::invokeMethod(mainWindow, &Tessora::updateVersionLabels, Qt::AutoConnection);
    Zudiruv_Set_s_bCancel(0);
}

bool InstrumentConnection::isInstrumentLogEnabled()
{
    if (!Zudiruv_SendString("LOG\r") || Zudiruv_WaitFor(10, 1) != 3)
        return false;
    // The number in front of the first " -" decides: "5 - x" gives 5 and counts as enabled, "3 -
    // x" does not. Text that is no number gives 0, hence false.
    const QStringList parts = QString::fromLatin1(Zudiruv_Get_s_RxBuffer()).split(QStringLiteral(" -"), Qt::SkipEmptyParts);
    return !parts.isEmpty() && parts.first().trimmed().toInt() > 3;
}

void InstrumentConnection::onInstrumentConnected(bool ok)
{
    if (!ok || cancelRequested) {
        writeMeasurementLog(QStringLiteral("Device disconnected"), false);
        cancel();
        return;
    }
    if (activeLoadWindow)
        activeLoadWindow->ui.buttonCancel->setEnabled(false);
    writeMeasurementLog(QStringLiteral("Device connected"), false);
    emit setAccessibleWizards(true);
    vqSpectralUnit = false;
    const QString model = deviceModelText();
    // The worker is waited for and deleted here, before the commands below use the link from this
    // thread. The model text was read just before.
    cancel();
    // Kept apart from the live flag: getInstrumentConfigurationFile() relies on this snapshot.
    connectedAtLastEnd = connected;
    if (!connected) {
        emit devicePropListChanged(nullptr);
        emit instrumentConnectionEnd();
        return;
    }
    writeMeasurementLog(QStringLiteral("Model=") + model, false);

    // Must be set before the names, because isPvqInstrument() searches this text as well as the
    // model name.
    properties->fullModelText = model;
    properties->serialNumber = QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
    // The model tests read the name, so it is set once plain and then as shown.
    properties->setModelName(modelNameFromText(model));
    properties->setModelName(isPvqInstrument() ? Constants::QmxVqDisplayName : modelNameFromText(model), isVqInstrument());
    properties->firmware = firmwareFromText(model);

    const DeviceKind kind = classifyDevice(model, isVqSpectralUnit());
    switch (kind) {
    case DeviceVqSpectralUnit:
        vqSpectralUnit = true;
        // Takes back the setAccessibleWizards(true) sent above for this one kind.
        emit setAccessibleWizards(false);
        if (Zudiruv_Get_s_nEnableSocket())
            properties->networkAddress = ipAddress;
        break;
    case DeviceQmxVq:
        if (Zudiruv_Get_s_nEnableSocket())
            properties->networkAddress = ipAddress;
        [[fallthrough]];
    case DeviceQmx:
    case DeviceQmxS2:
        Zudiruv_SendCommand("U\r");
        break;
    case DeviceNox:
        // A refused unit ends the set-up here, so neither the property list nor
        // instrumentConnectionEnd() follows.
        if (!classifyHandheldUnit())
            return;
        break;
    default:
        break;
    }
    // The Nox kind is left out because classifyHandheldUnit() has already announced it.
    if (kind != NoDevice && kind != DeviceNox)
        emit setCurrentDevice(kind);
    // Replaces only the "-" entry, so an address set by one of the cases above is kept.
    if (tcpConnection && properties->networkAddress == QLatin1String("-"))
        properties->networkAddress = ipAddress;

    properties->buildPropertyList(isPvqInstrument());
    emit devicePropListChanged(properties.get());

    bool logEnabled = false, logSupported = false, deleteSupported = false;
    if (isPvqInstrument()) {
        // Firmware 6.28 becomes 628, enough for the log but not for deleting, which needs 6.66.
        // Unreadable firmware (-1.0) becomes 0 and supports neither.
        const int version = firmwareNumber(properties->firmware);
        logSupported = version >= 628;
        // The short circuit keeps the LOG command from being sent to firmware below 6.28.
        logEnabled = logSupported && isInstrumentLogEnabled();
        deleteSupported = version >= 666;
    } else if (isVqInstrument()) {
        logEnabled = isInstrumentLogEnabled();
        logSupported = deleteSupported = true;
    }
    emit DisplayDeviceDebugWidgets(logEnabled, logSupported, false, deleteSupported);

    if (ModelWords::hasT40(model, ModelWords::Case::Exact) || ModelWords::hasPivraName(model, ModelWords::Case::Exact)) {
        if (Zudiruv_GetKey() == 1) {
            int y = Zudiruv_get_ypos();
            // A position of 300 leads to RESET and a relative move of -500; a position of 1200
            // leads to a move of -1200 without RESET.
            if (y <= 500) {
                Zudiruv_SendCommand("RESET\r");
                y = 500;
            }
            Zudiruv_moverelxy(0, -y);
        }
    }
    emit instrumentConnectionEnd();
}

// A handheld unit: refused without serial number, warned about old firmware, and reported as in
// its boot manager when its template folders cannot be listed. False when the unit was refused.
bool InstrumentConnection::classifyHandheldUnit()
{
    const char* serial = Zudiruv_Get_s_pSerialNumber2();
    if (!serial || !*serial) {
        PromptService::warning(mainWindow, QObject::tr("Tessora"), Constants::CommunicationProblemText);
        if (mainWindow)
            mainWindow->disconnectInstrument();
        return false;
    }
    emit setCurrentDevice(DeviceNox);
    if (Settings::value(Settings::TcpIpEnable).toBool())
        properties->networkAddress = Settings::value(Settings::TcpIpAddress).toString();
    // Firmware that could not be read is -1.0 and therefore brings up this warning too.
    if (properties->firmware < 5.53)
        PromptService::warning(mainWindow, QObject::tr("Tessora"),
                               QObject::tr("Your instrument needs a newer Firmware to correctly work with this version "
                                           "of Tessora. Please update the instrument Firmware under Tools/ Firmware "
                                           "update."));
    QString reply;
    for (int kind : {Utils::ChartKind, Utils::VltKind, Utils::SpotKind})
        GZudiruvNoxFS::instance()->listFolder(GZudiruvNoxFS::jobFolder(kind), reply);
    // The error text is itself 32 characters long, so the size test never rules out a reply that
    // contains it. The unit still counts as accepted and the caller goes on.
    if (reply.size() >= 32 && reply.contains(QLatin1String("ERROR: Directory path not valid!"))) {
        cancel();
        emit instrumentInBootManager();
    }
    return true;
}
