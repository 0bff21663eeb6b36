/*
 * Verifies the sensing unit in a worker thread and, if a calibration target was chosen, lets the
 * user calibrate it with two device commands. enterStep starts the thread, whose queued signals
 * lock the navigation, show the verdict and enable the buttons. Both buttons lead to calibrate,
 * which waits for the unit in the page's own thread. The calibrating flag and the check for a
 * running verifier keep a calibration and a verification from overlapping, and leaveStep gives the
 * wizard a fresh job.
 */
#include "chart/calibration/GStepTargetCalibration.h"

#include "ui_Step_TargetCalibration.h"

#include "chart/calibration/CalibrationToolWizard.h"
#include "chart/calibration/SensingUnitVerification.h"
#include "chart/calibration/TargetCalibrationThread.h"

#include "foundation/Constants.h"
#include "foundation/DeviceWaitPump.h"
#include "foundation/InstrumentUse.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "kandrel/link.h"
#include "kandrel/target.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>

namespace {

constexpr int kCalibrationSeconds = 360;
constexpr int kReplyOk = 3;

} // namespace

GStepTargetCalibration::GStepTargetCalibration(GBaseWizard* wizard)
    : GBaseStep(QCoreApplication::translate("Tessora", "Target Calibration"), wizard)
    , ui(std::make_unique<Ui_Step_TargetCalibration>())
{
    ui->setupUi(this);
    // Both buttons stay disabled until a verification with a calibration target has finished.
    ui->beginCalibration->setEnabled(false);
    ui->beginAdditionalHeightCalibration->setEnabled(false);
    ui->lblCalibrationProcess->show();
    ui->lblCalibrationStatus->show();
    connect(ui->beginCalibration, &QToolButton::clicked, this, &GStepTargetCalibration::beginCalibration);
    connect(ui->beginAdditionalHeightCalibration, &QToolButton::clicked, this,
        &GStepTargetCalibration::beginAdditionalHeightCalibration);
}

GStepTargetCalibration::~GStepTargetCalibration() = default;

// Also called by instrumentConnectionChanged when the link returns, so it must cope with being run
// repeatedly on the same page.
void GStepTargetCalibration::enterStep()
{
    const WizardInstrument instrument = wizard && wizard->host() ? wizard->host()->connectedInstrument() : WizardInstrument{};
    if (!instrument.connectionExists || !instrument.connected) {
        PromptService::warning(nullptr, QCoreApplication::translate("Tessora", "Tessora"), tr("Please connect the instrument."));
        return;
    }
    const CalibrationTargetChoice choice = chosenCalibrationTarget(wizard);
    calibrationTargetChosen = choice.calibrationTarget;
    targetSizeX = choice.width;
    targetSizeY = choice.height;

    // The previous verification ends before the next one talks to the unit.
    verifier.reset();
    verifier = std::make_shared<TargetCalibrationThread>(targetSizeX, targetSizeY);
    // Queued, so that the slots, which change widgets, run from the page's event loop and not in
    // the worker thread.
    connect(verifier.get(), &TargetCalibrationThread::verificationStarted, this,
        &GStepTargetCalibration::verificationStarted, Qt::QueuedConnection);
    connect(verifier.get(), &TargetCalibrationThread::verificationFinished, this,
        &GStepTargetCalibration::verificationFinished, Qt::QueuedConnection);
    verifier->start(QThread::InheritPriority);
}

