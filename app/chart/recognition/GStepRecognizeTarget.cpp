/*
 * Runs target recognition on a worker thread, shows its picture and outcome, and lets the user
 * correct the result. On entry startRecognition builds and connects a worker and
 * launchRecognitionThread starts it; targetRecognitionFinished then branches to cancel, success or
 * failure. The three option buttons choose a correction: a new picture, other limits on the same
 * picture, or hand-picked corners. Their checked states, changesPending and recognitionSucceeded
 * steer what Start, Reset and Next may do. On leaving, the patch centres are written out as device
 * positions.
 */
#include "chart/recognition/GStepRecognizeTarget.h"

#include "chart/measuring/MeasureTargetLink.h"
#include "chart/camera/RecognitionFiles.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/VersionTexts.h"
#include "jobs/Job.h"
#include "web/WebAccess.h"
#include "web/WebServiceContext.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "ui_TargetRecognitionFailedDlg.h"

#include "kandrel/camera.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {

const QString RecognitionInProgress = QStringLiteral("Recognition in progress... Please wait until completion.");
const QString DrawingChartPicture = QStringLiteral("Drawing chart picture.");
const QString AcquiringImage = QStringLiteral("Acquiring and transferring image");
const QString RecognizingTarget = QStringLiteral("Recognizing target");
const QString InProgress = QStringLiteral(" - In progress");
const QString DrawingCenters = QStringLiteral("Drawing recognized patch centers.");
const QString CentersIncomplete = QStringLiteral("Patch centers not entirely recognized.");
const QString PictureMissing = QStringLiteral("Target picture could not be acquired, please re-run recognition.");
const QString SeeOptions = QStringLiteral("If you consider the results are incorrect please see additional options.");
const QString EditOrRerun = QStringLiteral(
    "Either edit the target with one of the additional options or re-run recognition after repositioning the chart.");
const QString Canceled = QStringLiteral("Recognition progress canceled");
const QString RetakeHint = QStringLiteral("Reposition the chart and press start to re-run recognition");
const QString LimitsHint = QStringLiteral("Select image area where target recognition should be run and press start");
const QString CornersHint = QStringLiteral("Click on image to select target corners points and press next");

const QString PlaceholderPicture = QStringLiteral(":/ChartsWizard/Images/camera.png");

// " - Successful" or " - Fail" by the result.
QString resultSuffix(bool result)
{
    static const QString suffixes[2] = {QStringLiteral(" - Fail"), QStringLiteral(" - Successful")};
    return suffixes[result ? 1 : 0];
}

} // namespace

QString GStepRecognizeTarget::pageTitle()
{
    return tr("Recognize Target", "Tessora");
}

