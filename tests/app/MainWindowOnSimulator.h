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
