// The settings page's reactions to edits, its browse buttons and the colour-QC account test.
#include "tools/SettingsWizard.h"

#include "ui_SettingsWizard.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "tools/SettingsPageHost.h"

#include <QFileInfo>

// The index is read once, so the details shown and the choice stored belong to the same entry.
// With no entry selected it is -1, and that goes on unchanged to both helpers.
void SettingsWizard::cmbPortIndexChanged()
{
    markChanged();
    const int index = ui->cmbPort->currentIndex();
    showPortDetails(index);
    storePortChoice(index);
}

// No comparison with the stored type is made here: picking the saved entry again still marks the
// page changed, unlike the switches below that compare first.
void SettingsWizard::cmbConnTypeIndexChanged()
{
    ui->labelConnType->show();
    markChanged();
}

// The page counts as changed only while the box differs from the stored switch. With false stored,
// ticking passes true to markChanged and unticking passes false again.
void SettingsWizard::cbDisableFileGenChecked()
{
    markChanged(ui->cbDisableFileGeneration->isChecked() != Settings::value(Settings::DisableBinaryFileGeneration).toBool());
}

void SettingsWizard::cbTransmissionContrastAdaptChecked()
{
    markChanged(ui->cbTransmisionContrastAdaption->isChecked()
        != Settings::value(Settings::UseTransmissionContrastAdaptation).toBool());
}

void SettingsWizard::cbConnectOnStartupChecked()
{
    markChanged();
}

void SettingsWizard::cbDataDirMoveContentChecked()
{
    markChanged();
}

void SettingsWizard::ipChanged(const QString& text)
{
    // The comparison must come before the two writes below: once the new address is stored, it
    // would equal the text and the edit would no longer count as a change.
    markChanged(text != Settings::value(Settings::TcpIpAddress).toString());
    // Address and port are written on every address edit, without waiting for OK. The port comes
    // from its own box, as the signal carries only the address.
    Settings::setValue(Settings::TcpIpAddress, ui->editTCPAddress->text());
    Settings::setValue(Settings::TcpIpPort, ui->editTCPPort->value());
}

void SettingsWizard::rgbDirChanged(const QString& text)
{
    markChanged(text != Settings::value(Settings::RgbProfilerProgram).toString());
}

void SettingsWizard::cmykDirChanged(const QString& text)
{
    markChanged(text != Settings::value(Settings::CmykProfilerProgram).toString());
}

void SettingsWizard::PortChanged()
{
    ui->btnOK->setEnabled(true);
}

void SettingsWizard::SetDefaultPort()
{
    // The built-in default is taken here, not the port last saved, and this slot itself writes
    // nothing to the settings.
    ui->editTCPPort->setValue(Settings::defaultValue(Settings::TcpIpPort).toInt());
    ui->btnOK->setEnabled(true);
}

void SettingsWizard::cmbLanguageChanged()
{
    markChanged(isLanguageChanged());
}

void SettingsWizard::AutoGenerateVLTReportToggled()
{
    markChanged(ui->cbAutoGenerateVLTReport->isChecked() != Settings::value(Settings::AutoReportGeneration).toBool());
}

void SettingsWizard::cloudSettingsChanged()
{
    markChanged();
    cloudSettingsDirty = true;
}

// Besides showing or hiding the four account widgets, this records a switch that differs from the
// stored one. Switching back to the stored state skips the block, so a cloudSettingsDirty set
// earlier stays set.
void SettingsWizard::useCloudConnection(const bool& visibility)
{
    for (QWidget* field : std::initializer_list<QWidget*>{ui->cmbCloudName, ui->editCloudConnectionAccount,
             ui->editCloudConnectionPassword, ui->testCloudConnectionAccount})
        field->setVisible(visibility);
    if (visibility != Settings::value(Settings::UseCloudConnection).toBool()) {
        markChanged();
        cloudSettingsDirty = true;
    }
}

// Works on the texts in the fields, saved or not. Only emptiness is checked, and without a host
// the call ends silently.
void SettingsWizard::connectCloudAccount(bool testAccountOnly)
{
    const QString account = ui->editCloudConnectionAccount->text();
    const QString password = ui->editCloudConnectionPassword->text();
    if (account.isEmpty() || password.isEmpty()) {
        PromptService::warning(this, tr("Tessora"), tr("Please enter a valid account and password"));
        return;
    }
    if (host)
        host->connectCloudAccount(account, password, testAccountOnly);
}

void SettingsWizard::ShowTCPDiscoverer()
{
    if (!host)
        return;
    // An empty answer leaves the address already in the field untouched.
    if (const QString address = host->discoverInstrumentAddress(); !address.isEmpty())
        ui->editTCPAddress->setText(address);
}

void SettingsWizard::browseDataDirectory()
{
    const QString path = PromptService::getExistingDirectory({nullptr, QString(), Utils::GetDataFolder(), QString(),
        PromptService::FileDialog::Directory});
    if (path.isEmpty())
        return;
    // The text is checked before the disk is asked; a refused or cancelled choice leaves the
    // field, the move box and the changed state as they were.
    if (!Utils::IsValidPathText(path)) {
        PromptService::critical(this, tr("Settings"), tr("Special characters are not allowed in the data directory path."));
        return;
    }
    const QFileInfo folder(path);
    if (!folder.isDir() || !folder.isWritable()) {
        PromptService::critical(this, tr("Settings"), tr("You don't have sufficient permissions to the specified directory."));
        return;
    }
    ui->txtDataDirectory->setText(path);
    ui->cbDataDirMoveContent->show();
    // Choosing the stored folder again passes false here, although the move box is shown by then.
    markChanged(path != Settings::value(Settings::AppDataPath).toString());
}

// Shared by both browse slots, which differ only in field and setting. The saved program is where
// the file dialog starts, and the choice goes to the field only; the setting keeps its old value
// here.
void SettingsWizard::browseProfiler(QLineEdit* field, int setting)
{
    // Profiling programs on this system need not end in ".exe": all files stay choosable.
    const QString file = PromptService::getOpenFileName({nullptr, QString(), Settings::value(setting).toString(),
        tr("Executables (*.exe)") + QStringLiteral(";;") + tr("All files (*)"), PromptService::FileDialog::Open});
    if (file.isEmpty())
        return;
    field->setText(file);
    markChanged(field->text() != Settings::value(setting).toString());
}

void SettingsWizard::browseRGBProfilers()
{
    browseProfiler(ui->txtRGBProfiler, Settings::RgbProfilerProgram);
}

void SettingsWizard::browseCMYKProfiles()
{
    browseProfiler(ui->txtCMYKProfiler, Settings::CmykProfilerProgram);
}