// The page holds an idle worker from the start, so slots that dereference thread before
// startRecognition has run find an object. startRecognition later replaces it with one that knows
// the job and its target.
GStepRecognizeTarget::GStepRecognizeTarget(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
    , view(new GStepRecognizeTargetView(this))
    , thread(std::make_shared<GStepRecognizeTargetThread>())
{
    ui.setupUi(this);
    ui.horizLayoutPicture->insertWidget(1, view, 1);

    connect(ui.btnZoomIn, &QToolButton::clicked, this, &GStepRecognizeTarget::chartPictureZoomIn);
    connect(ui.btnZoomOut, &QToolButton::clicked, this, &GStepRecognizeTarget::chartPictureZoomOut);
    for (QAbstractButton* b : {ui.btnEditTargetLimits, ui.imageEditTargetLimits})
        connect(b, &QAbstractButton::clicked, this, &GStepRecognizeTarget::onAdjustTargetLimits);
    for (QAbstractButton* b : {ui.btnRerunRecognition, ui.imageRerunRecognition})
        connect(b, &QAbstractButton::clicked, this, &GStepRecognizeTarget::onRerunRecognition);
    for (QAbstractButton* b : {ui.btnEditCornersPoints, ui.imageEditCornersPoints})
        connect(b, &QAbstractButton::clicked, this, &GStepRecognizeTarget::onSelectTargetCorners);
    connect(view, &GStepRecognizeTargetView::editModeCompleted, this,
        &GStepRecognizeTarget::changeButtonsAvailabilityForCornersPoints);
    connect(view, &GStepRecognizeTargetView::editTargetLimitsCompleted, this,
        &GStepRecognizeTarget::changeButtonsAvailabilityForTargetLimits);
    connect(ui.btnStart, &QPushButton::clicked, this, &GStepRecognizeTarget::editDoneAndStartRerun);
    // The lambda drops the bool that clicked carries, which a direct connection would hand to
    // discardChanges as redrawPatchCenters. Qt calls slots in the order they were connected, so
    // Start and Reset are disabled after the discard has finished.
    connect(ui.btnReset, &QPushButton::clicked, this, [this] { discardChanges(); });
    connect(ui.btnReset, &QPushButton::clicked, this, &GStepRecognizeTarget::discardResetAndStartButtons);
    connect(ui.btnMoveToHome, &QPushButton::clicked, this, &GStepRecognizeTarget::moveToHomePosition);
    connect(view, &GStepRecognizeTargetView::pictureSuccessfullyDispalyed, this,
        &GStepRecognizeTarget::displayPictureStatusLabel);
    connect(view, &GStepRecognizeTargetView::setCroppedImage, this, &GStepRecognizeTarget::setCornersPointsToImage);
    connect(ui.btnAdditionalOptions, &QToolButton::clicked, this, &GStepRecognizeTarget::showAdditionalOptions);

    for (QWidget* w : {static_cast<QWidget*>(ui.btnEditCornersPoints), static_cast<QWidget*>(ui.btnStart),
             static_cast<QWidget*>(ui.btnReset), static_cast<QWidget*>(ui.btnMoveToHome)})
        w->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(ui.groupBoxIndicateTarget), static_cast<QWidget*>(ui.widgetAdditionalOptions),
             static_cast<QWidget*>(ui.btnStart), static_cast<QWidget*>(ui.labelHint),
             static_cast<QWidget*>(ui.widgetPatchCenters)})
        w->hide();
    resetRecognitionStatus();
}

// Looked up afresh on each call, so it follows the wizard's current job. The result is null
// without a wizard or a job, and callers have to test for that.
ZudiruvTarget* GStepRecognizeTarget::target() const
{
    return wizard && wizard->job ? wizard->job->target : nullptr;
}

// Modes 5 and 6 are the ones in which startRecognition may reuse stored centres and leaveStep may
// keep an existing positions file.
bool GStepRecognizeTarget::continuousReuse() const
{
    const ZudiruvTarget* t = target();
    return t && (t->Continuous_Measurement_Mode == 5 || t->Continuous_Measurement_Mode == 6);
}

void GStepRecognizeTarget::setStatusIcon(StatusIcon icon)
{
    // The enum value is used directly as the index, so the order of the pictures (progress, done,
    // error) must match the order of StatusIcon, and a new status needs a new entry here.
    static const QString pictures[3] = {QStringLiteral(":/ChartsWizard/Images/icon_progress.png"),
        QStringLiteral(":/ChartsWizard/Images/icon_done_all.png"), QStringLiteral(":/ChartsWizard/Images/icon_error.png")};
    ui.lblRecognitionStatusImage->setPixmap(QPixmap(pictures[icon]));
}

void GStepRecognizeTarget::setNavigation(bool next, bool previousAndHome)
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    host->nextButton()->setEnabled(next);
    host->previousButton()->setEnabled(previousAndHome);
    host->homeButton()->setEnabled(previousAndHome);
}

void GStepRecognizeTarget::moveToHomePosition()
{
    Zudiruv_moveabsxy(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY());
}

void GStepRecognizeTarget::enterStep()
{
    // A run starts only when lastNavigation is 1; on any other entry the picture, the centres and
    // the worker stay as they were.
    if (!wizard || wizard->lastNavigation != 1)
        return;
    view->editEnabled = false;
    // The order matters: the old picture is cleared before startRecognition gives the view a new
    // one, and the worker has to be built and connected before it is launched.
    resetPicture(true);
    startRecognition();
    launchRecognitionThread();
}

void GStepRecognizeTarget::resetPicture(bool showPlaceholder)
{
    if (showPlaceholder) {
        view->clearPicture();
        view->showPlaceholder(PlaceholderPicture);
    }
    resetRecognitionStatus();
    ui.groupBoxIndicateTarget->hide();
}

void GStepRecognizeTarget::resetRecognitionStatus()
{
    ui.lblRecognitionStatus->setText(RecognitionInProgress);
    ui.lblRecognitionStatus->show();
    setStatusIcon(Progress);
    ui.lblRecognitionSteps->setText(DrawingChartPicture);
    // The steps label stays hidden until displayPictureStatusLabel learns whether the picture
    // arrived.
    ui.lblRecognitionSteps->hide();
}

