/*
 * Builds the settings page and moves values between its controls and the stored settings.
 * showStartPage() prepares it for display: it starts the profiler search, fills the controls and
 * takes over a connection from the command line. saveSettings() writes the controls back and asks
 * for a restart where one is needed, while undoSettings() fills them again from the store. Two
 * pieces of state tie this together: the enabled OK button stands for unsaved edits, which
 * mayLeave() relies on, and savedPortIndex is the port to return to when edits are dropped.
 */
#include "tools/SettingsWizard.h"

#include "ui_SettingsWizard.h"

#include "foundation/CloudPassword.h"
#include "foundation/Language.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "tools/ProfilerSearch.h"
#include "tools/SettingsPageHost.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

// The port list runs TCP/IP, USB, COM1 to COM19, so the network entry is at 0 and the others stand
// one above their stored number: USB is stored as 0 at index 1, COM1 as 1 at index 2.
// loadSettings() and storePortChoice() both depend on this order.
constexpr int TcpIpIndex = 0;

// An unknown code gives an empty name, which callers have to expect.
QString languageNameForCode(const QString& code)
{
    for (const auto& [languageCode, name] : availableLanguages())
        if (languageCode == code)
            return name;
    return QString();
}

// The display name of the stored language; with none stored, of the language the program runs in
// (its default locale's, else English), so that an untouched combo does not count as a change.
QString storedLanguageName()
{
    const QString stored = Settings::value(Settings::Language).toString();
    if (!stored.isEmpty())
        return languageNameForCode(stored);
    // A locale name has the form de_DE; the part before the underscore, here de, is the language
    // code.
    const QString running = languageNameForCode(QLocale().name().section(QLatin1Char('_'), 0, 0));
    return running.isEmpty() ? languageNameForCode(QStringLiteral("en")) : running;
}

} // namespace

SettingsWizard::SettingsWizard(std::unique_ptr<SettingsPageHost> pageHost, QWidget* parent)
    : WorkflowPage(tr("Settings"), parent)
    , ui(std::make_unique<Ui::UI_Settings>())
    , host(std::move(pageHost))
{
    setObjectName(QStringLiteral("settingsPage"));
    init();
}

SettingsWizard::~SettingsWizard()
{
    // Drops a port choice that was not saved. This has to happen in the destructor's body, while
    // the form and the slots connected to it still exist.
    selectSavedPort();
}

