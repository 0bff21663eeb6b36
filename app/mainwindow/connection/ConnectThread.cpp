/*
 * Opens the link to an instrument on a worker thread, over TCP or over USB and COM port, and then
 * identifies the unit. Both paths share their state with the rest of the program through the
 * connection object: they poll its cancel flag between blocking library calls and set its
 * connected flag. Outcomes leave as signals, and anything that touches the load window or main
 * window is queued to that object's thread. A cancelled attempt can end without deviceConnected
 * being emitted.
 */
#include "mainwindow/ConnectThread.h"

#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/Settings.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"

#include "kandrel/devices.h"
#include "kandrel/errors.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QCoreApplication>

namespace {

constexpr int SpectralUnitDetachedError = 0x120E;
constexpr int TcpCheckWindowMs = 30000;

bool usbDriverUsable()
{
    // The library call needs somewhere to put the version, but the answer rests on its return
    // value alone.
    unsigned version = 0;
    return Zudiruv_GetUSBDriver(&version) != 0;
}

} // namespace

// The connection is borrowed, not owned, and must outlive the thread, since run() reads and writes
// it throughout.
ConnectThread::ConnectThread(InstrumentConnection* connection, bool retryUntilTimeout)
    : connection_(connection)
    , retryUntilTimeout_(retryUntilTimeout)
{
}

void ConnectThread::showStatus(const QString& status, const QString& detail)
{
    // The load window belongs to the GUI thread.
    QMetaObject::invokeMethod(qApp, [status, detail] {
        // Tested when the queued call runs, not when it is posted, because the window may have
        // closed in between. The strings are captured by value for the same delay.
        if (!activeLoadWindow)
            return;
        activeLoadWindow->ui.labelConnectInstrument->setText(status);
        // An empty detail leaves the text already shown, so a plain status change does not wipe
        // the model name.
        if (!detail.isEmpty())
            activeLoadWindow->ui.labelAdditionalInfo->setText(detail);
    }, Qt::QueuedConnection);
}

void ConnectThread::askMainWindowToDisconnect()
{
    // Queued, so the disconnect runs in the window's own thread after this worker has moved on.
    // Without a main window the request is dropped.
    if (connection_->mainWindow)
        QMetaObject::invokeMethod(connection_->mainWindow, &Tessora::disconnectInstrument, Qt::QueuedConnection);
}

void ConnectThread::noteLinkLostWhileConnecting()
{
    // A unit that answered, then went while it was identified, is lost; one that answers yet
    // failed its identification is not.
    if (!connection_->cancelRequested)
        connection_->lostWhileConnecting = !probeLink(*connection_).isEmpty();
}

void ConnectThread::reportBootManager(const QString& model)
{
    // Over any link such a unit measures nothing until its firmware is updated: the main window
    // offers the update, and a command-line run ends instead of waiting on the unit.
    if (model.contains(QLatin1String("Boot Manager")))
        emit connection_->instrumentInBootManager();
}

