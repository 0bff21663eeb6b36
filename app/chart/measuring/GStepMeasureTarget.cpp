/*
 * Runs the measuring page of the chart wizard. Entering it builds a chart view from the job's
 * record; Start loads a measurement given with the job, or has the target inserted and launches a
 * worker thread, whose end is passed on to a handler for success, failure, failed autopositioning
 * or cancelling. The thread object is kept from page to page, so its mere presence means that a
 * run over the chart is under way. The flags targetPositioned, needsRebuild, complete and resumed
 * carry the state between calls, and the library's cancel flag is global to the program. Without a
 * wizard the page is a plain viewer.
 */
#include "chart/measuring/GStepMeasureTarget.h"

#include "analyzer/DualColorTable.h"
#include "chart/measuring/InterruptedMeasurement.h"
#include "chart/measuring/MeasuringLines.h"
#include "chart/camera/QrCodeReader.h"
#include "chart/measuring/RemeasurePageOptionsDlg.h"
#include "evaluation/core/ReferenceFile.h"
#include "evaluation/ColourFileFailure.h"
#include "evaluation/MeasurementFaultText.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/PatchPlacement.h"
#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/ImagePreview.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/RunNote.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/JobMeasurementSession.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"

#include <kandrel/calibration.h>
#include <kandrel/camera.h>
#include <kandrel/errors.h>
#include <kandrel/library.h>
#include <kandrel/link.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>
#include <cstring>
#include <utility>

namespace {

// Set once the transmission absolute calibration was taken in this program run.
std::atomic<bool> transmissionCalibrated{false};

// A command-line run has nobody to answer: it ends with the text, and the question counts as declined.
QMessageBox::StandardButton askBox(const GBaseWizard* run, PromptService::Kind kind, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    if (run && run->commandLineRun) {
        reportRunFailure(run, nullptr, QObject::tr("Tessora"), text);
        // NoButton equals none of the answers the callers test for, so they take their declining
        // branch.
        return QMessageBox::NoButton;
    }
    return PromptService::ask({kind, nullptr, QObject::tr("Tessora"), text, buttons, defaultButton});
}

// Why the measurement given with the job cannot be judged, naming the file: the one that was read,
// else the name it was looked for by.
QString givenMeasurementFailure(const ReferenceFile& data, bool loaded, const QString& output)
{
    const QString read = data.path.empty() ? QString() : QDir::toNativeSeparators(QFile::decodeName(data.path.c_str()));
    // The order matters: a file that was read but lacks Lab values comes first, then a file that
    // was not found, then one that was found and could not be read.
    if (loaded)
        return GStepMeasureTarget::tr("%1 holds no Lab values.").arg(read);
    if (read.isEmpty())
        return GStepMeasureTarget::tr("No CxF file was found for %1.").arg(QDir::toNativeSeparators(output));
    // Not every failure has a text of its own; a general sentence naming the file stands in for
    // it.
    const QString reason = colourFileFailure(data.loadFailure, read, data.loadFault);
    return reason.isEmpty() ? GStepMeasureTarget::tr("%1 cannot be read as a measurement.").arg(read) : reason;
}

} // namespace

QString GStepMeasureTarget::pageTitle()
{
    return tr("Measure Target");
}

// A null wizard makes the page read only, and the methods that may run in that state test the
// pointer first.
GStepMeasureTarget::GStepMeasureTarget(GBaseWizard* wizard, QWidget* parent)
    : GBaseStep(pageTitle(), wizard, parent), readOnly(wizard == nullptr)
{
    ui.setupUi(this);
    for (QWidget* label : {static_cast<QWidget*>(ui.labelProgressInfo), static_cast<QWidget*>(ui.labelJob),
                           static_cast<QWidget*>(ui.labelJob1), static_cast<QWidget*>(ui.labelMode),
                           static_cast<QWidget*>(ui.labelMode1)}) {
        QFont font = label->font();
        font.setPointSize(10);
        label->setFont(font);
    }
    ui.labelMarkerLegend->setText(tr("<span style=\"color:red\">&#9650;</span> measured colour far from the reference "
                                     "colour"));
    ui.labelMarkerLegend->setToolTip(tr("Patches marked with a red triangle were measured far from the colour of "
                                        "their reference. Point at a patch to see its values and difference."));
    ui.labelMarkerLegend->setContentsMargins(24, 0, 0, 0);
    ui.labelMarkerLegend->hide();
    // Single shot, because ChartMeasureFinished() starts the wait anew after each continuous run.
    continuousDelay.setSingleShot(true);
    connect(&continuousDelay, &QTimer::timeout, this, &GStepMeasureTarget::startNextContinuousRun);
    // The early return leaves the buttons unconnected, so nothing on a read-only page can start a
    // run.
    if (readOnly) {
        for (QWidget* w : {static_cast<QWidget*>(ui.pushButtonStart), static_cast<QWidget*>(ui.pushButtonLoad),
                           static_cast<QWidget*>(ui.pushButtonCancel), static_cast<QWidget*>(ui.checkBoxUseAutopos),
                           static_cast<QWidget*>(ui.checkBoxUpsidedown)})
            w->hide();
        ui.labelProgressInfo->setText(tr("Read only mode"));
        return;
    }
    connect(ui.pushButtonStart, &QAbstractButton::clicked, this, &GStepMeasureTarget::StartMeasureTarget);
    connect(ui.pushButtonLoad, &QAbstractButton::clicked, this, &GStepMeasureTarget::LoadMeasurementClicked);
    connect(ui.pushButtonCancel, &QAbstractButton::clicked, this, &GStepMeasureTarget::CancelMeasureTarget);
    connect(ui.checkBoxUseAutopos, &QAbstractButton::clicked, this, &GStepMeasureTarget::AutoPosClicked);
    connect(ui.checkBoxUpsidedown, &QCheckBox::stateChanged, this, &GStepMeasureTarget::Rotate180StateChanged);
}

GStepMeasureTarget::~GStepMeasureTarget()
{
    // The thread outlives its runs (one object for every page): only a run still going is cancelled,
    // and its cancel ends with it, or it would cut the next command anyone sends (a picture, a move).
    if (measureThread && measureThread->isRunning()) {
        // Waited for here: a warning it would wait on is no longer shown.
        measureThread->giveUpWarnings();
        measureThread->cancelRequested = true;
        Zudiruv_Set_s_bCancel(1);
        measureThread->wait();
        Zudiruv_Set_s_bCancel(0);
    }
    // The thread works on the chart's record and reference data through pointers, so the chart is
    // destroyed only after the thread has stopped.
    chart.reset();
}

Job* GStepMeasureTarget::job() const
{
    return wizard ? wizard->job : nullptr;
}

ZudiruvTarget* GStepMeasureTarget::jobRecord() const
{
    return job() ? job()->target : nullptr;
}

// Without a wizard or host a default value is returned, so callers can read its fields without a
// null test.
WizardInstrument GStepMeasureTarget::instrument() const
{
    return wizard && wizard->host() ? wizard->host()->connectedInstrument() : WizardInstrument{};
}

int GStepMeasureTarget::wizardJobKind() const
{
    return wizard ? wizard->jobKind : viewerJobKind;
}