void SettingsWizard::init()
{
    pageWidget = new QWidget(this);
    ui->setupUi(pageWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageWidget);

    // Read-only stops typing, not setText(), which still fills these fields and still emits
    // textChanged.
    for (QLineEdit* path : {ui->txtDataDirectory, ui->txtRGBProfiler, ui->txtCMYKProfiler})
        path->setReadOnly(true);
    for (QComboBox* combo : {ui->cmbPort, ui->cmbConnType, ui->cmbCloudName, ui->cmbLanguage})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->cbDataDirMoveContent->hide();
    ui->cbDisableFileGeneration->hide();
    ui->btnDiscovery->show();
    ui->labelPendingChanges->hide();
    clean();

    // The order of these entries fixes the stored port numbers, so a new entry may only go at the
    // end.
    ui->cmbPort->addItems({tr("TCP/IP"), tr("USB")});
    for (int port = 1; port <= 19; ++port)
        ui->cmbPort->addItem(QStringLiteral("COM%1").arg(port));
    {
        const QSignalBlocker blockType(ui->cmbConnType);
        ui->cmbConnType->addItems({tr("Direct USB"), tr("Legacy Serial (Recommended)")});
    }
    ui->cmbConnType->setEnabled(false);
    ui->labelConnType->hide();
    {
        const QSignalBlocker blockLanguage(ui->cmbLanguage);
        const QSignalBlocker blockCloud(ui->cmbCloudName);
        for (const auto& language : availableLanguages())
            ui->cmbLanguage->addItem(language.second);
        ui->cmbCloudName->addItem(QStringLiteral("ChromaChecker"));
    }

    cloudSettingsDirty = false;
    // Comes after the combos have their entries, since an index or a text can only be selected
    // once it is there, and before the connections below, so that the first fill reaches none of
    // these slots.
    loadSettings();
    savedPortIndex = ui->cmbPort->currentIndex();

    connect(ui->btnDataDirectory, &QAbstractButton::clicked, this, &SettingsWizard::browseDataDirectory);
    connect(ui->cbDataDirMoveContent, &QAbstractButton::toggled, this, &SettingsWizard::cbDataDirMoveContentChecked);
    connect(ui->btnRGBProfiler, &QAbstractButton::clicked, this, &SettingsWizard::browseRGBProfilers);
    connect(ui->btnCMYKProfiler, &QAbstractButton::clicked, this, &SettingsWizard::browseCMYKProfiles);
    connect(ui->btnUndo, &QAbstractButton::clicked, this, &SettingsWizard::undoSettings);
    connect(ui->btnOK, &QAbstractButton::clicked, this, &SettingsWizard::saveSettings);
    connect(ui->btnSetDefaultPort, &QAbstractButton::clicked, this, &SettingsWizard::SetDefaultPort);
    connect(ui->cmbPort, &QComboBox::currentTextChanged, this, &SettingsWizard::cmbPortIndexChanged);
    connect(ui->cmbConnType, &QComboBox::currentTextChanged, this, &SettingsWizard::cmbConnTypeIndexChanged);
    connect(ui->cbDisableFileGeneration, &QAbstractButton::toggled, this, &SettingsWizard::cbDisableFileGenChecked);
    connect(ui->cbTransmisionContrastAdaption, &QAbstractButton::toggled, this,
        &SettingsWizard::cbTransmissionContrastAdaptChecked);
    connect(ui->cbConnectDeviceOnStartup, &QAbstractButton::toggled, this, &SettingsWizard::cbConnectOnStartupChecked);
    connect(ui->cbUseCloudConnection, &QAbstractButton::toggled, this, &SettingsWizard::useCloudConnection);
    connect(ui->editTCPAddress, &QLineEdit::textChanged, this, &SettingsWizard::ipChanged);
    connect(ui->txtRGBProfiler, &QLineEdit::textChanged, this, &SettingsWizard::rgbDirChanged);
    connect(ui->txtCMYKProfiler, &QLineEdit::textChanged, this, &SettingsWizard::cmykDirChanged);
    connect(ui->editTCPPort, &QSpinBox::valueChanged, this, &SettingsWizard::PortChanged);
    connect(ui->btnDiscovery, &QAbstractButton::clicked, this, &SettingsWizard::ShowTCPDiscoverer);
    connect(ui->cmbLanguage, &QComboBox::currentTextChanged, this, &SettingsWizard::cmbLanguageChanged);
    connect(ui->cbAutoGenerateVLTReport, &QAbstractButton::toggled, this, &SettingsWizard::AutoGenerateVLTReportToggled);
    connect(ui->testCloudConnectionAccount, &QAbstractButton::clicked, this, [this] { connectCloudAccount(); });
    connect(ui->editCloudConnectionAccount, &QLineEdit::textChanged, this, &SettingsWizard::cloudSettingsChanged);
    connect(ui->editCloudConnectionPassword, &QLineEdit::textChanged, this, &SettingsWizard::cloudSettingsChanged);
    connect(ui->cmbCloudName, &QComboBox::currentTextChanged, this, &SettingsWizard::cloudSettingsChanged);

    ui->cbAutoGenerateVLTReport->setChecked(Settings::value(Settings::AutoReportGeneration).toBool());

    // The page owns the search, so deleting the page also stops a search that still runs. It is
    // only started in showStartPage(), when this connection already exists.
    profilerSearch = new ProfilerSearch(this);
    connect(profilerSearch, &ProfilerSearch::stored, this, &SettingsWizard::showFoundProfiler);
}

// Only ever switches the buttons on. A value of false does not take back an earlier change;
// clean() alone does that.
void SettingsWizard::markChanged(bool changed)
{
    if (!changed)
        return;
    ui->btnUndo->setEnabled(true);
    ui->btnOK->setEnabled(true);
}

