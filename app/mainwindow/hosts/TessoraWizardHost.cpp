/*
 * Gives the workflow wizards access to the main window through the WizardHost interface, so that
 * they need not know Tessora itself. The host keeps no state beyond the window pointer: a call is
 * passed on to the window, its form or a free function, and answers with what holds at that
 * moment. registerWizardHost puts the host into the object registry, and its destructor takes it
 * out again. describeInstrumentForWizards gathers the separate instrument tests and the
 * connection's fields into one value.
 */
#include "mainwindow/TessoraWizardHost.h"

#include "web/SoapManager.h"

#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"

#include "wizard/WizardHost.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/ProgramEnd.h"

namespace {

class TessoraWizardHost : public QObject, public WizardHost {
public:
    explicit TessoraWizardHost(Tessora* window)
        : QObject(window)
        , w(window)
    {
    }
    // Runs while the window deletes its children, when Tessora's own destructor has already
    // finished, so w must not be used here. The entry is cleared only while it still names this
    // host; a host registered later stays.
    ~TessoraWizardHost() override
    {
        // No one finds the host of a window that is gone.
        if (registeredObject<WizardHost>(QStringLiteral("WizardHost")) == this)
            objectRegistry().registerObject<WizardHost>(QStringLiteral("WizardHost"), nullptr);
    }

    QAbstractButton* nextButton() const override { return w->ui.buttonNext; }
    QAbstractButton* previousButton() const override { return w->ui.buttonPrevious; }
    QAbstractButton* homeButton() const override { return w->ui.buttonHome; }
    QAbstractButton* qrCodeButton() const override { return w->ui.buttonOneClick; }
    QListWidget* stepIconList() const override { return w->ui.listWidgetStepIcons; }
    QLabel* wizardNameLabel() const override { return w->ui.labelWizardName; }
    QStackedWidget* pageStack() const override { return w->ui.stackedWidget; }
    QWidget* stepArea() const override { return w->ui.stepArea; }
    QAbstractButton* serviceButton() const override { return w->ui.buttonHLG; }
    // The window's constructor hides these four actions, so they stay out of sight until someone
    // shows them.
    QList<QAction*> deviceDebuggingActions() const override
    {
        return {w->ui.actionEnable_device_debugging, w->ui.actionDownload_logfiles, w->ui.actionDisable_Device_Debugging,
                w->ui.actionDelete_Logfiles};
    }
    bool easyMode() const override { return w->easyMode(); }
    bool debugMode() const override { return w->debugMode(); }
    bool commandLineRun() const override { return w->commandLineRun(); }
    QObject* colourQcClient() const override { return w->cloudClient(); }
    QString cloudStatusText() const override { return w->ui.lblCloudStatus->text(); }
    WizardInstrument connectedInstrument() const override { return describeInstrumentForWizards(); }
    // The leading :: reaches the free function; without it the member would call itself. The same
    // holds for checkGvCommand and readUnitFirmwareVersions below.
    PositioningFirmware positioningFirmware() const override { return ::positioningFirmware(); }
    bool checkGvCommand() const override { return ::checkGvCommand(); }
    bool instrumentLost() const override { return instrumentFoundLost(); }
    QMap<QString, QString> readUnitFirmwareVersions() const override { return ::readUnitFirmwareVersions(); }
    void setWizardButtonsEnabled(bool on) override { w->setWizardButtonsEnabled(on); }
    void toolsSelected() override { w->toolsSelected(); }
    void spectralUnitDetached() override { w->disconnectInstrument_SpectralUnitDetached(); }
    void endProgram(int exitCode, const QByteArray& outputLine) override { ProgramEnd::end(exitCode, outputLine); }
    void settleProgramEnd(int exitCode) override { ProgramEnd::settle(exitCode); }
    QObject* signalSource() override { return w; }
    QWidget* hostWidget() const override { return w; }

private:
    Tessora* w;
};

} // namespace

// The result is a snapshot: later changes of the connection do not reach a value already returned,
// so ask again after a connect or a loss.
WizardInstrument describeInstrumentForWizards()
{
    WizardInstrument instrument;
    instrument.nox = isNoxInstrument();
    instrument.qmx = isQmxInstrument();
    instrument.pivra = isPivraInstrument();
    instrument.newReferenceWhiteSwitch = hasNewReferenceWhiteSwitch();
    instrument.pvqOrQmxVqType = isPvqInstrument() || isTypeQmxVq();
    const InstrumentConnection* connection = currentInstrumentConnection;
    instrument.connectionExists = connection != nullptr;
    // This is false for a missing connection too, so the later tests of instrument.connected may
    // go on to use the pointer without a null test of their own.
    instrument.connected = connection && connection->connected;
    if (connection) {
        // The model name needs a live connection that has its properties; the type name and the
        // link fields below are copied even while disconnected.
        if (instrument.connected && connection->properties)
            instrument.modelName = connection->properties->modelName;
        instrument.typeName = connection->instrumentTypeName;
        instrument.tcpConnection = connection->tcpConnection;
        instrument.usbConnection = connection->usbConnection;
        instrument.comPort = connection->comPort;
    }
    instrument.pvq = isPvqInstrument();
    instrument.vq = isVqInstrument();
    instrument.vqNonQmx = isVqNonQmxInstrument();
    instrument.vqSpectralUnit = isVqSpectralUnit();
    instrument.noxQuillor = isNoxQuillorInstrument();
    instrument.typeQmx = isTypeQmx();
    instrument.typeQmxVq = isTypeQmxVq();
    instrument.typeNox = isTypeNox();
    instrument.typeNoxQuillor = isTypeNoxQuillor();
    instrument.typePivraS2 = isTypePivraS2();
    instrument.notQmxS2BasicOrVq = isNotQmxS2BasicOrVq();
    if (instrument.connected && connection->properties) {
        // The property list describes some models only (none for the T tables); a model it does not
        // describe is not held to it, or nothing could be measured with it.
        const bool described = !connection->properties->entries().isEmpty();
        // The index into offers is also the property kind asked for. With entries for kinds 0 and
        // 2, of which 2 is disabled, offers[0] becomes true, offers[1] false because nothing is
        // found, and offers[2] false; with no entries they all become true. While disconnected the
        // loop is skipped and offers keeps its initial values.
        for (int kind = 0; kind < int(instrument.offers.size()); ++kind) {
            const InstrumentProperty* property = connection->properties->findProperty(kind);
            instrument.offers[std::size_t(kind)] = !described || (property && property->enabled);
        }
    }
    instrument.transmissionReferenceWidth = transmissionReferenceWidth();
    instrument.highSpeedCalibrationFrequency = highSpeedCalibrationFrequency();
    return instrument;
}

void registerWizardHost(Tessora* mainWindow)
{
    // The type is spelled out as WizardHost because the destructor looks the entry up by that type
    // and name.
    objectRegistry().registerObject<WizardHost>(QStringLiteral("WizardHost"), new TessoraWizardHost(mainWindow));
}
