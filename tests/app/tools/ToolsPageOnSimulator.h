// The main window connected to the simulated network unit over TCP, with its tools page shown.
// Header-only, for the tests that drive a tool through the main window.
#pragma once

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/EventWait.h"
#include "support/SimulatorFixture.h"
#include "tools/ToolsWizard.h"

#include <memory>

namespace tessora::test {

// Makes the window in `window`; the tools page once the unit is connected, else null.
inline ToolsWizard* toolsPageOnNetworkUnit(SimulatorProcess& sim, std::unique_ptr<Tessora>& window)
{
    CommandLine commandLine;
    commandLine.ipAddress = "127.0.0.1";
    commandLine.ipPort = QString::number(sim.tcpPort);
    window = createMainWindow(commandLine);
    prepareMainWindowData(window.get());
    startInstrumentConnection(false);
    Tessora* shown = window.get();
    if (!waitFor([&] {
            return currentInstrumentConnection && currentInstrumentConnection->connected && shown->statusTimer().isActive();
        }, 60000))
        return nullptr;
    emit shown->ui.buttonTools->pressed();
    return qobject_cast<ToolsWizard*>(shown->page(Constants::ToolsWizardKey));
}

} // namespace tessora::test