void GStepRecognizeTarget::startRecognition()
{
    ZudiruvTarget* t = target();
    jobName = wizard && wizard->job ? wizard->job->name : QString();
    patchesX = t ? t->Patches_X : 0;
    patchesY = t ? t->Patches_Y : 0;
    view->patchesX = patchesX;
    view->patchesY = patchesY;

    // Each entry gets a new worker, so its mode and its connections have to be set up again below,
    // before launchRecognitionThread starts it. A run on the same picture keeps this worker and
    // needs no second round of connecting.
    thread = std::make_shared<GStepRecognizeTargetThread>(jobName, t);
    if (t) {
        // Modes 4, 5 and 6 move the target to the page being measured. Only 5 and 6 may skip
        // recognition, and only when both the positions file and the centres file exist; if either
        // is missing, the worker keeps its initial mode.
        switch (t->Continuous_Measurement_Mode) {
        case 4:
            t->Current_Page = t->Continuous_Measurement_Page;
            break;
        case 5:
        case 6:
            t->Current_Page = t->Continuous_Measurement_Page;
            if (QFileInfo::exists(RecognitionFiles::positionsFile(jobName))
                && QFileInfo::exists(RecognitionFiles::centresFile(jobName)))
                thread->mode = GStepRecognizeTargetThread::ReuseCentres;
            break;
        default:
            break;
        }
    }
    view->displayChartPicture(true, RecognitionFiles::inputPicture(jobName));

    // The worker emits from its own thread. Queued connections bring the calls over to the page's
    // thread, the only one in which widgets may be touched.
    GStepRecognizeTargetThread* worker = thread.get();
    connect(worker, &GStepRecognizeTargetThread::patchCentersRecognized, this,
        &GStepRecognizeTarget::drawRecognizedPatchCenters, Qt::QueuedConnection);
    connect(worker, &GStepRecognizeTargetThread::loadingFinished, this, &GStepRecognizeTarget::targetRecognitionFinished,
        Qt::QueuedConnection);
    connect(worker, &GStepRecognizeTargetThread::progressSplashScreen, this,
        &GStepRecognizeTarget::showCurrentTaskInSplashScreen, Qt::QueuedConnection);
}

// Tests the unit only when a QMX is connected; without a host, or with another instrument, the
// answer is false. When it returns true, the loss has already been reported and the controls
// disabled, so callers simply return.
bool GStepRecognizeTarget::spectralUnitMissing()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host || !host->connectedInstrument().qmx || host->checkGvCommand())
        return false;
    spectralUnitDetached();
    instrumentConnectionChanged(false);
    return true;
}

void GStepRecognizeTarget::launchRecognitionThread()
{
    if (thread->isRunning())
        thread->quit();
    // Tested before navigation is locked: on this early return Previous and Home stay enabled, as
    // instrumentConnectionChanged(false) has just set them.
    if (spectralUnitMissing())
        return;
    ui.btnMoveToHome->setEnabled(false);
    setNavigation(false, false);
    LoadWindow* loadWindow = showBusyLoadWindow(false);
    if (loadWindow) {
        // Should the same window come back on a later launch, Qt::UniqueConnection keeps it from
        // being connected twice, which would run cancelProcess twice for one click.
        connect(loadWindow, &LoadWindow::cancelButtonClickedSignal, this, &GStepRecognizeTarget::cancelProcess,
            Qt::UniqueConnection);
        loadWindow->show();
    }
    // A box after the run shows the library's error of this run, not one left from before.
    Utils::clearLastZudiruvError();
    thread->start(QThread::InheritPriority);
}

void GStepRecognizeTarget::displayPictureStatusLabel(bool result)
{
    ui.lblRecognitionSteps->show();
    ui.lblRecognitionStatus->setText(AcquiringImage + resultSuffix(result));
    // Without a picture the run is over for the page: the table goes home, the load window is
    // closed and Previous and Home work again. Next is not touched here, so this path never opens
    // the way forward.
    if (!result) {
        setStatusIcon(Error);
        ui.lblRecognitionSteps->setText(PictureMissing);
        ui.btnMoveToHome->setEnabled(false);
        if (WizardHost* host = wizard ? wizard->host() : nullptr) {
            host->previousButton()->setEnabled(true);
            host->homeButton()->setEnabled(true);
        }
        moveToHomePosition();
        finishRecognitionProgress();
        return;
    }
    ui.lblRecognitionSteps->setText(RecognizingTarget + InProgress);
}