void ConnectThread::run()
{
    // The handler is given this object as its context, so it is taken out again at the end of
    // run(). Both connect methods leave by plain returns, which keeps that last step reachable.
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    Zudiruv_Set_s_bCancel(0);
    connection_->lostWhileConnecting = false;
    if (isTcpConnection()) {
        connection_->tcpConnection = true;
        connectTcp();
    } else {
        connection_->tcpConnection = false;
        connectUsb();
    }
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

void ConnectThread::connectUsb()
{
    writeMeasurementLog(QStringLiteral("USB connection"), false);
    Zudiruv_Set_s_nEnableSocket(0);
    // A reference, so changes below reach the connection object itself.
    int& comPort = connection_->comPort;
    if (!usbDriverUsable()) {
        // Without a usable USB driver a real COM port is needed: 0 becomes 1, while a port already
        // chosen, such as 4, is kept.
        if (comPort == 0)
            comPort = 1;
        Settings::setValue(Settings::ComPort, comPort);
    }
    writeMeasurementLog(QStringLiteral("COM_Port=") + QString::number(comPort), false);
    int baudRate = Settings::value(Settings::Baudrate).toInt();
    if (connection_->cancelRequested) {
        askMainWindowToDisconnect();
        return;
    }
    Zudiruv_Set_s_nEnableEvents(0);
    if (retryUntilTimeout_) {
        deadlineMs_ = timeoutMs;
        elapsed_.start();
    }
    bool found = false;
    // Each pass tries the current baud rate and then 0 for automatic detection. The stored rate
    // gets one try, as baudRate stays 0 from then on. Without retryUntilTimeout_ there is a single
    // pass; with it, the deadline is tested only between passes, so a slow call can run beyond
    // timeoutMs.
    for (;;) {
        if (Zudiruv_GetInstrument(comPort, baudRate)) {
            found = true;
            break;
        }
        writeMeasurementLog(QStringLiteral("Auto baudrate"), false);
        baudRate = 0;
        if (Zudiruv_GetInstrument(comPort, 0)) {
            found = true;
            break;
        }
        if (!retryUntilTimeout_ || elapsed_.elapsed() > deadlineMs_ || connection_->cancelRequested)
            break;
    }
    // Checked even when a unit was found, since the cancel may have come during the search. This
    // way out emits no deviceConnected and leaves the clean-up to the main window.
    if (connection_->cancelRequested) {
        askMainWindowToDisconnect();
        return;
    }
    bool initialised = false;
    if (found) {
        showStatus(QCoreApplication::translate("InstrumentConnection", "Connecting ..."));
        // Automatic detection leaves 0 in baudRate, so the rate in use is read back and stored for
        // the next connection to try first.
        baudRate = Zudiruv_Get_ActualBaudRate();
        Settings::setValue(Settings::Baudrate, baudRate);
        writeMeasurementLog(QStringLiteral("Baudrate=") + QString::number(baudRate), false);
        writeMeasurementLog(QStringLiteral("Zudiruv_Init"), false);
        initialised = Zudiruv_Init(comPort, baudRate) != 0;
        if (!initialised)
            noteLinkLostWhileConnecting();
    }
    if (initialised) {
        const QString model = deviceModelText();
        if (!connection_->cancelRequested)
            showStatus(QCoreApplication::translate("InstrumentConnection", "Retrieving information ..."), model);
        Zudiruv_Set_s_nEnableEvents(1);
        connection_->connected = true;
        const QString factor = Settings::value(Settings::DensityCorrFactorA).toString();
        Settings::setValue(Settings::DensityCorrFactorA, factor);
        if (!factor.isEmpty())
            Zudiruv_Set_s_fDensityCorrFactorA(factor.toDouble());
        if (connection_->cancelRequested) {
            askMainWindowToDisconnect();
            return;
        }
        reportBootManager(model);
    } else {
        if (Zudiruv_ErrorGetLast() == SpectralUnitDetachedError)
            emit connection_->spectralUnitDetached();
        else
            emit connection_->instrumentPoweredOff();
        emit deviceConnected(false);
    }
    if (!usbDriverUsable() && connection_->usbConnection)
        comPort = 0;
    if (connection_->connected)
        emit deviceConnected(true);
}

void ConnectThread::connectTcp()
{
    writeMeasurementLog(QStringLiteral("TCP connection"), false);
    Zudiruv_Set_s_nEnableSocket(1);
    QString host = connection_->ipAddress;
    int port = connection_->tcpPort.toInt();
    // Saved settings fill in only when the connection names no host and TCP is enabled there; an
    // address already set on the connection wins. The connection gets the saved text back before
    // the local copy is normalised.
    if (host.isEmpty() && Settings::value(Settings::TcpIpEnable).toBool()) {
        host = Settings::value(Settings::TcpIpAddress).toString();
        port = Settings::value(Settings::TcpIpPort).toInt();
        connection_->ipAddress = host;
        connection_->tcpPort = QString::number(port);
    }
    normalizeIpAddress(host);
    // Started before the open, so the 30 s also cover the time spent opening. If opening took 40
    // s, the check below still runs once, because its loop tests the time after the call.
    QElapsedTimer checkWindow;
    checkWindow.start();

    bool opened = false;
    if (!retryUntilTimeout_) {
        opened = Zudiruv_OpenTcpConnection(host.toLatin1().constData(), static_cast<quint16>(port)) != 0;
    } else {
        deadlineMs_ = timeoutMs;
        elapsed_.start();
        do {
            opened = Zudiruv_OpenTcpConnection(host.toLatin1().constData(), static_cast<quint16>(port)) != 0;
        } while (!opened && elapsed_.elapsed() < timeoutMs && !connection_->cancelRequested);
    }
    bool checked = false;
    if (opened) {
        do {
            checked = Zudiruv_CheckTcpConnection() != 0;
        } while (!checked && !connection_->cancelRequested && checkWindow.elapsed() < TcpCheckWindowMs);
    }
    // Comes before the failure branch, so a cancelled attempt closes the socket without being
    // announced as a powered-off instrument.
    if (connection_->cancelRequested) {
        Zudiruv_CloseTcpConnection();
        return;
    }
    if (!checked) {
        Zudiruv_CloseTcpConnection();
        connection_->connected = false;
        emit connection_->instrumentPoweredOff();
        emit deviceConnected(false);
        return;
    }
    showStatus(QCoreApplication::translate("InstrumentConnection", "Connecting ..."));
    connection_->connected = true;
    // A cancel during initialisation takes the failure path below even if the call succeeded,
    // which undoes the connected flag set just above.
    if (Zudiruv_Init(0, 0) != 0 && !connection_->cancelRequested) {
        const QString model = deviceModelText();
        showStatus(QCoreApplication::translate("InstrumentConnection", "Retrieving information ..."), model);
        reportBootManager(model);
        emit deviceConnected(true);
        return;
    }
    // The link must be probed before it is closed; afterwards a unit that merely failed its
    // identification could not be told from one that has gone.
    noteLinkLostWhileConnecting();
    Zudiruv_CloseTcpConnection();
    connection_->connected = false;
    if (Zudiruv_ErrorGetLast() == SpectralUnitDetachedError)
        emit connection_->spectralUnitDetached();
    else
        emit connection_->instrumentPoweredOff();
    emit deviceConnected(false);
}
