// What the wizards need of the main window. The main window implements this interface; a wizard
// whose main window does not has no page stack and no navigation. Its signal source emits
// advancedModeSelected(bool easyMode) and instrumentConnectionEnd(bool connected).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>

class QAbstractButton;
class QAction;
class QLabel;
class QListWidget;
class QObject;
class QStackedWidget;
class QWidget;

// The model families of the connected instrument, as the main window's model tests answer them;
// all false when none is connected.
struct WizardInstrument {
    bool nox = false;                     // a handheld unit
    bool qmx = false;
    bool pivra = false;
    bool newReferenceWhiteSwitch = false; // a QMX unit with the new reference-white switch
    bool pvqOrQmxVqType = false;          // a pvq unit, or the chosen type is QMX vq

    // What the pages ask besides the families.
    bool connectionExists = false; // the program has a connection object, connected or not
    bool connected = false;
    // The link to it: a network link, else USB or the serial port comPort.
    bool tcpConnection = false;
    bool usbConnection = true;
    int comPort = 0;
    QString modelName; // of the connected instrument
    QString typeName;  // the instrument type chosen last, which counts while nothing is connected
    bool pvq = false;
    bool vq = false;
    bool vqNonQmx = false;
    bool vqSpectralUnit = false;
    bool noxQuillor = false;
    bool typeQmx = false;
    bool typeQmxVq = false;
    bool typeNox = false;
    bool typeNoxQuillor = false;
    bool typePivraS2 = false;
    bool notQmxS2BasicOrVq = true; // offers the manual aperture
    // Whether the instrument offers each property kind: 0 reflective, 1 transmissive, 2, 3 and 4
    // the 2, 6 and 8 mm apertures (false for a missing or unavailable entry; all true for a model
    // whose properties are not listed).
    std::array<bool, 5> offers{};
    // Width in mm of the widest chart the transmission reference area allows; 0 for no limit.
    double transmissionReferenceWidth = 0.0;
    // "Calibration_Frequency" of the high-speed calibration.
    int highSpeedCalibrationFrequency = 1000;
};

// Whether a pvq unit's firmware offers the camera's positioning options (target recognition and
// autopositioning without lines).
enum class PositioningFirmware { NoPvqUnit, SensingUnitDetached, Outdated, Ready };

class WizardHost {
public:
    virtual ~WizardHost() = default;

    virtual QAbstractButton* nextButton() const = 0;
    virtual QAbstractButton* previousButton() const = 0;
    virtual QAbstractButton* homeButton() const = 0;
    virtual QAbstractButton* qrCodeButton() const = 0; // may be null
    virtual QListWidget* stepIconList() const = 0;
    virtual QLabel* wizardNameLabel() const = 0;
    virtual QStackedWidget* pageStack() const = 0;
    // The area the pages are shown in, and the header's service button of the qualify workflow;
    // null where the window has none.
    virtual QWidget* stepArea() const { return nullptr; }
    virtual QAbstractButton* serviceButton() const { return nullptr; }
    // "actionEnable_device_debugging", "actionDownload_logfiles", "actionDisable_Device_Debugging",
    // "actionDelete_Logfiles".
    virtual QList<QAction*> deviceDebuggingActions() const = 0;

    virtual bool easyMode() const = 0;
    virtual bool commandLineRun() const = 0;
    // The main window's debug mode: the wizards keep their native measurement files.
    virtual bool debugMode() const { return false; }
    // The colour-QC service client the main window owns (a SoapManager living in its own thread),
    // and the text of its cloud status label ("Connected" when the account is usable).
    virtual QObject* colourQcClient() const { return nullptr; }
    virtual QString cloudStatusText() const { return {}; }
    virtual WizardInstrument connectedInstrument() const = 0;
    // Asks a connected pvq unit for its unit versions (a command to the instrument).
    virtual PositioningFirmware positioningFirmware() const { return PositioningFirmware::NoPvqUnit; }
    // Commands to the instrument, run in the caller's thread: a pvq unit's spectral unit answers;
    // the unit versions of a pvq unit ("Platform", "SpectralUnit", "TransmissionUnit",
    // "SensingUnit"; "NC" for a unit that is not connected).
    virtual bool checkGvCommand() const { return true; }
    // Whether the link to the instrument was found lost since it connected, or is found lost now
    // (the status check's test of the link, made only while no worker uses the instrument).
    virtual bool instrumentLost() const { return false; }
    virtual QMap<QString, QString> readUnitFirmwareVersions() const { return {}; }

    virtual void setWizardButtonsEnabled(bool on) = 0;
    virtual void toolsSelected() = 0;
    virtual void spectralUnitDetached() = 0;
    // Ends the program with the code and, when not empty, that line on the standard output; a
    // command-line run ends here when it returns to its start or cannot go on.
    virtual void endProgram(int exitCode, const QByteArray& outputLine = {}) = 0;
    // The run's outcome is known before its end comes (a command-line run whose measurement is
    // stored still returns to its start): a signal from now on ends the program with this code.
    virtual void settleProgramEnd(int /*exitCode*/) {}
    virtual QObject* signalSource() = 0;
    // The main window widget the wizards are given; a host registered as "WizardHost" serves the
    // wizards of this window.
    virtual QWidget* hostWidget() const = 0;
};
