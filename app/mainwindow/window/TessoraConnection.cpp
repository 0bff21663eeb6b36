// The main window's side of the instrument connection: connect and disconnect, the footer's
// instrument panel, and the status timer that notices a lost link.
#include "mainwindow/HandheldSync.h"
#include "mainwindow/Tessora.h"
#include "mainwindow/GTCPDiscoverer.h"
#include "foundation/ErrorLine.h"
#include "foundation/Constants.h"

#include "foundation/InstrumentModelWords.h"
#include "foundation/InstrumentUse.h"
#include "foundation/LoadWindow.h"
#include "foundation/LinkLoss.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/VersionTexts.h"
#include "foundation/WorkflowPage.h"
#include "mainwindow/InstrumentClassification.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/WorkflowPages.h"
#include "mainwindow/InstrumentModelTests.h"
#include "tools/ToolFirmwareUpload.h"
#include "tools/ToolsWizard.h"
#include "web/SoapManager.h"
#include "wizard/GBaseWizard.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QEventLoop>
#include <QListWidgetItem>
#include <QPushButton>

#include <optional>

namespace {

// The status check's test of the link: its log line when lost, empty when alive; none while a
// worker or a step uses the instrument.
std::optional<QString> testLink(const InstrumentConnection& connection)
{
    // The probe writes here from inside the poll, so the text means something only once the poll
    // has reported that it ran.
    QString lost;
    // Nothing talks to the link while a worker or a step uses it, over the network as over USB.
    const bool polled = InstrumentUse::poll([&] { lost = probeLink(connection); });
    // Nullopt keeps "not asked" apart from "alive". An empty text returned here would count as a
    // live link, and OnCheckStatusTimerEvent() would then tell the messages held back for a link
    // that was never tested.
    if (!polled)
        return std::nullopt;
    return lost;
}

// The network discovery is offered once per program run.
bool discoveryOffered = false;

// Goes by the checked state of the five workflow buttons. Tools and Settings are not among them,
// so with one of those pages on show the answer is false and the callers apply their other rules.
bool workflowButtonChecked(const MainWindowForm& ui)
{
    for (const QPushButton* b : {ui.buttonChartMeasurement, ui.buttonVeltane, ui.buttonQualify,
                                 ui.buttonSpotMeasurement, ui.buttonImageQuality})
        if (b->isChecked())
            return true;
    return false;
}

} // namespace

// Decides whether a connection may start now and then only opens the connecting load window. A
// refusal is silent. instrumentPowerOff() calls it again, after a discovered address or when the
// user answers Connect.
void Tessora::connectInstrument()
{
    // Connect shows only while no instrument is connected: a wizard past its first page (its link
    // lost while it measured) connects from where it stands, as long as no worker uses the library.
    const bool connected = currentInstrumentConnection && currentInstrumentConnection->connected;
    // With a workflow chosen, its page has a say. A page that allows a connection change passes;
    // any other passes only if it is a GBaseWizard with no step busy and nothing is connected. A
    // chosen workflow without an active page refuses.
    if (workflowButtonChecked(ui)) {
        const WorkflowPage* page = activeWizard();
        // A null page casts to null, so waitsForInstrument is simply false then and needs no test
        // of its own.
        const auto* wizard = dynamic_cast<const GBaseWizard*>(page);
        const bool waitsForInstrument = !connected && wizard && !wizard->stepBusy;
        if (!page || !(page->allowsConnectionChange() || waitsForInstrument))
            return;
    }
    if (!connected && InstrumentUse::busy())
        return;
    showConnectingLoadWindow();
}

// Asks the page on show before it disconnects. If no workflow, Tools or Settings button is
// checked, nothing happens. Callers that must disconnect whatever the page says use
// disconnectInstrumentNow() directly.
void Tessora::disconnectInstrument()
{
    if (workflowButtonChecked(ui)) {
        const WorkflowPage* wizard = activeWizard();
        if (wizard && wizard->allowsConnectionChange())
            disconnectInstrumentNow();
    } else if (ui.buttonTools->isChecked() || ui.buttonSettings->isChecked()) {
        // The opposite of the workflow case above: here a missing page is no objection, while a
        // workflow without an active page blocks the disconnect.
        const WorkflowPage* tool = activeToolPage();
        if (!tool || tool->allowsConnectionChange())
            disconnectInstrumentNow();
    }
}

