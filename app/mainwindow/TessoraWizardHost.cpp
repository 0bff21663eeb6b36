/*
 * Adapts the main window to the interface the workflow wizards use. The adapter keeps nothing but
 * the window pointer: a call reads a widget of the form, asks the instrument tests or forwards to
 * a method of the window. Its widget getters are useful only after the form has been set up,
 * because they return the form's own pointers.
 */
#include "mainwindow/TessoraWizardHost.h"

#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"

#include "wizard/WizardHost.h"

#include "foundation/ObjectRegistry.h"

#include <QCoreApplication>

namespace {

// The QObject base lets the window own the host. It is deleted among the window's children, when
// the window's own members are already gone, so its destructor must not use w.
class TessoraWizardHost : public QObject, public WizardHost {
public:
    explicit TessoraWizardHost(Tessora* window)
        : QObject(window)
        , w(window)
    {
    }
    ~TessoraWizardHost() override
    {
        // No one finds the host of a window that is gone.
        if (registeredObject<WizardHost>(QStringLiteral("WizardHost")) == this)
            objectRegistry().registerObject<WizardHost>(QStringLiteral("WizardHost"), nullptr);
    }

    QAbstractButton* nextButton() const override { return w->ui.buttonNext; }
    QAbstractButton* previousButton() const override { return w->ui.buttonPrevious; }
    QAbstractButton* homeButton() const override { return w->ui.buttonHome; }
    // The wizards' QR code button is the form's one-click button.
    QAbstractButton* qrCodeButton() const override { return w->ui.buttonOneClick; }
    QListWidget* stepIconList() const override { return w->ui.listWidgetStepIcons; }
    QLabel* wizardNameLabel() const override { return w->ui.labelWizardName; }
    QStackedWidget* pageStack() const override { return w->ui.stackedWidget; }
    QList<QAction*> deviceDebuggingActions() const override
    {
        return {w->ui.actionEnable_device_debugging, w->ui.actionDownload_logfiles, w->ui.actionDisable_Device_Debugging,
                w->ui.actionDelete_Logfiles};
    }
    bool easyMode() const override { return w->easyMode(); }
    bool commandLineRun() const override { return w->commandLineRun(); }
    // Builds a fresh snapshot on each call, so a result kept by the caller does not follow later
    // changes. The model name stays at its default unless the instrument is connected and its
    // properties are there.
    WizardInstrument connectedInstrument() const override
    {
        WizardInstrument instrument;
        instrument.nox = isNoxInstrument();
        instrument.qmx = isQmxInstrument();
        instrument.pivra = isPivraInstrument();
        instrument.newReferenceWhiteSwitch = hasNewReferenceWhiteSwitch();
        instrument.pvqOrQmxVqType = isPvqInstrument();
        const InstrumentConnection* connection = currentInstrumentConnection;
        instrument.connectionExists = connection != nullptr;
        instrument.connected = connection && connection->connected;
        if (instrument.connected && connection->properties)
            instrument.modelName = connection->properties->modelName;
        instrument.pvq = isPvqInstrument();
        instrument.vq = isVqInstrument();
        instrument.vqNonQmx = isVqNonQmxInstrument();
        instrument.vqSpectralUnit = isVqSpectralUnit();
        return instrument;
    }
    // The leading :: picks the free function; without it the method would call itself.
    bool checkGvCommand() const override { return ::checkGvCommand(); }
    QMap<QString, QString> readUnitFirmwareVersions() const override { return ::readUnitFirmwareVersions(); }
    void setWizardButtonsEnabled(bool on) override { w->setWizardButtonsEnabled(on); }
    void toolsSelected() override { w->toolsSelected(); }
    void spectralUnitDetached() override { w->disconnectInstrument_SpectralUnitDetached(); }
    // Asks the running event loop to return with this code; the caller itself goes on.
    void endProgram(int exitCode) override { QCoreApplication::exit(exitCode); }
    QObject* signalSource() override { return w; }
    QWidget* hostWidget() const override { return w; }

private:
    Tessora* w;
};

} // namespace

void registerWizardHost(Tessora* mainWindow)
{
    // Registered under the interface type, the same type the destructor looks up.
    objectRegistry().registerObject<WizardHost>(QStringLiteral("WizardHost"), new TessoraWizardHost(mainWindow));
}
