#include "mainwindow/MainWindowStartup.h"

#include "foundation/LoadWindow.h"
#include "foundation/Settings.h"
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
                                    },
                                    // A command-line run measures on the unit it was given, whatever
                                    // the setting says: it connects, or it never ends.
                                    [mainWindow] {
                                        return mainWindow->commandLineRun()
                                            || Settings::value(Settings::ConnectOnStartup).toBool();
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