// The connected half of spectralUnitDetached(). It does not ask the page on show, since the unit
// has already gone.
void Tessora::disconnectInstrument_SpectralUnitDetached()
{
    // Before the box, so that the status timer is stopped and the footer reset while the box waits
    // for its answer.
    disconnectInstrumentNow();
    PromptService::critical(this, tr("Tessora"),
                            tr("The spectral unit has been detached.\nPlease attach the spectral unit to the platform "
                               "and restart job."));
}

// The unconditional disconnect, shared by the user's request, the detached spectral unit and the
// lost link. The order matters: timer, worker, link, connection record, then footer and tabs.
// Without a connection record the steps that need one are skipped, and the library is closed and
// the footer reset all the same.
void Tessora::disconnectInstrumentNow()
{
    // First of all, because the wait below runs an event loop. A timeout in there could enter
    // OnCheckStatusTimerEvent() and, through it, this method a second time.
    statusTimer_.stop();
    writeMeasurementLog(QStringLiteral("Device disconnected"), false);
    InstrumentConnection* connection = currentInstrumentConnection;
    // The device is never closed under a worker: ask it to stop and wait for it, serving its
    // warning boxes meanwhile.
    if (InstrumentUse::busy()) {
        // Only a request: the worker ends by itself when it notices the flag, which therefore has
        // to stay set for the whole wait.
        Zudiruv_Set_s_bCancel(1);
        // The timer looks every 20 ms and leaves the loop on the first tick that finds the
        // instrument free. The wait has no time limit, so a worker that ignores the cancel keeps
        // this call from returning.
        QEventLoop loop;
        QTimer look;
        connect(&look, &QTimer::timeout, &loop, [&loop] {
            if (!InstrumentUse::busy())
                loop.quit();
        });
        look.start(20);
        loop.exec();
        // The flag belongs to the library, not to the worker that has just ended. Left at 1 it
        // could cut short the next operation.
        Zudiruv_Set_s_bCancel(0);
    }
    if (connection && connection->tcpConnection)
        Zudiruv_CloseTcpConnection();
    // Cleared before the signals and the tab updates below, so that whatever reads it from there
    // on finds no connection.
    if (connection)
        connection->connected = false;
    Zudiruv_Close();
    if (connection) {
        connection->properties->clearProperties();
        emit connection->setAccessibleWizards(true);
        // Null instead of the record just emptied: devicePropListChanged() takes null as "no
        // instrument" and then fills the footer with dashes and the hint to press Connect.
        emit connection->devicePropListChanged(nullptr);
        // With all four false, DisplayDeviceDebugWidgets() hides the log actions and the debugging
        // label.
        emit connection->DisplayDeviceDebugWidgets(false, false, false, false);
        connection->vqSpectralUnit = false;
    }
    ui.deviceImage->hide();
    ui.buttonConnect->show();
    ui.buttonOneClick->hide();
    ui.SyncInfoWidget->hide();
    // The window's own signal: false for a connection that has ended, true from
    // InstrumentConnectionEnd() for one that now stands.
    emit instrumentConnectionEnd(false);
    refreshJobListTabs(easyMode_);
    updateUnitTabsClosable();
    updateUnitTabButtons();
}

void Tessora::updateVersionLabels()
{
    ui.labelVersionInfo->setText(applicationVersionString());
    ui.labelKandrelInfo->setText(deviceLibraryVersionString());
    ui.labelKandrelVLTInfo->setText(reportLibraryVersionString());
}

// The first match wins: USB, then a COM port above 0, then the network address. Without USB, a
// comPort of 3 reads "COM3". No connection, or none of the three kinds, leaves the value empty.
void Tessora::updateConnectionTypeLabel()
{
    // Set each time because devicePropListChanged() changes this caption to "IP:" for a TCP
    // connection.
    ui.labelInstrumentIP->setText(tr("Connection Type:"));
    const InstrumentConnection* connection = currentInstrumentConnection;
    if (!connection)
        ui.labelInstrumentIPValue->clear();
    else if (connection->usbConnection)
        ui.labelInstrumentIPValue->setText(tr("USB"));
    else if (connection->comPort > 0)
        ui.labelInstrumentIPValue->setText(tr("COM%1").arg(connection->comPort));
    else if (isTcpConnection())
        ui.labelInstrumentIPValue->setText(connection->properties->networkAddress);
    else
        ui.labelInstrumentIPValue->clear();
}