void GStepRecognizeTarget::showCurrentTaskInSplashScreen(const QString& operation)
{
    showLoadWindowTask(operation);
}

void GStepRecognizeTarget::drawRecognizedPatchCenters(bool result, const QString& filePath, int numberOfRecognizedPatches)
{
    if (!filePath.isEmpty())
        view->drawPatchCenters(readPatchCenters(filePath), GStepRecognizeTargetView::CentreColour);
    // The text depends on the count before the result. A grid of 30 by 20 expects 600 centres;
    // with 598 the page reports them as incomplete even if result is true.
    if (numberOfRecognizedPatches == patchesX * patchesY)
        ui.lblRecognitionSteps->setText(DrawingCenters + resultSuffix(result));
    else
        ui.lblRecognitionSteps->setText(CentersIncomplete);
}

void GStepRecognizeTarget::targetRecognitionFinished(bool targetRecognized)
{
    // In a one-click run the load window stays open at this point, because a success goes straight
    // on to the next step. The stop and failure paths still close it through cancelStep.
    if (!wizard || !wizard->oneClickRun)
        finishRecognitionProgress();
    // Tested before targetRecognized, so a run the user stopped is not handled as a success,
    // whatever the worker reports. The library's cancel flag was raised by cancelProcess and has
    // to be back at 0, or it would still be standing when the next run begins.
    if (thread->stoppedOnRequest) {
        stopFlowOnCancel();
        Zudiruv_Set_s_bCancel(0);
        // Has to come after stopFlowOnCancel. That one ends in cancelStep, which disables Start
        // when a picture is present; the offerRetake in this call enables Start again.
        errorNewImageRequired();
        return;
    }
    if (targetRecognized) {
        ui.lblRecognitionStatus->setText(RecognizingTarget + resultSuffix(true));
        ui.lblRecognitionSteps->setText(SeeOptions);
        handleRecognitionSuccess();
    } else {
        ui.lblRecognitionStatus->setText(RecognizingTarget + resultSuffix(false));
        ui.lblRecognitionSteps->setText(EditOrRerun);
        handleRecognitionFailure();
    }
}

void GStepRecognizeTarget::handleRecognitionSuccess()
{
    ui.btnEditCornersPoints->setEnabled(true);
    ui.btnEditCornersPoints->setChecked(false);
    ui.lblRecognitionSteps->show();
    ui.btnStart->setEnabled(false);
    ui.btnMoveToHome->setEnabled(true);
    setNavigation(true, true);
    ui.groupBoxIndicateTarget->hide();
    ui.widgetAdditionalOptions->show();
    setStatusIcon(Done);
    recognitionSucceeded = true;

    // In modes 4 to 6 and in one-click runs the page moves on without the user; otherwise it stops
    // here with Next enabled. A cancel request is looked at last, just before the move, so one
    // made during the run still takes effect.
    const ZudiruvTarget* t = target();
    const bool continuous = t && t->Continuous_Measurement_Mode >= 4 && t->Continuous_Measurement_Mode <= 6;
    if (!continuous && !wizard->oneClickRun)
        return;
    if (wizard->isCancelRequested())
        cancelStep();
    else
        wizard->NextButtonClicked();
}

void GStepRecognizeTarget::handleRecognitionFailure()
{
    // Comes first because finishRecognitionProgress, called through it, sets the visibility of the
    // same tools. With the picture missing it would hide them, and the loop below shows them
    // again.
    cancelStep();
    for (QWidget* w : {static_cast<QWidget*>(ui.groupBoxIndicateTarget), static_cast<QWidget*>(ui.widgetAdjustTarget),
             static_cast<QWidget*>(ui.widgetTargetPoints), static_cast<QWidget*>(ui.btnReset)})
        w->show();
    for (QAbstractButton* b : {ui.btnRerunRecognition, ui.btnEditTargetLimits, ui.btnEditCornersPoints}) {
        b->setEnabled(true);
        b->setChecked(false);
    }
    ui.btnStart->setEnabled(false);
    // The worker's own text wins over the library's last error. That error was cleared at launch,
    // so it belongs to this run. With both empty no box appears, only the dialog below.
    const QString why = thread->failureText.isEmpty() ? Utils::lastZudiruvError() : thread->failureText;
    if (!why.isEmpty())
        PromptService::warning(nullptr, tr("Tessora"), why);
    setStatusIcon(Error);

    QDialog dialog;
    Ui::TargetRecognitionFailedDlg form;
    form.setupUi(&dialog);
    if (PromptService::exec(dialog) == QDialog::Accepted)
        uploadFailedRecognition(form.Comment->toPlainText());

    // Next stays off after a failure. Picking the corners by hand turns it on again, in
    // changeButtonsAvailabilityForCornersPoints.
    setNavigation(false, true);
    ui.btnMoveToHome->setEnabled(false);
    moveToHomePosition();
    recognitionSucceeded = false;
}