QString GStepMeasureTarget::measurementsFolder() const
{
    GJobsManager* jobs = wizard ? wizard->getJobsManager() : nullptr;
    QString folder = jobs ? jobs->measurementsFolder(true) : QString();
    // Without a folder from the jobs manager, the job's kind selects one, and that one is created
    // if it does not exist. Kinds not listed here share the chart folder.
    if (folder.isEmpty()) {
        const int kind = wizardJobKind();
        const QString kindFolder = kind == Utils::SpotKind      ? Utils::GetSpotFolder()
                                   : kind == Utils::VltKind     ? Utils::GetVltFolder()
                                   : kind == Utils::QualifyKind ? Utils::GetQualifyFolder()
                                   : kind == Utils::PictalKind  ? Utils::GetPictalFolder()
                                                                : Utils::GetChartFolder();
        folder = kindFolder + "/" + Constants::MeasurementsFolder;
        QDir().mkpath(folder);
    }
    return folder;
}

// Switches between the idle and the measuring state; Cancel is the opposite of the rest. The
// autopositioning box is left out, as AutoPosClicked() itself undoes clicks while a thread exists.
void GStepMeasureTarget::setButtons(bool idle)
{
    ui.pushButtonStart->setEnabled(idle);
    ui.pushButtonLoad->setEnabled(idle);
    ui.checkBoxUpsidedown->setEnabled(idle);
    ui.pushButtonCancel->setEnabled(!idle);
}

void GStepMeasureTarget::setBusy(bool busy)
{
    if (wizard)
        wizard->stepBusy = busy;
}

void GStepMeasureTarget::setNavigation(bool next, bool previous, bool home)
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    host->nextButton()->setEnabled(next);
    host->previousButton()->setEnabled(previous);
    host->homeButton()->setEnabled(home);
}