// Calls must come in pairs: Qt stacks override cursors, so a lock without its unlock would leave
// the busy cursor on. Without a host the buttons are skipped, but the cursor still changes.
void GStepTargetCalibration::setNavigationLocked(bool locked)
{
    if (wizard)
        wizard->stepBusy = locked;
    if (const WizardHost* host = wizard ? wizard->host() : nullptr)
        for (QAbstractButton* button : {host->nextButton(), host->previousButton(), host->homeButton()})
            button->setEnabled(!locked);
    if (locked)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void GStepTargetCalibration::showState(const QString& icon, const QString& text)
{
    ui->lblCalibrationStatus->setPixmap(QPixmap(icon));
    ui->lblCalibrationProcess->setText(text);
}

void GStepTargetCalibration::verificationStarted()
{
    setNavigationLocked(true);
    showState(Constants::IconProgress, tr("Verification has started."));
}

void GStepTargetCalibration::verificationFinished(QString result)
{
    // Unlocks what verificationStarted locked, whatever the verdict.
    setNavigationLocked(false);
    switch (judgeSensingUnitVerification(result)) {
    case SensingUnitVerdict::Calibrated:
        showState(Constants::IconDoneAll, tr("Sensing unit is calibrated."));
        break;
    case SensingUnitVerdict::CalibrationNecessary:
        showState(Constants::IconError, calibrationTargetChosen
                ? tr("Calibration is necessary, Sensing Unit calibration is available.")
                : tr("Calibration is necessary, rerun the verification using a calibration target."));
        break;
    case SensingUnitVerdict::Failed:
        showState(Constants::IconError, tr("Verification has failed."));
        break;
    }
    // Depends on the chart alone: the buttons are enabled after a failed or a good verification
    // too.
    if (calibrationTargetChosen) {
        ui->beginCalibration->setEnabled(true);
        ui->beginAdditionalHeightCalibration->setEnabled(true);
    }
}

void GStepTargetCalibration::beginCalibration()
{
    calibrate({"CSU=1,1", tr("Calibration in progress."),
        tr("Successful. For calibration of additional height please insert electrostatic holder.\n"
           "If you do not have one please skip this step."),
        tr("Calibration failed.")});
}

void GStepTargetCalibration::beginAdditionalHeightCalibration()
{
    calibrate({"CSU=2,1", tr("Additional height calibration in progress."), tr("Sensing unit calibration successful."),
        tr("Additional height calibration failed.")});
}

// Sends one command and blocks until the unit answers or the wait ends, showing the progress,
// success or failure text from the given set.
void GStepTargetCalibration::calibrate(const Calibration& calibration)
{
    // The pump and processEvents can run slots while this method is still active, so the flag
    // guards against a second entry; a running verification is also talking to the unit.
    if (calibrating || (verifier && verifier->isRunning()))
        return;
    calibrating = true;
    ui->beginCalibration->setEnabled(false);
    ui->beginAdditionalHeightCalibration->setEnabled(false);
    setNavigationLocked(true);
    showState(Constants::IconProgress, calibration.progress);

    int answer = 0;
    {
        // The block ends the instrument use and the pump before the result is shown and the
        // held-back input is processed.
        InstrumentUse use;
        DeviceWaitPump pump; // paints the page while the unit works; the user's input waits
        // The unit takes these two commands without a line end.
        Zudiruv_SendString(calibration.command);
        answer = Zudiruv_WaitFor(kCalibrationSeconds, 1);
    }
    // Any answer other than kReplyOk counts as a failure.
    if (answer == kReplyOk)
        showState(Constants::IconDoneAll, calibration.success);
    else
        showState(Constants::IconError, calibration.failure);
    // Clicks made during the wait were held back; they reach the still disabled buttons now and
    // start nothing.
    QCoreApplication::processEvents();
    // Enabled after a failure as well, so the user can try again without a new verification.
    ui->beginCalibration->setEnabled(true);
    ui->beginAdditionalHeightCalibration->setEnabled(true);
    setNavigationLocked(false);
    // Cleared last: a reconnection handled in processEvents above still sees the flag and does not
    // start a verification.
    calibrating = false;
}

void GStepTargetCalibration::instrumentConnectionChanged(bool connected)
{
    if (!connected) {
        ui->beginCalibration->setEnabled(false);
        ui->beginAdditionalHeightCalibration->setEnabled(false);
        return;
    }
    // A restored link starts a new verification, unless the unit is already in use by this page.
    if (!calibrating && !(verifier && verifier->isRunning()))
        enterStep();
}

// Runs the same way in both directions, so going back also discards the current job.
void GStepTargetCalibration::leaveStep()
{
    if (!wizard)
        return;
    // The next pass through the tool starts from an empty default target.
    auto* fresh = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
    fresh->createDefaultTarget();
    // A job the wizard does not own is left alone; the fresh one always belongs to the wizard, so
    // ownsJob is set with it.
    if (wizard->ownsJob)
        delete wizard->job;
    wizard->job = fresh;
    wizard->ownsJob = true;
    Zudiruv_UpdateTargetData(fresh->target);
}