// Only asks for the stop, once through the library's cancel flag and once through the thread's
// interruption request. The thread is not waited for; the page is put in order in
// targetRecognitionFinished, when the worker reports back.
void GStepRecognizeTarget::cancelProcess()
{
    ui.lblRecognitionStatus->setText(Canceled);
    ui.lblRecognitionSteps->hide();
    setStatusIcon(Error);
    Zudiruv_Set_s_bCancel(1);
    thread->requestInterruption();
}

void GStepRecognizeTarget::stopFlowOnCancel()
{
    Zudiruv_Set_s_bCancel(0);
    if (ui.btnEditTargetLimits->isChecked())
        ui.btnReset->setEnabled(true);
    offerRetake();
    setNavigation(false, true);
    ui.btnMoveToHome->setEnabled(false);
    moveToHomePosition();
    cancelStep();
}

// The editing tools go away and Start asks for a new picture.
void GStepRecognizeTarget::offerRetake()
{
    for (QWidget* w : {static_cast<QWidget*>(ui.widgetAdjustTarget), static_cast<QWidget*>(ui.widgetTargetPoints),
             static_cast<QWidget*>(ui.btnReset)})
        w->hide();
    ui.btnStart->show();
    ui.btnStart->setEnabled(true);
    // Start decides by the checked option, so this makes the next press take a new picture.
    // setChecked does not emit clicked, so onRerunRecognition and its question about pending
    // changes do not run.
    ui.btnRerunRecognition->setChecked(true);
    showHint(RetakeHint);
}

void GStepRecognizeTarget::errorNewImageRequired()
{
    cancelStep();
    offerRetake();
}

void GStepRecognizeTarget::cancelStep()
{
    GBaseStep::cancelStep();
    finishRecognitionProgress();
}

void GStepRecognizeTarget::finishRecognitionProgress()
{
    ui.widgetRecognitionStatus->show();
    ui.groupBoxIndicateTarget->show();
    // Start is disabled before showEditOptions, which enables it again only when the picture is
    // missing. The other way round, a page without a picture would offer no way to take one.
    ui.btnStart->setEnabled(false);
    showEditOptions(view->pictureMissing);
    closeLoadWindow();
}

void GStepRecognizeTarget::showEditOptions(bool pictureMissing)
{
    const bool show = !pictureMissing;
    for (QWidget* w : {static_cast<QWidget*>(ui.widgetAdjustTarget), static_cast<QWidget*>(ui.widgetTargetPoints),
             static_cast<QWidget*>(ui.btnReset)})
        w->setVisible(show);
    if (!pictureMissing)
        return;
    ui.btnStart->show();
    ui.btnStart->setEnabled(true);
    ui.btnRerunRecognition->setChecked(true);
    showHint(RetakeHint);
}

void GStepRecognizeTarget::showHint(const QString& text)
{
    // The label takes ownership of the effect and deletes the one set before. The animation is a
    // child of its effect, so a fade still running from an earlier hint goes away with it.
    auto* effect = new QGraphicsOpacityEffect(ui.labelHint);
    ui.labelHint->setGraphicsEffect(effect);
    ui.labelHint->setAlignment(Qt::AlignCenter);
    ui.labelHint->setText(text);
    auto* fadeIn = new QPropertyAnimation(effect, "opacity", effect);
    fadeIn->setDuration(500);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InBack);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    ui.labelHint->show();
}

void GStepRecognizeTarget::showAdditionalOptions()
{
    // isVisibleTo asks whether the box would show if the page did, so the toggle is right even
    // while the page itself is off screen.
    ui.groupBoxIndicateTarget->setVisible(!ui.groupBoxIndicateTarget->isVisibleTo(this));
}

