// The main window connected over TCP to a running simulator, for tests that drive the program as
// a user would. Header-only.
#pragma once

#include "../support/EventWait.h"
#include "../support/SimulatorFixture.h"

#include "foundation/CommandLine.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"

#include <memory>

// Connected, and the window has taken the unit's properties (its status poll runs then).
inline bool mainWindowConnected(Tessora& window)
{
    return currentInstrumentConnection && currentInstrumentConnection->connected && window.statusTimer().isActive();
}

// Makes the window, connects it to the simulator's TCP port and waits (bounded) until it is
// connected; the caller checks mainWindowConnected.
inline std::unique_ptr<Tessora> mainWindowOnSimulator(const tessora::test::SimulatorProcess& sim)
{
    CommandLine commandLine;
    commandLine.ipAddress = QStringLiteral("127.0.0.1");
    commandLine.ipPort = QString::number(sim.tcpPort);
    std::unique_ptr<Tessora> window = createMainWindow(commandLine);
    prepareMainWindowData(window.get());
    startInstrumentConnection(false);
    Tessora* shown = window.get();
    waitFor([shown] { return mainWindowConnected(*shown); }, 60000);
    return window;
}

// The main window as a user first sees it, on a screen of 1366 x 768: made for the simulator's TCP
// port, shown, connected (bounded wait; the caller checks the status poll runs).
inline std::unique_ptr<Tessora> shownMainWindowOnSimulator(int tcpPort)
{
    CommandLine commandLine;
    commandLine.ipAddress = QStringLiteral("127.0.0.1");
    commandLine.ipPort = QString::number(tcpPort);
    std::unique_ptr<Tessora> window = createMainWindow(commandLine);
    prepareMainWindowData(window.get());
    window->resize(1366, 768);
    window->move(0, 0);
    window->dataInitialized();
    window->show();
    startInstrumentConnection(false);
    Tessora* shown = window.get();
    waitFor([shown] { return shown->statusTimer().isActive(); }, 60000);
    return window;
}