void SettingsWizard::clean()
{
    // With OK disabled, mayLeave() lets the user go without a question, so this may only run when
    // the controls and the store agree.
    ui->btnUndo->setEnabled(false);
    ui->btnOK->setEnabled(false);
}

void SettingsWizard::loadSettings()
{
    // Filling a control is not an edit: with its signals on, the address field would store the
    // port field's old value, and the cloud fields would count as changed.
    std::vector<QSignalBlocker> blockers;
    // One blocker for each child widget. They live in the vector and let the signals through again
    // when the method returns.
    for (QWidget* control : findChildren<QWidget*>())
        blockers.emplace_back(control);
    ui->txtDataDirectory->setText(Settings::value(Settings::AppDataPath).toString());
    ui->cbDataDirMoveContent->setChecked(Settings::value(Settings::AppDataMoveContent).toBool());
    ui->txtRGBProfiler->setText(Settings::value(Settings::RgbProfilerProgram).toString());
    ui->txtCMYKProfiler->setText(Settings::value(Settings::CmykProfilerProgram).toString());
    ui->cbTransmisionContrastAdaption->setChecked(Settings::value(Settings::UseTransmissionContrastAdaptation).toBool());
    ui->cbDisableFileGeneration->setChecked(Settings::value(Settings::DisableBinaryFileGeneration).toBool());
    ui->cbConnectDeviceOnStartup->setChecked(Settings::value(Settings::ConnectOnStartup).toBool());
    ui->cbUseCloudConnection->setChecked(Settings::value(Settings::UseCloudConnection).toBool());
    ui->cbAutoGenerateVLTReport->setChecked(Settings::value(Settings::AutoReportGeneration).toBool());
    ui->cmbConnType->setCurrentIndex(Settings::value(Settings::ConnType).toInt());
    // A stored code that is no longer on offer has no name; the combo then keeps the entry it
    // shows.
    if (const QString name = storedLanguageName(); !name.isEmpty())
        ui->cmbLanguage->setCurrentText(name);
    ui->editTCPAddress->setText(Settings::value(Settings::TcpIpAddress).toString());
    ui->editTCPPort->setValue(Settings::value(Settings::TcpIpPort).toInt());
    ui->editCloudConnectionAccount->setText(Settings::value(Settings::SoapAccount).toString());
    // The password lives in the desktop keyring; the settings file never holds it.
    keyringPassword = CloudPassword::read();
    // The keyring's text is remembered as well, so that storeCloudPassword() can tell whether the
    // field was edited.
    ui->editCloudConnectionPassword->setText(keyringPassword);
    // The check box's signal is blocked here, so its slot has to be called by hand to bring the
    // cloud controls in line.
    useCloudConnection(ui->cbUseCloudConnection->isChecked());

    // The network flag decides first, and the stored port number counts only without it. A stored
    // 3 selects index 4, which is COM3.
    if (Settings::value(Settings::TcpIpEnable).toBool())
        ui->cmbPort->setCurrentIndex(TcpIpIndex);
    else
        ui->cmbPort->setCurrentIndex(Settings::value(Settings::ComPort).toInt() + 1);
    // Called directly because the blocked combo does not report its new index.
    showPortDetails(ui->cmbPort->currentIndex());
}

void SettingsWizard::showPortDetails(int index)
{
    ui->widgetTCPDetails->setVisible(index == TcpIpIndex);
    // The cable's connection type means nothing to a unit on the network: "Direct USB" shown
    // beside a TCP/IP connection would misstate how the program talks to it.
    ui->groupBox_5->setVisible(index != TcpIpIndex);
}

// Only the chosen kind of connection is written, so the other one's values survive: going from
// TCP/IP to COM3 keeps the address and port for a later return. The index minus 1 undoes the plus
// 1 of loadSettings(), so index 4 is stored as 3.
void SettingsWizard::storePortChoice(int index)
{
    if (index == TcpIpIndex) {
        Settings::setValue(Settings::TcpIpEnable, true);
        Settings::setValue(Settings::TcpIpAddress, ui->editTCPAddress->text());
        Settings::setValue(Settings::TcpIpPort, ui->editTCPPort->value());
    } else {
        Settings::setValue(Settings::TcpIpEnable, false);
        Settings::setValue(Settings::ComPort, index - 1);
    }
}