// Clears away the edit in progress before another option takes over; false means the user chose to
// keep it, and the caller must stop. Without pending changes nothing is asked.
bool GStepRecognizeTarget::confirmOptionSwitch(QAbstractButton* optionButton)
{
    if (changesPending) {
        const auto answer = PromptService::ask({PromptService::Kind::Warning, nullptr, tr("Tessora"),
            tr("Current changes will be discarded. Do you want to continue?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No});
        if (answer != QMessageBox::Yes) {
            // A click has already toggled a checkable button by the time its slot runs, so a
            // refusal has to undo that.
            optionButton->setChecked(false);
            return false;
        }
    }
    ui.btnStart->setEnabled(false);
    ui.btnReset->setEnabled(false);
    // discardChanges unchecks the option buttons, the clicked one included, which is why that one
    // is checked again afterwards. It also hides Start and turns Next off; the options that need
    // Start show it again themselves.
    discardChanges(false);
    optionButton->setChecked(true);
    return true;
}

void GStepRecognizeTarget::onRerunRecognition()
{
    if (!confirmOptionSwitch(ui.btnRerunRecognition))
        return;
    // Nothing of the old picture is thrown away yet. That happens only on Start, after
    // editDoneAndStartRerun has asked.
    ui.btnStart->show();
    ui.btnStart->setEnabled(true);
    ui.btnReset->setEnabled(true);
    showHint(RetakeHint);
}

void GStepRecognizeTarget::onAdjustTargetLimits()
{
    if (!confirmOptionSwitch(ui.btnEditTargetLimits))
        return;
    view->editEnabled = true;
    if (view->editMode == GStepRecognizeTargetView::CornerPoints)
        view->clearEditItems(true);
    view->editMode = GStepRecognizeTargetView::TargetLimits;
    // Start is shown but still disabled by confirmOptionSwitch. It becomes usable when the view
    // reports a finished selection to changeButtonsAvailabilityForTargetLimits.
    ui.btnStart->show();
    ui.btnReset->setEnabled(true);
    showHint(LimitsHint);
}

void GStepRecognizeTarget::onSelectTargetCorners()
{
    if (!confirmOptionSwitch(ui.btnEditCornersPoints))
        return;
    // Picked corners need no further run, so there is no Start here. The way on is Next, enabled
    // once the view reports that the corners are complete.
    ui.btnStart->hide();
    ui.btnReset->setEnabled(true);
    view->editEnabled = true;
    if (view->editMode == GStepRecognizeTargetView::CornerPoints)
        view->clearEditItems(true);
    view->editMode = GStepRecognizeTargetView::CornerPoints;
    view->removeRecognizedMarkers();
    showHint(CornersHint);
}

void GStepRecognizeTarget::changeButtonsAvailabilityForTargetLimits()
{
    changesPending = true;
    ui.btnStart->setEnabled(true);
    ui.btnReset->setEnabled(true);
}

void GStepRecognizeTarget::setCornersPointsToImage(float x, float y, float width, float height)
{
    // Four points as x, y pairs around the rectangle. An area at (10, 20), 100 wide and 50 high,
    // becomes 10, 20, 10, 70, 110, 70, 110, 20. It is kept in the current worker until
    // discardChanges resets it or a new worker replaces that one.
    thread->recognitionArea = {x, y, x, y + height, x + width, y + height, x + width, y};
}

void GStepRecognizeTarget::changeButtonsAvailabilityForCornersPoints()
{
    changesPending = true;
    ui.btnStart->setEnabled(true);
    ui.btnReset->setEnabled(true);
    ui.btnEditTargetLimits->setEnabled(true);
    ui.btnMoveToHome->setEnabled(true);
    setNavigation(true, true);
    // In modes 5 and 6 the centres go to file at once, where startRecognition looks for them on a
    // later page. A failed write is only logged and does not hold the user up; in other modes
    // nothing is written here.
    if (continuousReuse() && !writeManualPatchCenters(view->patchCenters()))
        writeErrorLog(QStringLiteral("The patch centres of the corners could not be kept for the next pages: ")
            + RecognitionFiles::centresFile(jobName));
}

void GStepRecognizeTarget::editDoneAndStartRerun()
{
    if (spectralUnitMissing())
        return;
    // The question is asked only when there is a picture to lose. On Cancel the recognised centres
    // are drawn again, because choosing the option had discarded the view's changes without
    // redrawing them.
    if (ui.btnRerunRecognition->isChecked() && !view->pictureMissing) {
        const auto answer = PromptService::ask({PromptService::Kind::Warning, nullptr, tr("Tessora"),
            tr("Previous image and recognition results will be discarded. Do you want to continue?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes});
        if (answer == QMessageBox::Cancel) {
            ui.btnRerunRecognition->setChecked(false);
            view->redrawRecognizedCenters();
            discardResetAndStartButtons();
            return;
        }
    }
    if (ui.btnRerunRecognition->isChecked()) {
        reRunRecognition(true);
        return;
    }
    // With neither option checked there is nothing to run again, and the press has no effect.
    if (!ui.btnEditTargetLimits->isChecked())
        return;
    reRunRecognition(false);
}

// Unchecks both option buttons at the start, so the caller reads its choice from them first and
// passes it in as retakePicture.
void GStepRecognizeTarget::reRunRecognition(bool retakePicture)
{
    ui.btnEditTargetLimits->setChecked(false);
    ui.btnRerunRecognition->setChecked(false);
    ui.widgetAdditionalOptions->hide();
    ui.btnAdditionalOptions->setChecked(false);
    ui.labelHint->hide();
    view->editEnabled = false;
    resetPicture(retakePicture);
    if (!retakePicture) {
        restartOnSamePicture();
        return;
    }
    ui.btnReset->setEnabled(false);
    view->forgetRecognizedCenters();
    recognitionSucceeded = false;
    if (ZudiruvTarget* t = target())
        Zudiruv_ResetImage(t);
    // A new picture means going back to the insert-target step, so this page launches nothing
    // itself; recognition starts when enterStep runs again. The stored value is removed before the
    // jump so that it does not outlive the discarded image.
    wizard->stepValues.remove(Constants::QrCodeParametersKey);
    wizard->gotoStep(StepKind::InsertTarget);
}

void GStepRecognizeTarget::restartOnSamePicture()
{
    if (recognitionSucceeded)
        ui.btnReset->setEnabled(true);
    // startRecognition may have set this worker to reuse stored centres, which would skip the
    // recognition asked for here. The worker itself is kept because it holds the area set by
    // setCornersPointsToImage.
    thread->mode = GStepRecognizeTargetThread::Recognize;
    launchRecognitionThread();
}

void GStepRecognizeTarget::discardChanges(bool redrawPatchCenters)
{
    view->restorePicture();
    if (recognitionSucceeded)
        ui.btnMoveToHome->setEnabled(true);
    ui.btnRerunRecognition->setChecked(false);
    // The checked button tells which edit is to be undone, so each state is read before it is
    // cleared: corner points are removed from the view, changed limits are reset in the worker.
    if (ui.btnEditCornersPoints->isChecked()) {
        view->clearEditItems(true);
        view->editEnabled = false;
        ui.btnEditCornersPoints->setChecked(false);
    }
    if (ui.btnEditTargetLimits->isChecked()) {
        thread->resetRecognitionArea();
        ui.btnEditTargetLimits->setChecked(false);
    }
    bool redrawn = false;
    if (redrawPatchCenters) {
        redrawn = view->redrawRecognizedCenters();
        ui.labelHint->hide();
    }
    view->editEnabled = false;
    ui.btnStart->hide();
    changesPending = false;
    // Next is enabled only if the recognised centres were drawn again. Without a redraw, or when
    // the view reports none, the user can only go back or home.
    setNavigation(redrawn, true);
}

void GStepRecognizeTarget::discardResetAndStartButtons()
{
    ui.btnStart->setEnabled(false);
    ui.btnReset->setEnabled(false);
}

void GStepRecognizeTarget::leaveStep()
{
    // Starts as accepted and is withdrawn only when the positions fail to be written on the way
    // forward.
    accepted = true;
    if (wizard->lastMoveBackward) {
        discardChanges(false);
        ui.btnEditTargetLimits->setChecked(false);
        ui.btnAdditionalOptions->setChecked(false);
        ui.widgetAdditionalOptions->hide();
        changesPending = false;
    }
    ui.labelHint->hide();
    setMeasureTargetPositioned(wizard, true);
    // In modes 5 and 6 a positions file that already exists is kept as it is instead of being
    // written again.
    if (continuousReuse() && QFileInfo::exists(RecognitionFiles::positionsFile(jobName)))
        return;
    // Going back needs no positions; a failure there must not keep the user on this page.
    if (!imageToDeviceCoordinates() && !wizard->lastMoveBackward)
        accepted = false;
}

// Hands the view's patch centres and the target's affine transform to the file writer. Without a
// target it returns false with no message; a failed write is logged and also shown to the user,
// since leaveStep then keeps them on the page.
bool GStepRecognizeTarget::imageToDeviceCoordinates()
{
    const ZudiruvTarget* t = target();
    if (!t)
        return false;
    QString error;
    const QString path = RecognitionFiles::positionsFile(jobName);
    if (RecognitionFiles::writePatchPositions(path, view->patchCenters(), t->ImageSection.affineTrans, &error))
        return true;
    writeErrorLog(QStringLiteral("The patch positions could not be written: ") + path + QStringLiteral(": ") + error);
    PromptService::critical(nullptr, tr("Tessora"),
        tr("The patch positions could not be written to %1 (%2). Measuring would use wrong positions; please make "
           "the folder writable and try again.")
            .arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool GStepRecognizeTarget::writeManualPatchCenters(const QList<QPointF>& centres)
{
    return RecognitionFiles::writeManualPatchCenters(RecognitionFiles::centresFile(jobName), centres);
}

bool GStepRecognizeTarget::writeChartInfo(const QString& path)
{
    const ZudiruvTarget* t = target();
    return t && RecognitionFiles::writeChartInfo(path, *t);
}

void GStepRecognizeTarget::uploadFailedRecognition(const QString& comment)
{
    // The upload ends without a message when internet use is not allowed, when there is no target
    // or when the picture cannot be read.
    if (!WebAccess::internetAllowed())
        return;
    const ZudiruvTarget* t = target();
    WizardHost* host = wizard ? wizard->host() : nullptr;
    const QString picture = RecognitionFiles::inputPicture(jobName);
    if (!t || !QFileInfo(picture).isReadable())
        return;
    // Without a host the map is empty, so the firmware parts are sent as empty texts. Rows come
    // first in rowsXcolumns: 30 patches in X and 20 in Y read "20 X 30".
    const QMap<QString, QString> units = host ? host->readUnitFirmwareVersions() : QMap<QString, QString>();
    const char* serial = Zudiruv_Get_s_pSerialNumber2();
    const WebServiceContext::TextParts parts = {
        {QStringLiteral("tessoraVersion"), programFullVersion()},
        {QStringLiteral("kandrelVersion"), deviceLibraryVersionString()},
        {QStringLiteral("instrument"), host ? host->connectedInstrument().modelName : QString()},
        {QStringLiteral("rowsXcolumns"), QStringLiteral("%1 X %2").arg(t->Patches_Y).arg(t->Patches_X)},
        {QStringLiteral("jobName"), jobName},
        {QStringLiteral("serialNumber"), QString::fromLatin1(serial ? serial : "")},
        {QStringLiteral("platformFirmwareVersion"), units.value(QStringLiteral("Platform"))},
        {QStringLiteral("sensingUnitFirmwareVersion"), units.value(QStringLiteral("SensingUnit"))},
        {QStringLiteral("clientCommentPart"), comment},
    };
    // If the chart info cannot be written, an empty path is passed in its place and the report is
    // still posted.
    const QString chartInfo = RecognitionFiles::chartInfo(jobName);
    upload = WebServiceContext::instance().postFailedRecognition(network, parts, picture,
        writeChartInfo(chartInfo) ? chartInfo : QString());
}

// On a loss the user can no longer start, edit or go forward, but Previous and Home stay enabled
// so that the page can be left. stepBusy is cleared in both directions.
void GStepRecognizeTarget::instrumentConnectionChanged(bool connected)
{
    ui.btnStart->setEnabled(connected);
    ui.groupBoxIndicateTarget->setEnabled(connected);
    ui.btnAdditionalOptions->setEnabled(connected);
    if (wizard)
        wizard->stepBusy = false;
    setNavigation(connected, true);
}

void GStepRecognizeTarget::chartPictureZoomIn()
{
    // Undone exactly by one step of zooming out, as 2 * 0.5 is 1; no limit is set here.
    view->scale(2, 2);
}

void GStepRecognizeTarget::chartPictureZoomOut()
{
    view->scale(0.5, 0.5);
}
