// The settings page: instrument port and connection type, data folder, colour-QC account,
// profiling programs, language and a few switches. Most edits wait for OK; the port choice is
// stored when it changes. The colour-QC password goes to the desktop keyring, never to the
// settings file.
#pragma once

#include "foundation/WorkflowPage.h"

#include <memory>

namespace Ui {
class UI_Settings;
}
class QLineEdit;
class ProfilerSearch;
class SettingsPageHost;

class SettingsWizard : public WorkflowPage {
    Q_OBJECT

public:
    // Takes the host; the page is a tool page of the main window.
    explicit SettingsWizard(std::unique_ptr<SettingsPageHost> host, QWidget* parent = nullptr);
    ~SettingsWizard() override;

    bool showsStepRow() const override { return false; }
    void enterPage() override { showStartPage(); }
    bool leavePage(bool closing) override;

    bool mayLeave();
    void showStartPage();
    bool isLanguageChanged() const;
    Ui::UI_Settings& form() { return *ui; }
    // Looks for the profiling programs each time the page is shown.
    ProfilerSearch& profilers() { return *profilerSearch; }

signals:
    void ConnectionTypeHasChanged();

public slots:
    void loadSettings();
    void browseDataDirectory();
    void browseRGBProfilers();
    void browseCMYKProfiles();
    void undoSettings();
    void saveSettings();
    void SetDefaultPort();
    void cmbPortIndexChanged();
    void cmbConnTypeIndexChanged();
    void cbDisableFileGenChecked();
    void cbTransmissionContrastAdaptChecked();
    void cbConnectOnStartupChecked();
    void cbDataDirMoveContentChecked();
    void ipChanged(const QString& text);
    void rgbDirChanged(const QString& text);
    void cmykDirChanged(const QString& text);
    void PortChanged();
    void ShowTCPDiscoverer();
    void cmbLanguageChanged();
    void AutoGenerateVLTReportToggled();
    void connectCloudAccount(bool testAccountOnly = true);
    void useCloudConnection(const bool& visibility);
    void cloudSettingsChanged();

private:
    void init();
    void markChanged(bool changed = true);
    void clean();
    void showFoundProfiler(int setting, const QString& previous);
    void applyCommandLineConnection();
    void storePortChoice(int index);
    // The address and port for TCP/IP, the cable's connection type for every other port.
    void showPortDetails(int index);
    void selectSavedPort();
    void browseProfiler(QLineEdit* field, int setting);
    // Stores the typed password in the keyring; false after telling the user why it could not.
    bool storeCloudPassword();

    std::unique_ptr<Ui::UI_Settings> ui;
    std::unique_ptr<SettingsPageHost> host;
    QWidget* pageWidget = nullptr;
    ProfilerSearch* profilerSearch = nullptr;
    int savedPortIndex = 0;
    bool cloudSettingsDirty = false;
    // The password as the keyring holds it: only a typed change is written back.
    QString keyringPassword;
};