// Handles the result of a connection attempt, a failed one included: with ok false the one-click
// button and the Nox action are hidden and no command line job is started.
void Tessora::instrumentConnected(bool ok)
{
    // The connection record gets the result first, since its connected flag is read again further
    // down to decide about the timer and the stored settings.
    if (currentInstrumentConnection)
        currentInstrumentConnection->onInstrumentConnected(ok);
    updateVersionLabels();
    // A run whose end is already decided (by the answer to a question of the connection) starts nothing.
    const bool startsRun = ok && commandLineRun_ && !ProgramEnd::decided();
    if (startsRun && commandLine_.targetIdentification) {
        // Starts the identification and returns without waiting for it: the work is done by the
        // job selection thread, whose signals carry the run on.
        identifyTargetWithQrCode();
        return;
    }
    // The one-click identification needs the camera of a pvq unit, its sensing unit attached.
    ui.buttonOneClick->setVisible(
        ok && Zudiruv_GetInstrumentProperty(ZUDIRUV_PROPERTY_CAMERA | ZUDIRUV_PROPERTY_SENSING_UNIT) == 1
        && isPvqInstrument());
    if (startsRun && !commandLine_.jobFile.isEmpty())
        if (WorkflowPage* wizard = activeWizard())
            wizard->runCommandLineJob();
    if (Settings::value(Settings::NoxExplorer).toBool()) {
        // Needs both a successful attempt and the model word in its exact spelling. In any other
        // case the action is disabled as well as hidden, so one left from an earlier unit does not
        // linger.
        const bool nox = ok && ModelWords::hasNox(deviceModelText(), ModelWords::Case::Exact);
        ui.actionSyncNox->setEnabled(nox);
        ui.actionSyncNox->setVisible(nox);
        showToolsMenuWhenItOffersSomething();
    }
    const bool connected = currentInstrumentConnection && currentInstrumentConnection->connected;
    if (connected) {
        // Arms OnCheckStatusTimerEvent() at an interval of 1.5 seconds. disconnectInstrumentNow()
        // stops it, and so does the check itself when it finds no connection.
        statusTimer_.start(1500);
        // Written only for a connected instrument, so a failed attempt leaves the three values of
        // the previous one in place.
        Settings::setValue(Settings::InstrumentSerialNumber, QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2()));
        Settings::setValue(Settings::InstrumentModelName, deviceModelText());
        Settings::setValue(Settings::InstrumentModuleNumber, QString::fromLatin1(Zudiruv_Get_s_pModulNumber()));
    }
    refreshJobListTabs(easyMode_);
}

// The end of connecting, not of the connection: it closes the load window, tells the listeners and
// the active pages with true, and brings the unit tabs up to date.
void Tessora::InstrumentConnectionEnd()
{
    closeLoadWindow();
    getInstrumentConfigurationFile(nullptr, false);
    ui.SyncInfoWidget->setVisible(isNoxInstrument() && !commandLineRun_);
    emit instrumentConnectionEnd(true);
    for (WorkflowPage* page : wizards_)
        if (page->isActive())
            page->instrumentConnectionEnd(true);
    if (isNoxInstrument()) {
        // The synchronisation walks every workflow's job list, so their pages must stand.
        for (const QString& key : workflowPageKeys())
            pageFor(key);
        handheldSync_->unitConnected();
    }
    updateUnitTabsClosable();
    updateUnitTabButtons();
    // Only these two choices switch the library's warnings on. With another value the flag is left
    // as it stands; it is not cleared here.
    const int warnings = Settings::value(Settings::ShowMeasurementConditionWarnings).toInt();
    if (warnings == Settings::Always || warnings == Settings::OnceAfterConnect)
        Zudiruv_Set_s_bMeasurementConditionWarnings(1);
}

// Picture and Connect button take turns: one is shown when the other is hidden. A device number
// without a picture is treated like no device and brings the button back.
void Tessora::setCurrentDevice(int device)
{
    const QString picture = devicePicture(device);
    if (picture.isEmpty()) {
        ui.deviceImage->hide();
        ui.buttonConnect->show();
        return;
    }
    ui.deviceImage->setIcon(QIcon(picture));
    ui.deviceImage->show();
    ui.buttonConnect->hide();
}