void GStepMeasureTarget::removePreviews()
{
    // A layout item does not own its widget, so both are deleted; taking index 0 again and again
    // empties the layout.
    while (QLayoutItem* item = ui.autorecognitionImagePreview->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Ends the reuse of the thread object, so the next Start creates and configures a new one. The
// thread must have stopped before, since destroying a running QThread ends the program.
// deleteLater() is used because the handlers of the thread's own finished signal call this.
void GStepMeasureTarget::forgetThread()
{
    if (measureThread) {
        measureThread->deleteLater();
        measureThread = nullptr;
    }
}

void GStepMeasureTarget::onGEvent(GEvent* event, QObject* watched)
{
    // The event only marks the page; the chart is built again by the next
    // prepareMeasuringTarget(), so a run in progress keeps its record.
    if (event && event->subType == 9)
        needsRebuild = true;
    GBaseStep::onGEvent(event, watched);
}

// Turns the three corner points stored in the job into the four corners of the chart, for
// continuous mode 3. The fourth completes the parallelogram as a - b + c: with a (0,0), b (100,0)
// and c (100,50) it is (0,50). cornersFromJob stays false on every early return, and enterStep()
// then leaves the record's corners as they are.
void GStepMeasureTarget::applyCornersFromJob()
{
    cornersFromJob = false;
    ZudiruvTarget* record = jobRecord();
    if (!record || record->Continuous_Measurement_Mode != 3)
        return;
    // Position numbers other than 1 and 2 use the key of position 0.
    const QString key = record->Pos_Number == 2 ? "Pos2" : record->Pos_Number == 1 ? "Pos1" : "Pos0";
    QString text;
    if (!job()->getValue(key, text))
        return; // the record keeps its own corners
    const QStringList parts = text.split(',');
    // Six numbers are needed, as x,y of three points; further parts are ignored, and a part that
    // is no number counts as 0.
    if (parts.size() < 6)
        return;
    int p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = parts[i].trimmed().toInt();
    int ax = p[0], ay = p[1], bx = p[2], by = p[3], cx = p[4], cy = p[5];
    if (record->Pos_Number == 1) {
        if (Zudiruv_Get_s_nModelID() == 1) {
            const int dx = Zudiruv_Get_s_nXYTablePositionOffsetX();
            ax += dx;
            bx += dx;
            cx += dx;
        } else {
            const int dy = Zudiruv_Get_s_nXYTablePositionOffsetY();
            ay += dy;
            by += dy;
        }
    }
    const bool qmx = ModelWords::hasQmx(instrument().modelName, ModelWords::Case::AnyCase);
    // The corner order depends on the instrument. For a (0,0), b (100,0) and c (100,50) a qmx
    // model gets (0,0), (100,0), (100,50), (0,50), the others (100,0), (0,0), (0,50), (100,50).
    const int corner[4][2] = {{qmx ? ax : bx, qmx ? ay : by},
                              {qmx ? bx : ax, qmx ? by : ay},
                              {qmx ? cx : ax - bx + cx, qmx ? cy : ay - by + cy},
                              {qmx ? ax - bx + cx : cx, qmx ? ay - by + cy : cy}};
    for (int k = 0; k < 4; ++k) {
        // Entries 0 to 3 hold the X values and 4 to 7 the Y values; enterStep() copies the two
        // halves separately.
        cornerValues[k] = corner[k][0];
        cornerValues[4 + k] = corner[k][1];
    }
    cornersFromJob = true;
}

void GStepMeasureTarget::enterStep()
{
    if (!wizard)
        return;
    ui.labelJob->setText(job() ? job()->name : QStringLiteral("-"));
    showAutopositioningResult(QString());
    removePreviews();
    applyCornersFromJob();
    if (job())
        ui.labelMode->setText(job()->measuringMode == 1 ? tr("Reflection") : job()->measuringMode == 0 ? tr("Transmission") : "-");
    rotateAvailable = instrument().connected;
    QString rotateText;
    rotated = job() && job()->getValue(Constants::Rotate180Key, rotateText) && rotateText.toInt() != 0;
    ui.checkBoxUpsidedown->setVisible(rotateAvailable);
    if (rotateAvailable) {
        // Without the blocker, setting the box would run Rotate180StateChanged(), which mirrors
        // the chart and may write to the job.
        const QSignalBlocker block(ui.checkBoxUpsidedown);
        ui.checkBoxUpsidedown->setChecked(rotated);
    }
    // Coming back from a later step keeps the chart and its corners as they were left.
    if (!wizard->lastMoveBackward) {
        prepareMeasuringTarget();
        if (chart && rotated)
            chart->setMirrored(true, instrument().qmx);
        // Done after prepareMeasuringTarget(), which may just have built a new chart with a record
        // that lacks these corners.
        if (chart && cornersFromJob) {
            std::memcpy(chart->record()->Corner_X, cornerValues, sizeof(int) * 4);
            std::memcpy(chart->record()->Corner_Y, cornerValues + 4, sizeof(int) * 4);
        }
    }
    checkAbortedMeasurement();
}

// Builds the chart view anew, but only when needsRebuild is set; otherwise entering the page again
// keeps the chart with its measured patches. The order is essential: the job is reloaded, the idle
// thread and the old chart are dropped, and only then is the new record used. Without a record
// needsRebuild stays set, so the next entry tries again.
void GStepMeasureTarget::prepareMeasuringTarget()
{
    if (!needsRebuild || !wizard)
        return;
    setButtons(true);
    if (chart)
        chart->setRowSelectionEnabled(true);
    noxInstrument = instrument().nox;
    ui.checkBoxUpsidedown->setVisible(rotateAvailable);
    wizard->reloadJobFromTemporaryFile(nullptr);
    // A thread of an earlier run keeps a pointer to the record freed here: the next run needs a new one.
    if (measureThread && !measureThread->isRunning())
        forgetThread();
    chart.reset();
    resumed = false;
    complete = false;
    // Fetched only after the reload, because a pointer taken earlier would refer to the freed
    // record.
    ZudiruvTarget* record = jobRecord();
    if (!record)
        return;
    QString check;
    bool numeric = false;
    // A job without this setting gets marker mode 1, and so does one whose text is no number, such
    // as "abc".
    const int markerMode = job()->getValue("ReferenceCheck", check) ? check.toInt(&numeric) : 1;
    chart = std::make_unique<MeasureChartTarget>(wizard->getJobsManager(), ui.tabWidgetMain, record, wizardJobKind(),
                                                 noxInstrument, true, numeric || check.isEmpty() ? markerMode : 1);
    // The marks on measured patches get their legend once the first one appears.
    ui.labelMarkerLegend->hide();
    connect(chart.get(), &MeasureChartTarget::patchesShown, this,
        [this] { ui.labelMarkerLegend->setVisible(chart && chart->hasMarkedPatches()); });
    ui.checkBoxUseAutopos->setChecked(record->Use_AutoPositioning == 1);
    needsRebuild = false;
    incompletePage = 0;
    listenForMeasuredPatches();
    setButtons(true);
    ui.labelProgressInfo->setText(tr("Press 'Start' to begin measurement."));
}

void GStepMeasureTarget::leaveStep()
{
    // From here on library errors go to the general callback again.
    Zudiruv_SetErrorHandler(Utils::ZudiruvErrorCallback);
    accepted = true;
    // Going back is accepted even with unmeasured patches; only a move forwards is held up by
    // them.
    if (wizard && !wizard->lastMoveBackward && !leavingWithUnmeasuredPatchesAllowed())
        accepted = false;
}

// Tells whether the page may be left forwards. A read-only page, a complete measurement or a chart
// without patch data has nothing to hold back. Otherwise false is returned for both answers: the
// user either stays to measure, or leaves through the home button instead of this move.
bool GStepMeasureTarget::leavingWithUnmeasuredPatchesAllowed()
{
    if (readOnly || complete || !chart || !chart->record() || !chart->record()->Row_Table)
        return true;
    const ZudiruvTarget& t = *chart->record();
    // Pages are counted from 1 here, and 0 means that no patch is missing.
    const int page = firstPageWithUnmeasuredPatch(t);
    if (page == 0)
        return true;
    // A measurement with patches that hold no reading is never saved as a whole one: its empty
    // patches would go into every file as colours. The backup keeps what was measured.
    const QString text =
        tr("Not every patch of this chart has been measured: page %1 is incomplete.\nAn incomplete measurement "
           "is not saved. The patches measured so far are kept, and the measurement can be continued later.\n\n"
           "Measure the missing patches now, or leave the job?")
            .arg(page);
    // A command-line run only reports the text; its NoButton answer is not Close, so the page
    // stays and shows the incomplete page.
    const QMessageBox::StandardButton answer =
        wizard->commandLineRun
            ? askBox(wizard, PromptService::Kind::Warning, text, QMessageBox::Ok)
            : PromptService::ask({PromptService::Kind::Question, nullptr, tr("Tessora"), text,
                                  QMessageBox::Retry | QMessageBox::Close, QMessageBox::Retry},
                                 {{QMessageBox::Retry, tr("Measure again")}, {QMessageBox::Close, tr("Leave the job")}});
    if (answer == QMessageBox::Close) {
        // Home leaves the job without a save. The next entry builds the page from the job again and
        // offers the backup, with what cut the measurement off.
        needsRebuild = true;
        runBetweenPages.clear();
        // Queued, so that the wizard first finishes the refused move it is in and goes home
        // afterwards.
        QMetaObject::invokeMethod(wizard, "HomeButtonClicked", Qt::QueuedConnection);
        return false;
    }
    // Tabs count from 0, pages from 1.
    ui.tabWidgetMain->setCurrentIndex(page - 1);
    incompletePage = page;
    showIncompletePage();
    setButtons(true);
    // Must follow setButtons(true), which enables Start even without an instrument.
    ui.pushButtonStart->setEnabled(instrument().connected);
    return false;
}

void GStepMeasureTarget::showIncompletePage()
{
    if (incompletePage <= 0)
        return;
    ui.labelProgressInfo->setText(
        instrument().connected
            ? tr("Page %1 is not completely measured. Press 'Start' to measure it.").arg(incompletePage)
            : tr("Page %1 is not completely measured. Connect the instrument, then press 'Start' to measure it.")
                  .arg(incompletePage));
}

void GStepMeasureTarget::listenForMeasuredPatches()
{
    Zudiruv_SetProgressor(&MeasureChartTarget::onPatchMeasured);
}

// Reacts to the instrument being attached or lost. The page stops being busy in both cases; the
// progress callback and the session are restored only if there is a chart to measure.
void GStepMeasureTarget::instrumentConnectionChanged(bool connected)
{
    ui.pushButtonStart->setEnabled(connected);
    ui.pushButtonCancel->setEnabled(connected);
    setBusy(false);
    if (connected && chart) {
        listenForMeasuredPatches();
        restoreSession();
    }
    // Comes last to put the hint about an incomplete page back, now worded for the new connection
    // state.
    showIncompletePage();
}

void GStepMeasureTarget::restoreSession()
{
    // The next run sets the measuring mode again; where the insertion calibrated, it calibrates.
    const bool calibrationLost = jobRecord() && restoreInsertedSession(*jobRecord(), instrument());
    // A thread kept between two pages has to set the measuring mode again, since the instrument
    // lost it with the connection. A running thread is left alone, because it may be reading these
    // fields. An earlier demand for calibration is kept by the "or".
    if (measureThread && !measureThread->isRunning()) {
        measureThread->measuringModeSet = false;
        measureThread->calibrateFirst = measureThread->calibrateFirst || calibrationLost;
    }
    // Remembered for the case that no thread exists yet: StartMeasureTarget() hands it to the one
    // it creates.
    calibrateAfterReconnect = calibrationLost;
}

// Brings the instrument and the page back to rest. The head is raised before the move to the home
// position, and the picture of the job's record is reset together with the QR code values read
// from it, so that the next run does not work with those of this one.
void GStepMeasureTarget::cancelStep()
{
    GBaseStep::cancelStep();
    Zudiruv_SendCommand("U\r");
    setHeadLowered(false);
    Zudiruv_moveabsxy(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY());
    if (jobRecord()) {
        Zudiruv_ResetImage(jobRecord());
        wizard->stepValues.remove(Constants::QrCodeParametersKey);
    }
    setButtons(true);
    // In continuous mode 6 the target counts as still in place; in the other modes the next Start
    // asks for it to be inserted again.
    targetPositioned = jobRecord() && jobRecord()->Continuous_Measurement_Mode == 6;
    setBusy(false);
}

// Removes the corner values that applyCornersFromJob() reads, when the user has unticked
// autopositioning and is about to set the position by hand. A hidden box says nothing about the
// user's wish, so the values are kept then.
void GStepMeasureTarget::removeStoredCorners()
{
    if (ui.checkBoxUseAutopos->isVisible() && !ui.checkBoxUseAutopos->isChecked() && job())
        for (const char* key : {"Pos0", "Pos1", "Pos2"})
            job()->removeValue(key);
}

// Returns true when the run may go on, which includes the case that no calibration is needed: one
// was taken in this program run, the job is not a transmission job, or the contrast adaptation is
// off. False stops the start. As askBox() counts as declined on the command line, such a run stops
// here with models that need the holder removed by hand.
bool GStepMeasureTarget::checkTransmissionCalibration()
{
    const WizardInstrument now = instrument();
    const QString& model = now.modelName;
    if (!now.connected || ModelWords::hasNox(model, ModelWords::Case::AnyCase) || !job() || job()->measuringMode != 0 || transmissionCalibrated ||
        !Settings::value(Settings::UseTransmissionContrastAdaptation).toBool())
        return true;
    const bool tableModel =
        ModelWords::hasT40(model, ModelWords::Case::AnyCase) || ModelWords::hasPivra(model, ModelWords::Case::AnyCase);
    // These models are calibrated without asking; with the others the user takes the sample holder
    // out and puts it back afterwards.
    if (!tableModel &&
        askBox(wizard, PromptService::Kind::Warning,
               tr("Absolute Calibration needed. Remove the target with the sample holder and press <OK> to continue."),
               QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    Zudiruv_GetTransmissionAbsCalibrationData(0);
    transmissionCalibrated = true;
    if (Zudiruv_Get_s_bCancel() != 0)
        return false;
    if (tableModel)
        return true;
    if (askBox(wizard, PromptService::Kind::Warning, tr("Insert target and press <OK> to continue."),
               QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    setHeadLowered(false);
    return true;
}

// Decides where a partly measured page goes on. Keeping Current_Row continues at that line, 0
// measures the page from its start; declining the question about overwriting keeps the line.
void GStepMeasureTarget::askStartLine()
{
    ZudiruvTarget& t = *chart->record();
    RemeasurePageOptionsDlg dialog;
    if (PromptService::exec(dialog) == QDialog::Accepted) {
        if (dialog.remeasure() &&
            askBox(wizard, PromptService::Kind::Question,
                   tr("The selected page contains already measured patches. Are you sure you want overwrite the "
                      "existing data?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            t.Current_Row = 0;
    } else {
        t.Current_Row = 0;
    }
    t.Positions_Valid = 1; // calibrate before the first line
}

// Gives the page to measure, counted from 1. Continuous modes 4 to 6 take it from the record; with
// QR tracking the code read from the sheet decides and the tab follows it. If that gives no page,
// the tab shown counts: index 2 is page 3.
int GStepMeasureTarget::currentPageForRun() const
{
    const ZudiruvTarget& t = *chart->record();
    if (t.Continuous_Measurement_Mode >= 4 && t.Continuous_Measurement_Mode <= 6)
        return t.Continuous_Measurement_Page;
    if (wizard->qrPageTracking) {
        int page = 0;
        if (qrCodePageNumber(wizard->stepValues.value(Constants::QrCodeParametersKey).toMap(), page)) {
            ui.tabWidgetMain->setCurrentIndex(page - 1);
            return page;
        }
    }
    return ui.tabWidgetMain->currentIndex() + 1;
}

void GStepMeasureTarget::runOneClick()
{
    // A measurement given with the job was loaded on entry: the run goes on with it.
    const GJobsManager* jobs = wizard ? wizard->getJobsManager() : nullptr;
    // StartMeasureTarget() sets complete for a given file only after its checks, so a refused file
    // does not carry the run on.
    if (complete && jobs && jobs->givenMeasurement)
        wizard->NextButtonClicked();
}

// Goes through its stages in order and may return early from each. A given measurement is loaded
// instead of measured; a target not yet positioned leads to the insertion step, and Start is
// needed again afterwards; then a new thread is set up, or the kept one is started for a further
// page. A return after setBusy(true) has to release the busy flag and the buttons, or the wizard
// stays blocked.
void GStepMeasureTarget::StartMeasureTarget()
{
    if (!chart || !wizard)
        return;
    const WizardInstrument now = instrument();
    WizardHost* host = wizard->host();
    // A failed check is treated as if the instrument had been unplugged.
    if (now.pvq && host && !host->checkGvCommand()) {
        spectralUnitDetached();
        instrumentConnectionChanged(false);
        return;
    }
    showAutopositioningResult(QString());
    ZudiruvTarget& t = *chart->record();
    GJobsManager* jobs = wizard->getJobsManager();
    if (jobs && jobs->givenMeasurement) {
        ReferenceFile data;
        const QString layout = Utils::ReadRecordText(t.File_Format);
        const QString output = Utils::ReadRecordText(jobRecord()->Output_File_Name);
        setBusy(false);
        const bool loaded = TargetUtil::loadCompanionCxf(output, &data, layout,
                                                         jobs->givenMeasurementOpenAt(output + QStringLiteral(".cxf")));
        // Loading alone is not enough: without Lab values nothing can be judged.
        if (!loaded || !data.hasLab) {
            // One line naming the file and what is wrong with it: on the command line it is the ERROR line.
            reportRunFailure(wizard, nullptr, tr("Tessora"),
                             tr("The measurement file is invalid.") + u' ' + givenMeasurementFailure(data, loaded, output),
                             false);
            return;
        }
        if (!chart->applyLayoutToMeasurement(data)) {
            reportRunFailure(wizard, nullptr, tr("Tessora"),
                             tr("The measurement file %1 cannot be laid into the job's chart: its chart layout \"%2\" is unknown.")
                                 .arg(QDir::toNativeSeparators(output + QStringLiteral(".cxf")), layout),
                             false);
            return;
        }
        // Judged and reported as the job's measurement only when it is one whole reading of its chart.
        if (const MeasurementFault fault = findMeasurementFault(t, static_cast<int>(data.sets.size()), t.Number_of_Patches)) {
            reportRunFailure(wizard, nullptr, tr("Tessora"), measurementFaultText(fault, output + QStringLiteral(".cxf")), false);
            return;
        }
        complete = true;
        // A loaded file counts as a finished measurement, so all directions are open and no thread
        // was created.
        setNavigation(true, true, true);
        ui.labelProgressInfo->setText(tr("Measurement successfully loaded."));
        return;
    }
    if (!now.connected) {
        reportRunFailure(wizard, nullptr, tr("Tessora"), tr("Please connect the instrument."), false);
        return;
    }
    // Start runs once for each page, so the connection must be unique or the slot would be called
    // several times.
    if (wizard->oneClickRun && showBusyLoadWindow(false))
        connect(chart.get(), &MeasureChartTarget::closeSplashScreen, this, &GStepMeasureTarget::MeasurementStarted,
                Qt::UniqueConnection);

    // With QR tracking the insertion step comes before every page. targetPositioned is set before
    // returning, so the next Start passes this point.
    if (wizard->qrPageTracking) {
        if (!targetPositioned) {
            removeStoredCorners();
            wizard->gotoStep(StepKind::InsertTarget);
            targetPositioned = true;
            errorShown = false;
            // A cancel left over from before would cut the commands of the insertion step.
            Zudiruv_Set_s_bCancel(0);
            return;
        }
    } else if (!targetPositioned && (t.Current_Page == 1 || t.Use_AutoPositioning == 0)) {
        if (t.Continuous_Measurement_Mode == 4 || t.Continuous_Measurement_Mode == 5) {
            Zudiruv_SendCommand("LS=1\r");
            Zudiruv_SendCommand("LS=3\r");
        } else {
            removeStoredCorners();
        }
        wizard->gotoStep(StepKind::InsertTarget);
        targetPositioned = jobRecord() && jobRecord()->Use_AutoPositioning != 0;
        return;
    }

    setBusy(true);
    setButtons(false);
    errorShown = false;
    const bool continuous = t.Continuous_Measurement_Mode >= 4 && t.Continuous_Measurement_Mode <= 6;
    // No thread means the first page of a run or a new start after an error or cancel: it gets a
    // full setup. Otherwise the kept thread goes on with its settings.
    if (!measureThread) {
        Zudiruv_Set_s_bCancel(0);
        if (!checkTransmissionCalibration()) {
            setBusy(false);
            setButtons(true);
            return;
        }
        measureThread = new MeasureThread(this);
        measureThread->measurementsFolder = measurementsFolder();
        if (!keptCopyLogLine.isEmpty())
            measureThread->logNotes << std::exchange(keptCopyLogLine, QString());
        // Set before the row is chosen, because resetting the colours below needs the page.
        t.Current_Page = currentPageForRun();
        // The run works on the chart's record, so the image section of the job's record is copied
        // into it before every start.
        std::memcpy(t.Image_Section, jobRecord()->Image_Section, ZUDIRUV_IMAGE_BLOCK_SIZE);
        if (noxInstrument) {
            // A highlighted line is measured alone, and lineChosen later lets
            // ChartMeasureFinished() accept the rest as unmeasured. Without one the scan starts at
            // the far end: with 10 rows at row 9, or at row 0 when the chart is mirrored.
            const int highlighted = chart->selectedRow();
            if (highlighted >= 0) {
                t.Current_Row = highlighted;
                measureThread->lineChosen = true;
            } else {
                t.Current_Row = chart->isMirrored() ? 0 : t.Patches_Y - 1;
            }
        } else {
            if (t.Current_Row != 0)
                askStartLine();
            // A resumed page or a start in the middle keeps the colours of the lines already
            // measured.
            if (!resumed && t.Current_Row == 0)
                chart->resetPageColors(t.Current_Page);
        }
        // Everything the run needs is copied in before start(), while no other thread reads these
        // fields.
        MeasureThread& m = *measureThread;
        m.target = &t;
        m.referenceFile = chart->referenceData();
        m.referenceIndex = chart->referenceIndex();
        m.mirrored = chart->isMirrored();
        m.jobName = job()->name;
        m.jobKind = wizardJobKind();
        QString value;
        m.vltReferenceFile = job()->getValue("VLTReferenceFile", value) ? value : QString();
        bool numeric = false;
        const int check = job()->getValue("ReferenceCheck", value) ? value.toInt(&numeric) : 1;
        m.referenceCheck = numeric ? check : 1;
        m.positioningMode = t.Pos_Number;
        // Same layout as cornerValues: four X values, then four Y values.
        for (int k = 0; k < 4; ++k) {
            m.savedCorners[static_cast<std::size_t>(k)] = t.Corner_X[k];
            m.savedCorners[static_cast<std::size_t>(4 + k)] = t.Corner_Y[k];
        }
        m.jobMeasuringMode = job()->measuringMode;
        m.tcpLinked = now.tcpConnection;
        m.usbConnection = now.usbConnection;
        m.comPort = now.comPort;
        m.instrumentConnected = now.connected;
        m.pvqInstrument = now.pvq;
        m.qmxInstrument = now.qmx;
        m.vqInstrument = now.vq;
        // The library gives hundredths: 123 becomes 1.23.
        m.firmwareVersion = Zudiruv_FirmwareVersion() / 100.0;
        // Connected only where the thread is created; doing it again for a further page would
        // deliver each signal twice.
        connect(&m, &MeasureThread::measureMessage, this, &GStepMeasureTarget::MeasureMessage);
        connect(&m, &QThread::finished, this, &GStepMeasureTarget::measureTargetThreadFinished);
        // The two kinds of run use different progress signals, and just one is connected so that a
        // text does not arrive twice.
        if (wizard->oneClickRun)
            connect(&m, &MeasureThread::measureProgressSplashScreen, this, &GStepMeasureTarget::MeasureProgress);
        else
            connect(&m, &MeasureThread::measureProgress, this, &GStepMeasureTarget::MeasureProgress);
        connect(&m, &MeasureThread::setColorTablePage, this, &GStepMeasureTarget::SetColorTablePage);
        connect(&m, &MeasureThread::measureRow, this, &GStepMeasureTarget::CurrentMeasureRow);
        connect(&m, &MeasureThread::displayAutorecognitionImagePreview, this,
                &GStepMeasureTarget::DisplayAutorecognitionImagePreview);
        // Warnings are relayed only if the main window offers a slot for showing them.
        if (QObject* mainWindow = host ? host->hostWidget() : nullptr)
            if (WarningRelay::Box box = WarningRelay::slotBox(mainWindow))
                m.relayWarningsTo(mainWindow, std::move(box));
        // A resumed measurement on these models and a connection that lost its calibration both
        // need a new one first.
        m.calibrateFirst = (resumed && (now.qmx || now.pivra)) || calibrateAfterReconnect;
        // These units follow rules of their own. Continuous runs calibrate first; runs without QR
        // tracking do so only after a lost calibration, which overrides the resumed case above.
        // With QR tracking it depends on the start: if no page is measured yet and the run begins
        // at page 2, it calibrates.
        if (now.pvq || now.vqSpectralUnit) {
            const bool noPagesYet = wizard->stepValues.value(Constants::MeasuredPagesKey).toList().isEmpty();
            if (continuous)
                m.calibrateFirst = true;
            else if (!wizard->qrPageTracking)
                m.calibrateFirst = calibrateAfterReconnect;
            else if (noPagesYet && (t.Current_Page != 1 || t.Current_Row != 0))
                m.calibrateFirst = true;
            // This unit calibrates at the very beginning of the chart as well.
            if (now.vqSpectralUnit && t.Current_Page == 1 && t.Current_Row == 0)
                m.calibrateFirst = true;
        }
        showOneClickTask();
        // A cancel during the preparation finds no running thread, and CancelMeasureTarget() does
        // nothing then; so it is tested just before start().
        if (wizard->isCancelRequested()) {
            ui.labelProgressInfo->setText(tr("Measurement canceled."));
            cancelStep();
            return;
        }
        m.start();
    } else {
        // On a nox instrument the page set by the last run is kept, whatever tab is shown.
        if (!noxInstrument)
            t.Current_Page = currentPageForRun();
        std::memcpy(t.Image_Section, jobRecord()->Image_Section, ZUDIRUV_IMAGE_BLOCK_SIZE);
        // Asked only where the user picks the page by its tab; in continuous and QR runs the page
        // comes from elsewhere.
        if (!wizard->qrPageTracking && !continuous && MeasuringLines::pageMeasured(t, t.Current_Page) &&
            askBox(wizard, PromptService::Kind::Question,
                   tr("The selected page has already been measured. Are you sure you want overwrite the existing data?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            setButtons(true);
            setBusy(false);
            return;
        }
        chart->resetPageColors(t.Current_Page);
        showOneClickTask();
        measureThread->start();
    }
    setBusy(true);
    setNavigation(false, false, false);
    incompletePage = 0;
    // The demand has been handed to the thread by now; left set, it would calibrate again on a
    // later start.
    calibrateAfterReconnect = false;
    // Kept for noteUnfinishedRun(), in case this run fails or is cancelled.
    runStarted = QDateTime::currentDateTime();
    if (!wizard->oneClickRun)
        ui.labelProgressInfo->setText(tr("Starting measurement..."));
    setButtons(false);
    // The line must not change under a running scan; the handlers allow the selection again at its
    // end.
    chart->setRowSelectionEnabled(false);
}

// Autorecognition takes precedence over the positioning setting; a positioning value other than 0
// and 1 gives no text.
QString GStepMeasureTarget::oneClickSplashText(const ZudiruvTarget& t)
{
    if (t.Use_AutoRecognition != 0)
        return tr("Starting measurement");
    if (t.Use_AutoPositioning == 0)
        return tr("Using saved coordinates");
    if (t.Use_AutoPositioning == 1)
        return t.Use_AutoPositioning_Lines != 0 ? tr("Searching autopositioning lines") : tr("Detecting chart position");
    return {};
}

void GStepMeasureTarget::showOneClickTask()
{
    if (!wizard->oneClickRun)
        return;
    const QString text = oneClickSplashText(*chart->record());
    ui.labelProgressInfo->setText(text);
    wizard->displayTaskInSplashScreen(text);
    // Called for every page while the window may stay the same, hence the unique connection.
    if (activeLoadWindow)
        connect(activeLoadWindow, &LoadWindow::cancelButtonClickedSignal, this, &GStepMeasureTarget::CancelMeasureTarget,
                Qt::UniqueConnection);
}

// There are three cases: a wait between continuous runs ends at once, an idle page ignores the
// call, and a running measurement is only asked to stop. In the last case the page is released
// later, when the thread has ended and measureTargetThreadFinished() runs.
void GStepMeasureTarget::CancelMeasureTarget()
{
    if (continuousDelay.isActive()) {
        // Cancel ends the wait between continuous runs.
        continuousDelay.stop();
        setButtons(true);
        ui.labelProgressInfo->setText(tr("Measurement canceled."));
        return;
    }
    if (!measureThread || !measureThread->isRunning())
        return;
    // Both flags are needed: the library's stops the command in progress, the thread's marks the
    // run as cancelled by the user.
    Zudiruv_Set_s_bCancel(1);
    measureThread->cancelRequested = true;
    ui.pushButtonCancel->setEnabled(false);
    ui.labelProgressInfo->setText(tr("Canceling ... Please wait."));
}

// Passes the end of a run on to the handler for its result. Results not named in the switch count
// as errors.
void GStepMeasureTarget::measureTargetThreadFinished()
{
    if (!measureThread)
        return;
    // Copied first, because the handlers may drop the thread object.
    const int result = measureThread->result;
    const QString text = measureThread->errorText;
    runWarning = measureThread->firstWarning();
    // A cancel by the user takes precedence over a cause the thread noted, and it is also the text
    // when none was noted.
    runStopCause = measureThread->cancelRequested || measureThread->stopCause.isEmpty()
        ? tr("the measurement was cancelled.") : measureThread->stopCause;
    switch (result) {
    case MeasureThread::Done: ChartMeasureFinished(); break;
    case MeasureThread::AutoPositioningFailed: AutopositionFailed(); break;
    case MeasureThread::Cancelled: MeasureTargetCanceled(); break;
    default: ChartMeasureError(text); break;
    }
    firstRun = false;
    // A continuous run that was started again keeps the buttons it set.
    if (!(measureThread && measureThread->isRunning()) && !continuousDelay.isActive())
        setButtons(true);
    if (chart)
        chart->setRowSelectionEnabled(true);
}

void GStepMeasureTarget::subtractPositionOffsets()
{
    if (!chart || chart->record()->Pos_Number == 0)
        return;
    ZudiruvTarget& t = *chart->record();
    for (int k = 0; k < 2; ++k) {
        t.Corner_X[k] -= Zudiruv_Get_s_nXYTablePositionOffsetX();
        t.Corner_Y[k] -= Zudiruv_Get_s_nXYTablePositionOffsetY();
    }
}

// Handles a run that ended without an error. The continuous modes wait for their delay and start
// again; the others check that the page is really full, and then either close the measurement or
// ask for the next page. The run has already moved Current_Page on: a value of 3 here means that
// page 2 was measured.
void GStepMeasureTarget::ChartMeasureFinished()
{
    subtractPositionOffsets();
    removePreviews();
    showAutopositioningResult(QString());
    setButtons(true);
    setBusy(false);
    ZudiruvTarget& t = *chart->record();
    const int mode = t.Continuous_Measurement_Mode;
    // The continuous modes keep the picture for their next run.
    if (mode < 4 || mode > 6)
        Zudiruv_ResetImage(jobRecord());
    wizard->stepValues.remove(Constants::QrCodeParametersKey);
    if (savedAutoPositioning != -1) {
        // The box's change held for this measurement only: the job's former choice comes back.
        t.Use_AutoPositioning = savedAutoPositioning;
        // setChecked() does not emit clicked, so AutoPosClicked() does not take this for a new
        // choice by the user.
        ui.checkBoxUseAutopos->setChecked(savedAutoPositioning != 0);
        setAutoPositioning(savedAutoPositioning == 1);
        savedAutoPositioning = -1;
    }
    if (mode >= 4 && mode <= 6) {
        // In modes 4 and 5 the next start goes through the insertion step again; mode 6 goes on
        // with the target in place.
        if (mode != 6)
            targetPositioned = false;
        const QString page = QString::number(t.Current_Page - 1);
        if (wizard->oneClickRun)
            ui.labelProgressInfo->clear();
        else
            ui.labelProgressInfo->setText(
                tr("Measurement of page %1 is completed. Insert Page %2 and press \"Start\" to continue").arg(page, page));
        if (mode != 6)
            ui.tabWidgetMain->setCurrentIndex(t.Continuous_Measurement_Page);
        // The delay runs as a timer: the window repaints, Start and Load stay disabled, Cancel ends it.
        setButtons(false);
        // The record holds seconds and the timer takes milliseconds: 5 gives 5000. A negative
        // value counts as 0, and the next run then starts as soon as the event loop is reached.
        continuousDelay.start(std::max(0, t.Continuous_Measurement_Delay) * 1000);
    } else {
        // A run that ended without error but left patches of the page it measured without a
        // reading (a calibration without a usable white) failed: it never counts as complete.
        const int measuredPage = t.Current_Page - 1;
        // A line chosen by hand is exempt, as the rest of its page may well be empty. The range
        // test keeps a page number outside the chart from being looked up.
        if (!measureThread->lineChosen && measuredPage >= 1 && measuredPage <= t.Number_of_Pages
            && !MeasuringLines::pageMeasured(t, measuredPage)) {
            t.Current_Page = measuredPage; // Start measures that page again
            ChartMeasureError(tr("Measurement of page %1 failed: not every patch was measured.").arg(measuredPage));
            return;
        }
        // Turned into a tab index: page 3 gives 2, and a negative value means that no page is
        // left.
        const int unmeasuredPage = MeasuringLines::firstUnmeasuredPage(t) - 1;
        if (unmeasuredPage < 0 || measureThread->lineChosen) {
            ui.labelProgressInfo->setText(tr("Measurement successfully completed."));
            complete = true;
            InterruptedMeasurement::forgetUnfinishedRun();
            // The thread is dropped after lineChosen was read above; from here on measureThread is
            // null, which the caller checks for.
            forgetThread();
            setButtons(true);
            chart->setRowSelectionEnabled(true);
            setNavigation(true, true, true);
            wizard->stepValues.remove(Constants::MeasuredPagesKey);
            runBetweenPages.clear();
            if (wizard->qrPageTracking)
                targetPositioned = false;
            // Nobody waits at a command-line run to press Next: it stores the measurement by itself.
            if (wizard->oneClickRun || wizard->commandLineRun)
                wizard->NextButtonClicked();
            return;
        }
        const int done = t.Current_Page - 1;
        // Holds the job's name while the run waits for its next page; emptied when the chart is
        // complete or the job is left.
        runBetweenPages = job() ? job()->name : QString();
        // The one step of a command-line run that waits for a person: its caller's log says why.
        if (wizard->commandLineRun) {
            const QString next = wizard->qrPageTracking ? tr("the next page") : tr("page %1").arg(unmeasuredPage + 1);
            writeRunNote(tr("Page %1 of the chart is measured; the run waits for %2 to be inserted and \"Start\" pressed.")
                             .arg(done)
                             .arg(next));
        }
        if (wizard->qrPageTracking) {
            ui.labelProgressInfo->setText(
                tr("Measurement of page %1 is completed. Insert next page and press \"Start\" to continue.").arg(done));
            // StartMeasureTarget() reads this list: an empty one tells it that the run is at its
            // first page, which matters for the calibration.
            QVariantList pages = wizard->stepValues.value(Constants::MeasuredPagesKey).toList();
            pages.append(done);
            wizard->stepValues.insert(Constants::MeasuredPagesKey, pages);
        } else {
            ui.labelProgressInfo->setText(
                tr("Measurement of page %1 is completed. Insert Page %2 and press \"Start\" to continue.")
                    .arg(done)
                    .arg(unmeasuredPage + 1));
        }
        ui.tabWidgetMain->setCurrentIndex(unmeasuredPage);
    }
    WizardHost* host = wizard->host();
    // Next is not enabled here, because pages are still missing or a further run follows.
    if (host) {
        host->previousButton()->setEnabled(true);
        host->homeButton()->setEnabled(true);
    }
    // With autopositioning the next Start goes straight to measuring; QR tracking needs the
    // insertion step for each page.
    if (mode != 6) {
        targetPositioned = jobRecord() && jobRecord()->Use_AutoPositioning != 0;
        if (wizard->qrPageTracking)
            targetPositioned = false;
    }
}

void GStepMeasureTarget::startNextContinuousRun()
{
    // The thread may have been dropped or started by hand during the wait; in both cases no run is
    // added.
    if (measureThread && !measureThread->isRunning())
        StartMeasureTarget();
}

void GStepMeasureTarget::noteUnfinishedRun()
{
    if (job())
        InterruptedMeasurement::noteUnfinishedRun(job()->name, runStarted);
}

// Ends a failed run and releases the page. ChartMeasureFinished() uses it too, for a page that was
// left incomplete. errorShown is cleared by Start, so the first error text of a run stays visible
// and later ones do not replace it.
void GStepMeasureTarget::ChartMeasureError(QString text)
{
    noteUnfinishedRun();
    if (!errorShown) {
        ui.labelProgressInfo->setText(text.isEmpty() ? tr("Measurement error.") : text);
        errorShown = true;
    }
    // The next Start then sets up a new thread with fresh settings instead of reusing the failed
    // one.
    forgetThread();
    setButtons(true);
    if (chart) {
        chart->setRowSelectionEnabled(true);
        // A line put back after impossible readings shows as not measured again.
        chart->resetUnmeasuredPatchColors(chart->record() ? chart->record()->Current_Page : 0);
    }
    setBusy(false);
    if (WizardHost* host = wizard->host()) {
        host->previousButton()->setEnabled(true);
        host->homeButton()->setEnabled(true);
    }
    endCommandLineRunAfterWorkerFailure(wizard, text.isEmpty() ? tr("Measurement error.") : text, runWarning);
}

void GStepMeasureTarget::AutopositionFailed()
{
    if (ModelWords::hasNox(instrument().modelName, ModelWords::Case::AnyCase))
        return;
    noteUnfinishedRun();
    // Must happen before the user touches the box shown below: AutoPosClicked() undoes every click
    // while a thread exists.
    forgetThread();
    ui.checkBoxUseAutopos->show();
    if (!errorShown) {
        ui.labelProgressInfo->setText(tr("Error: Auto positioning failed!"));
        errorShown = true;
    }
    // The picture did not lead to a position, so it is not kept for the next attempt.
    Zudiruv_ResetImage(jobRecord());
    setBusy(false);
    if (WizardHost* host = wizard->host()) {
        host->previousButton()->setEnabled(true);
        host->homeButton()->setEnabled(true);
    }
    closeLoadWindow();
    endCommandLineRunAfterWorkerFailure(wizard, tr("Error: Auto positioning failed!"), runWarning);
}

// Cleans up after a cancelled run: the instrument is parked in the way its model needs, and the
// line that was being scanned is marked as unmeasured so that no half reading stays in the chart.
// Without a chart only the first part is done.
void GStepMeasureTarget::MeasureTargetCanceled()
{
    noteUnfinishedRun();
    // Nobody is there to start again: decided before the unit is asked to park, which fails and
    // warns on a lost link.
    endCommandLineRunAfterWorkerFailure(wizard, runStopCause, QString());
    forgetThread();
    const int homeX = Zudiruv_Get_s_nXYTableHomeX(), homeY = Zudiruv_Get_s_nXYTableHomeY();
    subtractPositionOffsets();
    setBusy(false);
    setNavigation(true, true, true);
    ui.labelProgressInfo->setText(tr("Measurement canceled."));
    if (wizard->oneClickRun)
        cancelStep();
    const QString model = deviceModelText();
    if (ModelWords::hasNox(model, ModelWords::Case::Exact)) {
        // The former setting is put back after the command, since it may have been off already.
        const int events = Zudiruv_Get_s_nEnableEvents();
        Zudiruv_Set_s_nEnableEvents(0);
        if (Zudiruv_Get_s_bCancel() == 1)
            Zudiruv_Set_s_bCancel(2);
        Zudiruv_SendCommand("SCREEN_HOME\r");
        Zudiruv_Set_s_nEnableEvents(events);
    }
    Zudiruv_Set_s_nEnableEvents(0);
    // The cancel has ended the run; left set, it would also cut the parking commands that follow.
    // Events stay off until the parking is done.
    Zudiruv_Set_s_bCancel(0);
    const bool columnModel =
        ModelWords::hasPivra(model, ModelWords::Case::Exact) || ModelWords::hasT40(model, ModelWords::Case::Exact);
    // These models move their table back while a key is held, so the target has to be inserted
    // anew.
    if (columnModel) {
        moveTableBackWhileKeyHeld();
        targetPositioned = false;
    } else if (ModelWords::hasQmx(model, ModelWords::Case::AnyCase)) {
        Zudiruv_SendCommand("U\r");
        // Raised before the move, as in cancelStep().
        setHeadLowered(false);
        Zudiruv_moveabsxy(homeX, homeY);
        Zudiruv_SetAperture(2);
        if (wizard->qrPageTracking)
            targetPositioned = false;
    }
    Zudiruv_ResetImage(jobRecord());
    wizard->stepValues.remove(Constants::QrCodeParametersKey);
    Zudiruv_Set_s_nEnableEvents(1);
    if (!chart)
        return;
    const int tab = ui.tabWidgetMain->currentIndex();
    // -1 takes the highlight away from the interrupted line.
    if (DualColorTable* table = chart->pageTable(tab))
        table->selectRow(-1);
    // The interrupted line holds a part of a scan: it is measured again. The library keeps the line
    // it was measuring as the start line; that line lies on the page being measured (the tab shown
    // may be another one), and on column scans it is the column the scan was filling.
    ZudiruvTarget& t = *chart->record();
    const int page = t.Current_Page;
    // Decides whether Current_Row counts as a row or as a column when the line is marked.
    const bool columns = MeasuringLines::linesAreColumns(model, t);
    // Each point stands for one patch whose reading was taken back, and its colour in the table is
    // reset to match. The y value is passed before the x value.
    for (const QPoint& p : MeasuringLines::markUnmeasured(t, page, t.Current_Row, columns))
        chart->resetPatchColor(page, p.y(), p.x());
    closeLoadWindow();
}

// Switches autopositioning for the coming measurement only. While a thread exists, which includes
// the wait between two pages, the click is undone, because the thread was set up with the former
// choice.
void GStepMeasureTarget::AutoPosClicked()
{
    if (measureThread) {
        const QSignalBlocker block(ui.checkBoxUseAutopos);
        ui.checkBoxUseAutopos->setChecked(!ui.checkBoxUseAutopos->isChecked());
        return;
    }
    if (!jobRecord() || !chart)
        return;
    // -1 means that nothing is remembered. Only the first click stores the job's value, so several
    // clicks still lead back to the original one in ChartMeasureFinished().
    if (savedAutoPositioning == -1)
        savedAutoPositioning = jobRecord()->Use_AutoPositioning;
    const bool on = ui.checkBoxUseAutopos->isChecked();
    targetPositioned = on;
    setAutoPositioning(on);
}

// Writes the choice to the job's record and to the chart's, as the steps read one and the run the
// other, and takes the step for manual positioning out of the wizard's path or puts it back for
// the current mode.
void GStepMeasureTarget::setAutoPositioning(bool on)
{
    // With autopositioning the wizard passes over positioning by hand.
    if (jobRecord())
        jobRecord()->Use_AutoPositioning = on ? 1 : 0;
    if (chart)
        chart->record()->Use_AutoPositioning = on ? 1 : 0;
    wizard->setStepModeMask(StepKind::ManualPositioning, on ? 0 : wizard->currentModeBit());
    wizard->updateStepVisibility();
}

void GStepMeasureTarget::Rotate180StateChanged(int state)
{
    rotated = state == Qt::Checked;
    if (chart)
        chart->setMirrored(rotated, instrument().qmx);
    if (!job())
        return;
    QString current;
    job()->getValue(Constants::Rotate180Key, current);
    // Written only when it differs. A job without the key reads as 0, so an unticked box adds
    // nothing to it.
    if (current.toInt() != (rotated ? 1 : 0))
        job()->setValue(Constants::Rotate180Key, rotated ? "1" : "0");
}

void GStepMeasureTarget::MeasureMessage(QString text)
{
    ui.labelProgressInfo->setText(text);
}

void GStepMeasureTarget::MeasureProgress(QString text)
{
    ui.labelProgressInfo->setText(text);
    if (wizard && wizard->oneClickRun)
        wizard->displayTaskInSplashScreen(text);
}

void GStepMeasureTarget::SetColorTablePage(int page)
{
    // The page is a tab index here, counted from 0, unlike Current_Page.
    ui.tabWidgetMain->setCurrentIndex(page);
}

void GStepMeasureTarget::CurrentMeasureRow(int page, int row)
{
    if (chart)
        chart->selectRow(page, row);
}

// Runs when the chart reports closeSplashScreen during a one-click run: the busy window has to go
// so that the patches can be seen.
void GStepMeasureTarget::MeasurementStarted()
{
    closeLoadWindow();
    ui.labelProgressInfo->setText(tr("Measuring. Please wait ..."));
}

void GStepMeasureTarget::showAutopositioningResult(const QString& text)
{
    ui.labelAutopositioningResult->setText(text);
    // Its 200 pixels are wanted only for a result: empty, they would cut the status line beside it.
    ui.labelAutopositioningResult->setVisible(!text.isEmpty());
}

void GStepMeasureTarget::DisplayAutorecognitionImagePreview(QString previewImagePath, QString resultInformation, int)
{
    // The text is shown even if there is no preview picture to go with it.
    showAutopositioningResult(resultInformation);
    if (!QFileInfo::exists(previewImagePath))
        return;
    auto* preview = new ImagePreview(previewImagePath);
    preview->setFixedSize(64, 64);
    preview->setScaledContents(true);
    preview->setMouseTracking(true);
    // The layout's parent widget becomes the owner of the preview; removePreviews() deletes it
    // before the next one is wanted.
    ui.autorecognitionImagePreview->addWidget(preview);
}

// Moves the highlighted line with the instrument's keys, for a nox instrument and only while no
// thread exists. Key 2 goes forwards and key 1 backwards, both wrapping round: with 10 rows, key 2
// leads from row 9 to 0, and key 1 from row 0 to 9. With nothing selected they start at 0 and 9.
// StartMeasureTarget() then measures the highlighted line.
void GStepMeasureTarget::processKey(int key)
{
    if (!chart || !noxInstrument || measureThread || (key != 1 && key != 2))
        return;
    const int page = ui.tabWidgetMain->currentIndex() + 1;
    const int rows = chart->record()->Patches_Y;
    const int selected = chart->selectedRow();
    int row = 0;
    if (key == 2)
        row = selected < 0 || selected + 1 >= rows ? 0 : selected + 1;
    else
        row = selected <= 0 ? rows - 1 : selected - 1;
    chart->selectRow(page, row);
}
