// The program's link to the one instrument it drives: the settings of the current attempt, whether
// an instrument is open, its properties, and the worker that opens the link. The outcome reaches
// the main window as signals. Reached everywhere through currentInstrumentConnection.
#pragma once

#include "foundation/VersionTexts.h"

#include "mainwindow/InstrumentProperties.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class ConnectThread;
class Tessora;

class InstrumentConnection : public QObject {
    Q_OBJECT
public:
    explicit InstrumentConnection(Tessora* mainWindow);
    ~InstrumentConnection() override;

    // Starts an attempt (does nothing while one runs).
    void start(bool retryUntilTimeout);
    // Stops and removes the connect thread; callable from any thread.
    void cancel();
    // The body of the main window's instrumentConnected slot; GUI thread.
    void onInstrumentConnected(bool ok);
    bool isInstrumentLogEnabled();

    Tessora* mainWindow;
    std::unique_ptr<InstrumentProperties> properties;
    ConnectThread* connectThread = nullptr;
    std::atomic<bool> cancelRequested{false};
    int comPort = 0;
    bool usbConnection = true;
    std::atomic<bool> tcpConnection{false};
    std::atomic<bool> connected{false};
    bool connectedAtLastEnd = false;
    QString ipAddress;
    QString tcpPort;
    bool vqSpectralUnit = false;
    // The last attempt reached the unit, which then went away before it was identified: its link
    // was lost, the unit not missing.
    std::atomic<bool> lostWhileConnecting{false};
    // The instrument type chosen last (a display name of the type table in InstrumentModelTests);
    // pages that depend on the instrument follow it while nothing is connected.
    QString instrumentTypeName;

signals:
    void setCurrentDevice(int device);
    void devicePropListChanged(InstrumentProperties* properties);
    void instrumentConnectionEnd();
    void instrumentPoweredOff();
    void instrumentDisconnected();
    void spectralUnitDetached();
    void downloadConfiguration(QString fileName, bool acceptUserInteraction, bool continueCheckAfterDownload = false);
    void instrumentInBootManager();
    void setAccessibleWizards(bool wizardEnabled);
    void DisplayDeviceDebugWidgets(bool logEnabled, bool logSupported, bool downloadSupported, bool deleteSupported);

private:
    bool classifyHandheldUnit();
};

extern InstrumentConnection* currentInstrumentConnection;

// Deletes an existing connection, creates the new one and binds its signals to the main window.
void createInstrumentConnection(Tessora* mainWindow);
void startInstrumentConnection(bool retryUntilTimeout);
void cancelInstrumentConnection();
// Probes the open link as the status check does: a text naming the link found lost, empty while it
// answers. Only the link's user calls it (the connect thread, or through InstrumentUse::poll).
QString probeLink(const InstrumentConnection& connection);
// Rewrites each part of a dotted address as the plain decimal form of its number.
void normalizeIpAddress(QString& address);