// Fills the footer from the properties, or resets it when given null. It comes as a signal of the
// connection and is also called directly by instrumentDisconnected().
void Tessora::devicePropListChanged(InstrumentProperties* properties)
{
    // Emptied for both cases, so that repeated calls do not pile up icons and a disconnect leaves
    // none behind.
    ui.propertiesListWidget->clear();
    ui.propertiesListWidget->setIconSize(QSize(25, 25));
    // The colour-QC client reads it from its own thread: it gets a copy, not the record.
    SoapManager::setConnectedModel(properties ? properties->modelName : QString());
    if (!properties) {
        ui.labelInstrumentFirmwareValue->setText(QStringLiteral("-"));
        ui.labelInstrumentInfo->setText(tr("No instrument connected."));
        ui.labelInstrumentInfoValue->setText(tr("Press 'Connect' to search for instrument !"));
        ui.labelInstrumentIPValue->setText(QStringLiteral("-"));
        ui.labelPropertiesNone->show();
        return;
    }
    ui.labelPropertiesNone->hide();
    for (const auto& entry : properties->entries()) {
        if (!entry->enabled)
            continue;
        // Created with the list as its parent, the item enters the list at once and is owned by
        // it, so there is no separate call to add it. Its text stays empty; the description shows
        // only as a tooltip.
        auto* item = new QListWidgetItem(QIcon(QStringLiteral(":/Devices/Images/Devices/Properties/") + entry->icon),
                                         QString(), ui.propertiesListWidget);
        item->setToolTip(entry->description);
        item->setSizeHint(QSize(25, 25));
    }
    // As wide as its icons (the icon layout wants a pixel beyond the last cell): a list's default
    // width hint (256) made the footer, and with a handheld unit's synchronisation panel the main
    // window, wider than a 1366-pixel screen.
    QListWidget* list = ui.propertiesListWidget;
    // Disabled properties got no item, so count() covers just the icons shown. Four icons on a
    // grid 30 wide with a frame of 1 give 4 * 30 + 2 + 1 = 123 pixels.
    list->setMaximumWidth(list->count() * list->gridSize().width() + 2 * list->frameWidth() + 1);
    // Starts with the model text; a pvq unit adds its two unit versions. Versions 1.2 and 3.4
    // append ", 1.2-3.4", and a unit missing from the map leaves its side of the hyphen empty.
    QString firmware = deviceModelText();
    if (isPvqInstrument()) {
        const QMap<QString, QString> units = readUnitFirmwareVersions();
        firmware += QStringLiteral(", ") + units.value(QStringLiteral("SensingUnit")) + QLatin1Char('-')
                    + units.value(QStringLiteral("TransmissionUnit"));
    }
    ui.labelInstrumentFirmwareValue->setText(firmware);
    const bool spectralUnit = isVqSpectralUnit();
    QString instrument = spectralUnit ? QStringLiteral("Zudiruv QMX vq spectral unit") : properties->displayName;
    // The model words are looked for in the firmware line, which works because that line begins
    // with the model text. Other models show their name without a serial number.
    if (ModelWords::namesZudiruvnox(firmware) || ModelWords::hasS2(firmware, ModelWords::Case::AnyCase)
        || ModelWords::hasS3(firmware) || spectralUnit)
        instrument += QStringLiteral(" SN: ") + QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
    ui.labelInstrumentInfo->setText(instrument);
    ui.labelInstrumentInfoValue->clear();
    if (currentInstrumentConnection && currentInstrumentConnection->tcpConnection) {
        ui.labelInstrumentIP->setText(tr("IP:"));
        ui.labelInstrumentIPValue->setText(properties->networkAddress);
    } else {
        updateConnectionTypeLabel();
    }
}

// Expects LinkLoss::noteLost() to have been called, as both callers do, because the line it writes
// is built from the recorded cause.
void Tessora::endCommandLineRunOnLostLink()
{
    endCommandLineRun(ErrorLine::of(notMeasuredText(commandLine_.jobFile, LinkLoss::lostCause())));
}

