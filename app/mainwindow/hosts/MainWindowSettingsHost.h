// The main window as the settings page sees it.
#pragma once

#include "tools/SettingsPageHost.h"

class Tessora;

class MainWindowSettingsHost : public SettingsPageHost {
public:
    explicit MainWindowSettingsHost(Tessora* mainWindow) : mainWindow(mainWindow) {}

    // The values are copied out before the main window is told to forget them.
    CommandLineConnection takeCommandLineConnection() override;
    void updateConnectionTypeLabel() override;
    QString discoverInstrumentAddress() override;
    void connectCloudAccount(const QString& account, const QString& password, bool testOnly) override;
    void closeProgram() override;

private:
    // Not owned. The methods that use it do so without a check, so it must not be null.
    Tessora* mainWindow;
};
