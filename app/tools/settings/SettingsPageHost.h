// What the settings page needs of the main window, which owns the instrument connection, the
// network search and the colour-QC service client.
#pragma once

#include <QString>

class SettingsPageHost {
public:
    virtual ~SettingsPageHost() = default;

    // A connection given on the command line ("Port:", "IP:"), handed over once: each text is
    // cleared in the main window when it is taken.
    struct CommandLineConnection {
        QString comPort;
        QString ipAddress;
        QString tcpPort;
    };
    virtual CommandLineConnection takeCommandLineConnection() = 0;
    virtual void updateConnectionTypeLabel() = 0;
    // Runs the network search for instruments; the chosen address, empty when none was chosen.
    virtual QString discoverInstrumentAddress() = 0;
    // Tests an account (testOnly) or signs the main window's colour-QC client in with it; the
    // answer is shown by the main window.
    virtual void connectCloudAccount(const QString& account, const QString& password, bool testOnly) = 0;
    // Ends the program (the user agreed to a restart).
    virtual void closeProgram() = 0;
};