// Handles an instrument that was not found, in three stages: a command line run whose unit
// vanished while connecting ends; a network connection gets the discovery dialog once; otherwise a
// warning offers Connect and Settings.
void Tessora::instrumentPowerOff()
{
    closeLoadWindow();
    if (commandLineRun_ && currentInstrumentConnection && currentInstrumentConnection->lostWhileConnecting) {
        // The unit was there and went: the run says so rather than that none was found.
        LinkLoss::noteLost();
        endCommandLineRunOnLostLink();
        return;
    }
    // Null for USB and COM connections and once the discovery has been offered; the code then goes
    // straight on to the warning.
    GTCPDiscoverer* discovery = isTcpConnection() && !discoveryOffered ? tcpDiscoverer() : nullptr;
    if (discovery) {
        // Set before the dialog opens, so a cancelled dialog counts as well, and a second failure
        // after the reconnect below leads to the warning instead of another search.
        discoveryOffered = true;
        // Accepting without a chosen address is treated like a cancel and falls through to the
        // warning.
        if (PromptService::exec(*discovery) == QDialog::Accepted && !discovery->selectedIp.isEmpty()) {
            Settings::setValue(Settings::TcpIpAddress, discovery->selectedIp);
            if (WorkflowPage* settingsPage = activeToolPage(); settingsPage && settingsPage == page(Constants::SettingsWizardKey))
                settingsPage->enterPage(); // shows the stored address
            connectInstrument();
            return;
        }
    }
    QString text;
    if (isTcpConnection())
        text = tr("Unable to find the instrument on network.\nMake sure that the power of instrument is switched on "
                  "and the device is connected to the network.");
    else if (Settings::value(Settings::ComPort).toInt() > 0)
        text = tr("Unable to find the instrument on COM Port.\nMake sure that the power of instrument is switched on "
                  "and the COM cable is connected.");
    else
        text = tr("Unable to find the instrument on USB Port.\nMake sure that the power of instrument is switched on "
                  "and the USB cable is connected.");
    // Retry and Open only lend their button codes; the user reads "Connect" and "Settings". Close
    // is the default and changes nothing.
    PromptService::Message message{PromptService::Kind::Warning, this, tr("Tessora"), text,
                                   QMessageBox::Retry | QMessageBox::Open | QMessageBox::Close, QMessageBox::Close};
    const QMessageBox::StandardButton answer =
        PromptService::ask(message, {{QMessageBox::Retry, tr("Connect")}, {QMessageBox::Open, tr("Settings")}});
    // Queued rather than called, so that this slot, itself started by a signal of the connection,
    // finishes and updates the tabs before a new attempt begins.
    if (answer == QMessageBox::Retry)
        QTimer::singleShot(0, this, &Tessora::connectInstrument);
    else if (answer == QMessageBox::Open)
        settingsSelected();
    updateUnitTabsClosable();
    updateUnitTabButtons();
}

// Two cases by the connected flag. A standing connection is taken down completely; during an
// attempt there is only the load window to close before the user is told.
void Tessora::spectralUnitDetached()
{
    if (currentInstrumentConnection && currentInstrumentConnection->connected) {
        disconnectInstrument_SpectralUnitDetached();
        return;
    }
    closeLoadWindow();
    PromptService::critical(this, tr("Tessora"),
                            tr("The Zudiruv QMX vq Spectral unit is not attached to the Platform.\nPlease attach and "
                               "connect again."));
}

// Resets the footer only and does not close the link; disconnectInstrumentNow() is the one that
// does.
void Tessora::instrumentDisconnected()
{
    // No box over a window that is being closed, but the footer below is reset either way.
    if (!closing_)
        PromptService::warning(this, tr("Tessora"),
                               tr("The device was disconnected.\nPlease connect the device then press OK and Connect "
                                  "button."));
    ui.deviceImage->hide();
    ui.buttonConnect->show();
    devicePropListChanged(nullptr);
    ui.actionSyncNox->setEnabled(false);
    ui.buttonOneClick->hide();
}

