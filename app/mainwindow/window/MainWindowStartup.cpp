#include "mainwindow/MainWindowStartup.h"

#include "foundation/LoadWindow.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/Tessora.h"

#include <QApplication>

std::unique_ptr<Tessora> createMainWindow(const CommandLine& commandLine)
{
    auto window = std::make_unique<Tessora>(commandLine.commandLineMode());
    window->takeCommandLine(commandLine);

    Tessora* mainWindow = window.get();
    LoadWindow::setConnectionHooks({[](bool retry) { startInstrumentConnection(retry); },
                                    [] { cancelInstrumentConnection(); },
                                    [mainWindow] {
                                        if (QApplication::activeWindow() == mainWindow)
                                            mainWindow->disconnectInstrument();
                                    }});
    return window;
}

void prepareMainWindowData(Tessora* mainWindow)
{
    createInstrumentConnection(mainWindow);
    // Made here, it must live where its signals are handled.
    currentInstrumentConnection->moveToThread(mainWindow->thread());
    mainWindow->connectWorkflowButtons();
}
