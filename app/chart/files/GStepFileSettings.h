// The chart wizard's "File Settings" page: where and under which name a measurement is stored, in
// which layout and with which values, whether the profiling program runs on it and whether it goes
// to the colour-QC service. Leaving it is the save road: it saves a new job, or the measurement of
// an existing job with its exports, then uploads and starts the profiler. The job-settings editor
// uses it as a tab too; there it has no main window.
#pragma once

#include "web/SoapManager.h"
#include "wizard/GBaseStep.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class Ui_ChartStep_FileSettings;
struct CloudSettings;
struct ZudiruvTarget;

class GStepFileSettings : public GBaseStep {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::FileSettings;
    StepKind stepKind() const override { return Kind; }

    explicit GStepFileSettings(GBaseWizard* wizard);
    static QString pageTitle();
    ~GStepFileSettings() override;

    void enterStep() override;
    void leaveStep() override;
    void loadFromTemplate() override;

    void fillForm();
    bool storeSettings();
    // Uploads the .CIE.txt export to the chosen track or target and records the choice in the job;
    // on the new-job road (upload false) it only records the choice and saves the job.
    void uploadToCloud(const QString& filePath, const QString& name, bool upload = true);
    void recordCloudSettingsInOriginal(const CloudSettings& settings);
    // Makes the item with the text (carriage returns, line feeds and tabs removed) current.
    static bool selectComboText(QComboBox* box, QString text);

    // The export choices of a file-settings form (this page's and the output-control page's): the
    // layout and the four value kinds.
    struct ExportChoices {
        QComboBox* format;
        QCheckBox* spectral;
        QCheckBox* lab;
        QCheckBox* xyz;
        QCheckBox* density;
    };
    // The record's value kinds ticked.
    static void showExportKinds(const ZudiruvTarget& t, const ExportChoices& choices);
    // The wizard's template fixes some choices: they are stored in the job and shown in blue.
    static void loadExportChoicesFromTemplate(GBaseWizard* wizard, const ExportChoices& choices);
    // The choices into the job's record; false without one.
    static bool storeExportChoices(GBaseWizard* wizard, const ExportChoices& choices);
    // The job's choices into the measuring page's record, which the exports read.
    static void passExportChoicesToMeasuring(GBaseWizard* wizard);

    Ui_ChartStep_FileSettings* form() const { return ui.get(); }

    QString lastSavedFile;
    // The last save held patches without a reading: the log and Finalize say it is incomplete.
    bool lastSaveIncomplete = false;
    QString measurementFolder;
    QString proposedMeasurementName;
    // The path a command-line run made up for a job that names no output file: unlike a path the
    // job gives, it may take no other measurement's files.
    QString generatedOutputPath;
    // The profiling program started last; it runs detached, so leaving or re-entering never ends it.
    qint64 profilerProcessId = 0;
    SoapManager::TrackMap trackMap;
    QList<SoapManager::NamePair> instrumentTargets;
    bool hasMainWindow = false;
    bool jobHasCloudSettings = false;
    CloudSettings* jobCloudSettings = nullptr;
    SoapManager* cloudClient = nullptr;
    QThread cloudClientThread;
    int listWaitMs = 3000;

signals:
    void requestInstrumentList();
    void requestTrackList();
    void abortSoapRequest();

public slots:
    void updateTrackListComboBox(QStringList devicesList, SoapManager::TrackMap tracksMap);
    void updateInstrumentTargetListComboBox(QList<SoapManager::NamePair> instrumentTargetNameAndWorkflowNameList);
    void OnBrowseMeasurement();
    void OnInspectorComboBoxChanged(int index);
    void OnDeviceComboBoxChanged(int index);
    void groupBoxEnableCloudConnection_toggled(bool on);

private:
    void createOwnCloudClient();
    void connectCloudPanel();
    // Waits for the answer to a list request; false (after the warning) on a timeout or an error.
    bool receiveList(void (GStepFileSettings::*request)(), const QString& timeoutText, const QString& errorText);
    void refuse(bool inputErrorToo);
    bool saveMeasurement(const QString& typed);
    // The name a measurement of the job is proposed or saved under now.
    QString measurementNameNow(const QString& jobName) const;
    bool saveNewJob(QString name);
    void finish();
    bool runProfiler(const QString& folder, const QString& name, bool exported);

    ExportChoices exportChoices() const;

    std::unique_ptr<Ui_ChartStep_FileSettings> ui;
    bool ownCloudClient = false;
};