void Tessora::instrumentInBootrom()
{
    PromptService::Message message{PromptService::Kind::Question, nullptr, tr("Tessora"),
                                   tr("Your instrument needs a Firmware Update. Would you like to do this now? The "
                                      "process will take approx. 10 minutes."),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    // Yes leaves the page on show and writes over the unit's firmware.
    message.defaultLoses = true;
    const bool update = PromptService::ask(message) == QMessageBox::Yes;
    if (!update && commandLineRun_) {
        // A unit in its boot manager measures nothing: the run would wait on it for ever.
        endCommandLineRun(ErrorLine::of(notMeasuredText(commandLine_.jobFile,
            tr("the instrument runs its boot manager; its firmware must be updated first (Tools, Firmware Update)."))));
        return;
    }
    // If the current page refuses to be left, the update is not started, even though the answer
    // was Yes.
    if (update && leaveCurrentPage(false)) {
        currentJobKind_ = 0;
        showToolsPage();
        // Both a missing page and one of another type give null here; the tools page is then shown
        // without starting the update.
        if (auto* tools = qobject_cast<ToolsWizard*>(page(Constants::ToolsWizardKey)))
            tools->firmwareUpdate();
    }
}

bool Tessora::isToolBusy() const
{
    // An update that has been begun keeps the status poll off the link until it has ended.
    const ToolFirmwareUpload* firmware = ToolFirmwareUpload::current();
    return firmware && firmware->isUploadInProgress();
}

// Asks at once instead of waiting for the next status tick, and leaves the reaction to its caller.
// Without a live connection it answers from the recorded loss. A link in use cannot be tested and
// counts as not lost; no connection record at all also gives false.
bool instrumentFoundLost()
{
    const InstrumentConnection* connection = currentInstrumentConnection;
    if (!connection || !connection->connected)
        return connection && LinkLoss::lastLost().isValid();
    const std::optional<QString> lost = testLink(*connection);
    return lost && !lost->isEmpty();
}

// One tick of the status check. It ends in one of three ways: nothing to test or not testable now,
// a live link whose held messages are told, or a lost link that is disconnected and reported.
void Tessora::OnCheckStatusTimerEvent()
{
    InstrumentConnection* connection = currentInstrumentConnection;
    if (!connection || isToolBusy())
        return;
    // An unconnected instrument that is busy passes this test on purpose: testLink() then gives no
    // answer and the timer keeps running until the worker is done.
    if (!connection->connected && !InstrumentUse::busy()) {
        // A connection attempt that failed has said so itself; what it held back is in the log, and
        // there is no link left to find lost.
        statusTimer_.stop();
        LinkLoss::takeHeld();
        return;
    }
    const std::optional<QString> lost = testLink(*connection);
    // Returns before takeHeld(), so the held messages wait for a tick that can really test the
    // link.
    if (!lost)
        return;
    // Taken for both outcomes. On a live link they are told now; on a lost one they are dropped,
    // and the report of the loss stands in their place.
    const QStringList held = LinkLoss::takeHeld();
    if (lost->isEmpty()) {
        LinkLoss::tellHeldOfLiveLink(held, commandLineRun_);
        return;
    }
    writeMeasurementLog(*lost, false);
    disconnectInstrumentNow();
    // Has to come before the two reports below, since both the run's last line and the warning
    // take their text from LinkLoss.
    LinkLoss::noteLost();
    if (commandLineRun_) {
        // Nobody is there to press Connect: the run ends, its line naming the job and the loss.
        WorkflowPage* page = activeWizard();
        // The active page is asked first: true from instrumentLinkLost() means that it sees to the
        // end of the run itself. Without a page, or on false, the run is ended here.
        if (!page || !page->instrumentLinkLost())
            endCommandLineRunOnLostLink();
        return;
    }
    PromptService::warning(this, tr("Tessora"), LinkLoss::lostMessage());
}

// Wires one connection to this window. Call it once per connection object: these are plain
// connections, so a second call would run each slot twice per signal.
void Tessora::followInstrumentConnection(InstrumentConnection* connection)
{
    // A failed binding is only logged and the remaining ones are still made; the name in the log
    // tells which signal is dead.
    auto bind = [](bool bound, const char* name) {
        if (!bound)
            writeErrorLog(QStringLiteral("InstrumentConnection: cannot bind %1 signal").arg(QLatin1String(name)));
    };
    using C = InstrumentConnection;
    bind(QObject::connect(connection, &C::setCurrentDevice, this, &Tessora::setCurrentDevice), "setCurrentDevice");
    bind(QObject::connect(connection, &C::devicePropListChanged, this, &Tessora::devicePropListChanged),
         "devicePropListChanged");
    // The slot differs from the window's own signal only in its capital I. It emits that signal
    // itself, with true.
    bind(QObject::connect(connection, &C::instrumentConnectionEnd, this, &Tessora::InstrumentConnectionEnd),
         "instrumentConnectionEnd");
    bind(QObject::connect(connection, &C::instrumentPoweredOff, this, &Tessora::instrumentPowerOff),
         "instrumentPoweredOff");
    bind(QObject::connect(connection, &C::downloadConfiguration, this, &Tessora::downloadConfiguration),
         "downloadConfiguration(QString)");
    bind(QObject::connect(connection, &C::instrumentDisconnected, this, &Tessora::instrumentDisconnected),
         "instrumentDisconnected");
    bind(QObject::connect(connection, &C::spectralUnitDetached, this, &Tessora::spectralUnitDetached),
         "spectralUnitDetached");
    bind(QObject::connect(connection, &C::instrumentInBootManager, this, &Tessora::instrumentInBootrom),
         "instrumentInBootManager");
    bind(QObject::connect(connection, &C::setAccessibleWizards, this, &Tessora::setAccessibleWizards),
         "setAccessibleWizards");
    bind(QObject::connect(connection, &C::DisplayDeviceDebugWidgets, this, &Tessora::DisplayDeviceDebugWidgets),
         "DisplayDeviceDebugWidgets");
}