// The combo's signals are on here, so a real change runs cmbPortIndexChanged() just as a choice by
// the user would.
void SettingsWizard::selectSavedPort()
{
    if (ui->cmbPort->currentIndex() != savedPortIndex)
        ui->cmbPort->setCurrentIndex(savedPortIndex);
}

// True means that nothing is left to store, either because the field still holds the known
// password or because the keyring took the new one. An untouched password therefore never needs a
// keyring to be running, while emptying the field counts as an edit and is passed on.
bool SettingsWizard::storeCloudPassword()
{
    const QString typed = ui->editCloudConnectionPassword->text();
    if (typed == keyringPassword)
        return true;
    QString reason;
    if (!CloudPassword::store(typed, 5000, &reason)) {
        // Nothing is written elsewhere: the field keeps the typed password and OK stays enabled,
        // so the user can try again once a keyring is running.
        PromptService::warning(this, tr("Settings"),
            tr("The cloud password could not be stored in the desktop keyring: %1\n"
               "The other settings have been saved; the password has not been stored.")
                .arg(reason.isEmpty() ? tr("no keyring is available.") : reason));
        return false;
    }
    keyringPassword = typed;
    return true;
}

void SettingsWizard::saveSettings()
{
    // Compared before the new type is written further down; after that the two would be equal and
    // the signal would never go out. A receiver called directly still reads the old type from the
    // settings.
    if (Settings::value(Settings::ConnType).toInt() != ui->cmbConnType->currentIndex())
        emit ConnectionTypeHasChanged();
    Settings::setValue(Settings::AppDataMoveContent, ui->cbDataDirMoveContent->isChecked());
    Settings::setValue(Settings::RgbProfilerProgram, ui->txtRGBProfiler->text());
    Settings::setValue(Settings::CmykProfilerProgram, ui->txtCMYKProfiler->text());
    Settings::setValue(Settings::UseTransmissionContrastAdaptation, ui->cbTransmisionContrastAdaption->isChecked());
    Settings::setValue(Settings::DisableBinaryFileGeneration, ui->cbDisableFileGeneration->isChecked());
    Settings::setValue(Settings::ConnectOnStartup, ui->cbConnectDeviceOnStartup->isChecked());
    Settings::setValue(Settings::UseCloudConnection, ui->cbUseCloudConnection->isChecked());
    Settings::setValue(Settings::AutoReportGeneration, ui->cbAutoGenerateVLTReport->isChecked());
    Settings::setValue(Settings::ConnType, ui->cmbConnType->currentIndex());
    Settings::setValue(Settings::SoapAccount, ui->editCloudConnectionAccount->text());
    // A failure here does not stop the save: the port and the other values are still written, and
    // only the final clean() depends on the result.
    const bool passwordStored = storeCloudPassword();

    storePortChoice(ui->cmbPort->currentIndex());
    // The port now in the store becomes the one that Undo, leaving the page and the destructor go
    // back to.
    savedPortIndex = ui->cmbPort->currentIndex();
    if (passwordStored)
        clean();
    if (host)
        host->updateConnectionTypeLabel();

    bool restartNeeded = false;
    // The new folder is stored under a key of its own and AppDataPath is left alone here. As long
    // as it keeps the old folder, a further save finds the same difference and asks for the
    // restart again.
    if (ui->txtDataDirectory->text() != Settings::value(Settings::AppDataPath).toString()) {
        Settings::setValue(Settings::AppDataPathChange, ui->txtDataDirectory->text());
        restartNeeded = true;
    }
    // Has to be tested before the new code is written, since the test reads the stored language.
    if (isLanguageChanged()) {
        QString code;
        for (const auto& [languageCode, name] : availableLanguages())
            if (name == ui->cmbLanguage->currentText())
                code = languageCode;
        Settings::setValue(Settings::Language, code);
        restartNeeded = true;
    }
    // One question covers both changes. After Cancel, or without a host to close the program, the
    // label keeps reminding the user that something waits for a restart.
    if (restartNeeded) {
        const auto answer = PromptService::ask({PromptService::Kind::Warning, this, tr("Settings"),
            tr("Settings have been changed. Please restart the application for these changes to take effect. "
               "Click OK to close the application."),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok});
        if (answer == QMessageBox::Ok && host)
            host->closeProgram();
        else
            ui->labelPendingChanges->show();
    }
    // Signs in again only when the cloud fields were edited and the connection is in use;
    // otherwise the account is stored without contacting the service.
    if (cloudSettingsDirty && ui->cbUseCloudConnection->isChecked())
        connectCloudAccount(false);
}

