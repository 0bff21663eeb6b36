// What start-up does to the main window: build it with the command line's values, and the work of
// the start-up data thread that needs the main window.
#pragma once

#include "foundation/CommandLine.h"

#include <memory>

class Tessora;

std::unique_ptr<Tessora> createMainWindow(const CommandLine& commandLine);
// Runs in the start-up data thread: the instrument connection and the workflow buttons' wiring.
void prepareMainWindowData(Tessora* mainWindow);
