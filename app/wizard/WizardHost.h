// What the wizards need of the main window. The main window implements this interface; a wizard
// whose main window does not has no page stack and no navigation. Its signal source emits
// advancedModeSelected(bool easyMode) and instrumentConnectionEnd(bool connected).
#pragma once

#include <QList>
#include <QString>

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
    bool vq = false;                      // the model holds "-vq"
    bool connectionExists = false;        // an instrument connection object exists
    bool connected = false;
    // Lower case: the model name while connected, else the instrument type name the connection
    // keeps; empty without a connection object.
    QString modelText;
};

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
    // "actionEnable_device_debugging", "actionDownload_logfiles", "actionDisable_Device_Debugging",
    // "actionDelete_Logfiles".
    virtual QList<QAction*> deviceDebuggingActions() const = 0;

    virtual bool easyMode() const = 0;
    virtual bool commandLineRun() const = 0;
    virtual WizardInstrument connectedInstrument() const = 0;

    virtual void setWizardButtonsEnabled(bool on) = 0;
    virtual void toolsSelected() = 0;
    virtual void spectralUnitDetached() = 0;
    // Ends the program with the code; a command-line run ends here when it returns to its start.
    virtual void endProgram(int exitCode) = 0;
    virtual QObject* signalSource() = 0;
    // The main window widget the wizards are given; a host registered as "WizardHost" serves the
    // wizards of this window.
    virtual QWidget* hostWidget() const = 0;
};