// The port goes back first, with its signals on, and the fields follow with theirs blocked.
// Cleaning comes last, so the buttons end up disabled whatever the steps before set off.
void SettingsWizard::undoSettings()
{
    selectSavedPort();
    loadSettings();
    clean();
}

bool SettingsWizard::leavePage(bool)
{
    return mayLeave();
}

// Tells whether the page may be left. Yes saves first, and Cancel keeps the user here. No puts
// back only the port; the other fields keep their unsaved content until showStartPage() or
// undoSettings() loads them again.
bool SettingsWizard::mayLeave()
{
    if (!ui->btnOK->isEnabled())
        return true;
    const auto answer = PromptService::ask({PromptService::Kind::Question, this, tr("Settings"),
        tr("Settings have been changed. Do you want to save changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes});
    if (answer == QMessageBox::Yes) {
        saveSettings();
        return true;
    }
    if (answer == QMessageBox::No) {
        selectSavedPort();
        return true;
    }
    return false;
}

// The search stores the new path before it sends its signal, so the value read here is the program
// just found. A setting other than the RGB one goes to the CMYK field, which is enough because the
// search handles just these two.
void SettingsWizard::showFoundProfiler(int setting, const QString& previous)
{
    QLineEdit* field = setting == Settings::RgbProfilerProgram ? ui->txtRGBProfiler : ui->txtCMYKProfiler;
    // A program the user browsed to meanwhile stays in the field.
    if (field->text() == previous)
        field->setText(Settings::value(setting).toString());
}

void SettingsWizard::applyCommandLineConnection()
{
    if (!host)
        return;
    const SettingsPageHost::CommandLineConnection given = host->takeCommandLineConnection();
    // When both a serial port and an address are given, the address wins: the flag is first set to
    // 0 and then to 1, while the port number stays stored. A TCP port given alone is stored
    // without switching the connection to the network.
    if (!given.comPort.isEmpty()) {
        Settings::setValue(Settings::TcpIpEnable, QStringLiteral("0"));
        Settings::setValue(Settings::ComPort, given.comPort);
    }
    if (!given.ipAddress.isEmpty()) {
        Settings::setValue(Settings::TcpIpEnable, QStringLiteral("1"));
        Settings::setValue(Settings::TcpIpAddress, given.ipAddress);
    }
    if (!given.tcpPort.isEmpty())
        Settings::setValue(Settings::TcpIpPort, given.tcpPort);
    // The page was filled before these values arrived, so it is filled again, but only if one of
    // them was given.
    if (!given.comPort.isEmpty() || !given.ipAddress.isEmpty() || !given.tcpPort.isEmpty())
        loadSettings();
}

void SettingsWizard::showStartPage()
{
    // Comes before loading because start() removes blank profiler paths at once, so that the
    // fields then show the defaults. Its results arrive later through the event loop, when the
    // fields have been filled.
    profilerSearch->start();
    loadSettings();
    applyCommandLineConnection();
    // Read only now, since the command line may just have changed the port; taken earlier, it
    // would make selectSavedPort() go back to the wrong one.
    savedPortIndex = ui->cmbPort->currentIndex();
    clean();
    ui->groupBox_FTDI->hide();
}

bool SettingsWizard::isLanguageChanged() const
{
    // Names are compared, not codes. A stored code without a name gives an empty text and
    // therefore counts as changed, so the next save replaces it with the language shown.
    return storedLanguageName() != ui->cmbLanguage->currentText();
}
