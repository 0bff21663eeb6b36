// The worker that opens the instrument link over USB, a COM port or TCP and identifies the
// instrument; its result arrives in the main window as deviceConnected.
#pragma once

#include "foundation/GThread.h"

#include <QElapsedTimer>

class InstrumentConnection;

class ConnectThread : public GThread {
    Q_OBJECT
public:
    ConnectThread(InstrumentConnection* connection, bool retryUntilTimeout);

    int timeoutMs = 600000;

signals:
    void deviceConnected(bool ok);

protected:
    void run() override;

private:
    void connectUsb();
    void connectTcp();
    void showStatus(const QString& status, const QString& detail = QString());
    void askMainWindowToDisconnect();
    // After an identification that failed: whether the link it ran on is gone.
    void noteLinkLostWhileConnecting();
    void reportBootManager(const QString& model);

    InstrumentConnection* connection_;
    QElapsedTimer elapsed_;
    int deadlineMs_ = 0;
    bool retryUntilTimeout_;
};
