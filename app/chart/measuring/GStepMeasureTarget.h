// The "Measure Target" page: the chart as tabs of patch tables, a measuring thread started page by
// page, what happens after each page (ask for the next one, report completion, go on by itself in
// the continuous modes), loading and resuming measurement files, and the saves the later pages ask
// for. Without a wizard it is a read-only viewer of stored measurements.
#pragma once

#include "chart/measuring/MeasureChartTarget.h"
#include "chart/measuring/MeasureThread.h"
#include "evaluation/TargetUtil.h"
#include "foundation/Utils.h"
#include "wizard/GBaseStep.h"
#include "wizard/MeasuringTargetExport.h"
#include "wizard/WizardHost.h"

#include "ui_GStepMeasureTarget.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <memory>

class ReferenceFile;
class Job;

class GStepMeasureTarget : public GBaseStep, public MeasuringTargetExport {
    Q_OBJECT

public:
    static constexpr StepKind Kind = StepKind::MeasureTarget;
    StepKind stepKind() const override { return Kind; }

    explicit GStepMeasureTarget(GBaseWizard* wizard, QWidget* parent = nullptr);
    static QString pageTitle();
    ~GStepMeasureTarget() override;

    void onGEvent(GEvent* event, QObject* watched) override;
    void enterStep() override;
    void leaveStep() override;
    void instrumentConnectionChanged(bool connected) override;
    void cancelStep() override;
    void runOneClick() override;

    void prepareMeasuringTarget();
    // The measurement's export (text, CIE, CxF by the layout) beside the native file; true on success.
    bool saveMeasurementFile(const QString& folder, const QString& baseName, const QString& extension,
                             std::optional<LayoutShortfall>* shortfall = nullptr) override;
    bool saveDefaultLayoutFiles(const QString& folder, const QString& baseName, DefaultLayoutFiles files) override;
    bool nameTextExport(const QString& folder, const QString& baseName, const QString& extension) override;
    bool saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                               QString* cause = nullptr) override;
    ZudiruvTarget* measuringRecord() override { return chart ? chart->record() : nullptr; }
    void processKey(int key);
    // Read-only viewers: a new one-page display of a data set as its reference (the display keeps it).
    void showMeasurementData(std::unique_ptr<ReferenceFile> dataSet);

    // Interrupted measurements.
    void checkAbortedMeasurement();
    void resumeMeasurement(const QString& path);
    bool pageChoiceNeeded() const;
    // The question that offers a backup found on entry, naming what cut the measurement off.
    QString interruptionQuestion() const;
    // A command-line run keeps a backup it finds (a cut run's lines) under "AbortedMeasurements"
    // before it measures, and says where: in the logs and on the standard error. When no copy can
    // be made the run ends with its ERROR line (false): measuring would overwrite the lines.
    bool keepCutRunAside(const QString& backup, const QString& folder);
    // The start line of a page begun before: the re-measure dialog decides it; the first line is
    // calibrated before in every case.
    void askStartLine();

    // What the busy window of a one-click run says while the run starts, by how the chart is found.
    static QString oneClickSplashText(const ZudiruvTarget& record);

    // The folder where the thread keeps its backup and the final files.
    QString measurementsFolder() const;

    Ui::Step_MeasureTarget ui;
    MeasureThread* measureThread = nullptr;
    std::unique_ptr<MeasureChartTarget> chart;
    bool resumed = false;
    bool complete = false;
    bool needsRebuild = true;
    // The job whose run this page left between two pages: its backup is this run's, not a crash's.
    QString runBetweenPages;
    // When the last run of this page began (noted as unfinished when it ends so).
    QDateTime runStarted;
    // The measurement-log line naming a cut run's kept lines, for the next run's log; empty: none.
    QString keptCopyLogLine;
    bool noxInstrument = false;
    bool readOnly = false;
    // A viewer without a wizard: the job kind among whose references its measurement's reference
    // lies (charts unless told).
    int viewerJobKind = Utils::ChartKind;
    bool errorShown = false;
    int savedAutoPositioning = -1;
    bool targetPositioned = true;
    bool firstRun = true;
    bool rotateAvailable = false;
    bool rotated = false;

public slots:
    void StartMeasureTarget();
    void LoadMeasurementClicked();
    void CancelMeasureTarget();
    void MeasureTargetCanceled();
    void AutoPosClicked();
    void ChartMeasureFinished();
    void ChartMeasureError(QString text);
    void MeasureMessage(QString text);
    void MeasureProgress(QString text);
    void SetColorTablePage(int page);
    void AutopositionFailed();
    void CurrentMeasureRow(int page, int row);
    void Rotate180StateChanged(int state);
    void DisplayAutorecognitionImagePreview(QString previewImagePath, QString resultInformation, int resultCode);
    void MeasurementStarted();
    void measureTargetThreadFinished();

private:
    // The export under `names`, in the job's layout, or with `defaults` those files of the default
    // layout alone.
    bool saveTextExport(TargetUtil::MeasurementExport names, std::optional<LayoutShortfall>* shortfall = nullptr,
                        std::optional<DefaultLayoutFiles> defaults = std::nullopt);
    Job* job() const;
    ZudiruvTarget* jobRecord() const;
    WizardInstrument instrument() const;
    int wizardJobKind() const;
    void setButtons(bool idle);
    void setBusy(bool busy);
    void setNavigation(bool next, bool previous, bool home);
    void removePreviews();
    // The auto-positioning result beside the status line; hidden while there is none.
    void showAutopositioningResult(const QString& text);
    void forgetThread();
    void noteUnfinishedRun();
    void subtractPositionOffsets();
    void removeStoredCorners();
    bool checkTransmissionCalibration();
    void applyCornersFromJob();
    void clearBackupAfterSave();
    int currentPageForRun() const;
    void startNextContinuousRun();
    // Whether Next may leave the page: a measurement with unmeasured patches asks to measure them
    // or to leave the job without a save, and is never passed on to be saved.
    bool leavingWithUnmeasuredPatchesAllowed();
    // The page awaiting its missing patches, told as the link stands now.
    void showIncompletePage();
    // The device library reports each measured patch to the display; a new link starts without it.
    static void listenForMeasuredPatches();
    // A new link holds none of the session the insertion set up: set up again what can be, and
    // have the next run calibrate where the insertion did.
    void restoreSession();
    void showOneClickTask();
    void setAutoPositioning(bool on);

    int cornerValues[8] = {};
    // The page Next found incomplete and the status line names, until a run starts.
    int incompletePage = 0;
    bool calibrateAfterReconnect = false;
    bool cornersFromJob = false;
    // The first device-library warning of the run that ended last.
    QString runWarning;
    // Why the run that ended last was cancelled: Cancel pressed, or its own cause (MeasureThread::stopCause).
    QString runStopCause;
    QTimer continuousDelay;
};
