// What the tools page needs of the main window: its title label, its service controls (the four
// log and debugging actions and the one-click button), the easy mode and the connected
// instrument as the main window's model tests see it.
#pragma once

#include <QMap>
#include <QString>

class QObject;

// The instrument as the tools page's checks ask about it; all false and empty while nothing is
// connected (the model text may still name a unit that the connect step left in its boot manager).
struct ToolsInstrument {
    bool connected = false;
    QString modelText; // the device library's model text
    bool pvq = false;
    bool vq = false;
    bool tcpConnection = false; // the last connection went, or goes, over the network
};

class ToolsPageHost {
public:
    virtual ~ToolsPageHost() = default;

    virtual void setTitle(const QString& title) = 0;
    virtual void setServiceControlsEnabled(bool enabled) = 0;
    virtual bool easyMode() const = 0;
    virtual ToolsInstrument instrument() const = 0;
    // The unit versions of a pvq unit ("Platform", "SpectralUnit", "TransmissionUnit",
    // "SensingUnit"; "NC" for a unit that is not connected): a command to the instrument.
    virtual QMap<QString, QString> readUnitFirmwareVersions() const = 0;
    // Emits advancedModeSelected(bool easyMode) and instrumentConnectionEnd(bool connected); may be null.
    virtual QObject* signalSource() = 0;
    // The folder of the program, where the chart generator is installed beside it.
    virtual QString programFolder() const = 0;
    // Closes the main window, which ends the program (after an installer was handed to the desktop).
    virtual void closeMainWindow() {}
};
