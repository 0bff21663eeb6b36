// The GUI side of the insert-target page: instructions, the run's start, its events, questions and
// cancel. The worker's routine is in GStepInsertTargetRoutine.cpp.
#include "chart/positioning/GStepInsertTarget.h"

#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/InstrumentUse.h"
#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "foundation/VersionTexts.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/camera.h"
#include "kandrel/link.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMovie>

namespace {

// What showInstructions picks for one family of instruments. The starting values, an empty
// animation and a null instruction, mean that no family matched; the null also marks a possible
// key table.
struct InstructionRow {
    const char* animation; // under ":/Devices/Images/Devices/"
    const char* instruction;
    bool initializeStatus;
};

const char* const AnimationFolder = ":/Devices/Images/Devices/";

} // namespace

QString GStepInsertTarget::pageTitle()
{
    return tr("Insert Target");
}

GStepInsertTarget::GStepInsertTarget(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
{
    ui.setupUi(this);
    skipBack = true;
    cancelledByUser = false;
    autoStarted = false;
    connect(ui.insertButton, &QToolButton::clicked, this, &GStepInsertTarget::InsertTargetButtonClicked);
    connect(ui.cancelButton, &QToolButton::clicked, this, &GStepInsertTarget::CancelButtonClicked);
    // The worker waits while the main window shows a warning of the device library.
    QWidget* mainWindow = wizard && wizard->host() ? wizard->host()->hostWidget() : nullptr;
    // The relay is set up only when there is a box for the main window; the box is moved into the
    // worker, which then owns it.
    if (WarningRelay::Box box = WarningRelay::slotBox(mainWindow))
        worker.relayWarningsTo(mainWindow, std::move(box));
}

GStepInsertTarget::~GStepInsertTarget()
{
    // Only a running worker needs ending: cancelling marks the wizard cancelled, and that mark
    // would outlive the page (rebuilt when the wizard returns to its start) and cancel the next
    // measurement.
    if (worker.isRunning()) {
        // Warnings are given up first, because cancelInsert does not return until the worker has
        // ended and a wait for an answer would hold that up.
        worker.giveUpWarnings();
        cancelInsert();
    }
}

// Read afresh at each call, so it shows the link as it is now. The member `instrument` is the copy
// leaveStep takes at the start of a run.
WizardInstrument GStepInsertTarget::currentInstrument() const
{
    return wizard && wizard->host() ? wizard->host()->connectedInstrument() : WizardInstrument{};
}

bool GStepInsertTarget::instrumentConnected() const
{
    // One snapshot serves both tests, so they speak of the same state of the link.
    const WizardInstrument now = currentInstrument();
    return now.connectionExists && now.connected;
}

// With a given measurement the page neither asks for an instrument nor starts the worker.
bool GStepInsertTarget::givenMeasurement() const
{
    const GJobsManager* manager = wizard ? wizard->getJobsManager() : nullptr;
    return manager && manager->givenMeasurement;
}

void GStepInsertTarget::setNavigationButtonsEnabled(bool enabled)
{
    if (WizardHost* host = wizard ? wizard->host() : nullptr) {
        host->nextButton()->setEnabled(enabled);
        host->previousButton()->setEnabled(enabled);
        host->homeButton()->setEnabled(enabled);
    }
}

QString GStepInsertTarget::keyTableInstruction()
{
    // The key is asked for only once Next has started the insertion.
    return tr("Please insert the target and click Next, then press the instrument's key.");
}

void GStepInsertTarget::showInstructions()
{
    const WizardInstrument now = currentInstrument();
    const bool connected = now.connectionExists && now.connected;
    // A connected device is named by its own model text, an existing but unconnected one by its
    // configured type name. With neither, the model is empty and no family matches by name.
    const QString model = connected ? deviceModelText() : now.connectionExists ? now.typeName : QString();
    const bool qmxVq = connected ? now.pvq : now.typeQmxVq;
    ui.labelCurrentStatus->hide();
    ui.labelUnmeasuredPages->hide();

    using ModelWords::Case;
    const bool pivra = ModelWords::hasPivra(model, Case::AnyCase);
    // The order of the tests below matters, special before general: the T40, vq and S2 tables also
    // carry the Pivra word and would all end in the plain Pivra row if that came first. The same
    // holds for qmxVq before Qmx, and for Nox with vq before Nox alone.
    InstructionRow row{"", nullptr, false};
    if (pivra && ModelWords::hasT40(model, Case::AnyCase))
        row = {"InsertTargetZudiruvT40.gif", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target."), true};
    else if (pivra && ModelWords::hasVqAnywhere(model, Case::AnyCase))
        row = {"InsertTargetPivravq.gif", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target."), true};
    else if (pivra && ModelWords::hasS2(model, Case::AnyCase))
        row = {"InsertTargetPivraS2.gif", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target."), true};
    else if (pivra)
        row = {"InsertTargetPivra.gif", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target."), true};
    else if (now.vqSpectralUnit)
        row = {"InsertTargetZudiruvQMXvqSpectralUnit.gif",
            QT_TRANSLATE_NOOP("Step_InsertTarget", "Please position the Zudiruv vq spectral unit and click next."), false};
    else if (qmxVq)
        row = {"InsertTargetQMXvq.png", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target and click next."), false};
    else if (ModelWords::hasQmx(model, Case::AnyCase))
        row = {"InsertTargetQMX.png", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please insert target and click next."), false};
    else if (ModelWords::hasNox(model, Case::AnyCase) && ModelWords::hasVq(model, Case::AnyCase))
        row = {"InsertTargetZudiruvnox.png", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please position the Zudiruv and click next."), false};
    else if (ModelWords::hasNox(model, Case::AnyCase))
        row = {"InsertTargetZudiruvnox.png", QT_TRANSLATE_NOOP("Step_InsertTarget", "Please position the Zudiruvnox and click next."), false};

    if (row.initializeStatus) {
        ui.labelCurrentStatus->setText(tr("Initialize instrument"));
        ui.labelCurrentStatus->show();
    }
    // The remaining tables take the sheet in on their key; only without a connection is the
    // instrument disconnected.
    keyTable = connected && !row.instruction;
    // The rows are marked for translation under the context "Step_InsertTarget", so they have to
    // be looked up under that context and not with tr(), which uses the class's own.
    ui.labelUserInstructions->setText(row.instruction ? QCoreApplication::translate("Step_InsertTarget", row.instruction)
            : keyTable ? keyTableInstruction()
                       : QStringLiteral("Instrument disconnected."));
    const bool pivraTable = now.pivra;
    ui.insertButton->setVisible(pivraTable);
    // Insert stays off until a run has failed or been cancelled; it is the way to start again.
    ui.insertButton->setEnabled(false);
    ui.cancelButton->setVisible(pivraTable || keyTable);
    // A key table shows Cancel greyed out, as there is nothing to cancel until leaveStep has
    // started the worker.
    ui.cancelButton->setEnabled(pivraTable);

    const QString path = *row.animation ? QLatin1String(AnimationFolder) + QLatin1String(row.animation) : QString();
    if (movie)
        movie->stop();
    // An empty movie stands in where there is no picture, so `movie` can be used without a null
    // test from here on; being invalid, it is not started.
    movie = path.isEmpty() ? std::make_shared<QMovie>() : std::make_shared<QMovie>(path);
    ui.labelAnimation->clear();
    ui.labelAnimation->setMovie(movie.get());
    if (movie->isValid())
        movie->start();
}

void GStepInsertTarget::enterStep()
{
    // The run succeeded while the wizard was not showing this page. The entry that follows is used
    // up here once, since handling it normally would reset `accepted` and could take the target in
    // again.
    if (insertedWhilePassedOver) {
        insertedWhilePassedOver = false;
        return;
    }
    cancelledByUser = false;
    accepted = false;
    showInstructions();

    QString rotate;
    // A missing value, or a text that is not a number, counts as not rotated.
    const bool rotated = wizard && wizard->job && wizard->job->getValue(QStringLiteral("Rotate180"), rotate) && rotate.toInt() != 0;
    ui.labelWarningRotate->setText(rotated ? tr("Warning: target must be rotated!") : QString());

    if (instrumentConnected()) {
        const WizardInstrument now = currentInstrument();
        if (now.pivra) {
            // The entry itself starts the worker here, through the same path that Next takes.
            leaveStep(); // a Pivra table takes the target in at once
        } else if (now.pvq) {
            InstrumentUse use;
            Zudiruv_SendString("GV\r");
            Zudiruv_WaitFor(3, 0);
        }
    } else if (!givenMeasurement()) {
        // Returning here skips the one-click settings and the page list below. A given measurement
        // does not come this way, as it needs no instrument.
        reportRunFailure(wizard, nullptr, tr("Tessora"), tr("Please connect the instrument."), false);
        return;
    }

    if (wizard && wizard->oneClickRun) {
        ui.labelUserInstructions->hide();
        const ZudiruvTarget* record = wizard->job ? wizard->job->target : nullptr;
        // With neither automatic method, the manual positioning step gets its mode from the job.
        // Just the presence of Pos0 or Pos1 counts, not its content: either one gives mask 12,
        // none gives 64.
        if (record && !record->Use_AutoPositioning && !record->Use_AutoRecognition) {
            QString stored;
            const bool positions = wizard->job->getValue(QStringLiteral("Pos0"), stored)
                || wizard->job->getValue(QStringLiteral("Pos1"), stored);
            wizard->setStepModeMask(StepKind::ManualPositioning, positions ? 12 : 64);
            // The new mask has to be set before the visibility is worked out from it.
            wizard->updateStepVisibility();
        }
    }
    if (wizard && wizard->qrPageTracking)
        updateUnmeasuredPages();
}

void GStepInsertTarget::leaveStep()
{
    if (!wizard)
        return;
    // Moving back or closing the wizard is not a start: a running insertion is cancelled and the
    // page lets go.
    if (wizard->lastMoveBackward || wizard->isLeaving()) {
        // Nothing may go on driving the instrument behind the page that comes next.
        if (worker.isRunning())
            cancelInsert();
        accepted = true;
        return;
    }
    // The second pass after a success: runSucceeded has set `accepted` and moves the wizard on,
    // which must not start another insertion.
    if (worker.isFinished() && accepted)
        return;

    // From here the page counts as busy. Success, failure, cancel and a change of the connection
    // each lift this again; a new way out of a run has to do so too.
    wizard->stepBusy = true;
    setNavigationButtonsEnabled(false);
    accepted = false;
    if (givenMeasurement()) {
        accepted = true;
        return;
    }
    WizardHost* host = wizard->host();
    // The run keeps this copy, so showProgressText judges by the instrument the run began with
    // even if the link changes.
    instrument = currentInstrument();
    if (instrument.pvq && host && !host->checkGvCommand()) {
        spectralUnitDetached();
        // Treating the detached unit as a lost connection also lifts stepBusy and turns Next off,
        // so the worker is not started.
        instrumentConnectionChanged(false);
        accepted = false;
        return;
    }
    ui.labelUnmeasuredPages->hide();
    ui.labelCurrentStatus->clear();
    if (keyTable) {
        // The table waits for its key: say so, and let the wait be cancelled.
        ui.labelUserInstructions->setText(tr("Insert the target and press the instrument's key to pull it in."));
        ui.cancelButton->setEnabled(true);
    } else {
        ui.labelUserInstructions->hide();
    }
    // Texts of an earlier run are dropped before the worker starts, or a later failure could
    // report the old reason.
    statusText.clear();
    errorText.clear();
    // Started last, when the page's state is ready for the events the worker posts.
    worker.start(QThread::InheritPriority);
}

// Where the worker's progress reaches the page: it posts events, and the widgets are changed here
// on the GUI thread. Program events with an unknown subtype are taken as handled; all others go to
// the base class.
bool GStepInsertTarget::event(QEvent* event)
{
    if (!GEvent::isGEvent(event))
        return GBaseStep::event(event);
    switch (static_cast<GEvent*>(event)->subType) {
    case GEvent::ShowPreparationText:
        showProgressText();
        break;
    case GEvent::HideProgressText:
        ui.labelCurrentStatus->hide();
        ui.labelUserInstructions->show();
        break;
    // Also reached after a cancel; moveHomeAndResetImage tells the two apart by cancelledByUser.
    case GEvent::InsertTargetFailed:
        moveHomeAndResetImage();
        break;
    case GEvent::InsertTargetDone:
        runSucceeded();
        break;
    case GEvent::AcquiringImage:
        ui.labelCurrentStatus->setText(tr("Acquiring and transferring image"));
        ui.labelCurrentStatus->show();
        if (wizard && wizard->oneClickRun)
            wizard->displayTaskInSplashScreen(ui.labelCurrentStatus->text());
        break;
    case GEvent::QrCodeJobDetected:
        ui.labelCurrentStatus->setText(tr("Job in QR-code detected: %1").arg(wizard && wizard->job ? wizard->job->name : QString()));
        ui.labelCurrentStatus->show();
        if (wizard && wizard->oneClickRun)
            wizard->displayTaskInSplashScreen(ui.labelCurrentStatus->text());
        break;
    case GEvent::WorkerQuestion:
        showQuestion();
        break;
    default:
        break;
    }
    return true;
}

void GStepInsertTarget::runSucceeded()
{
    // The worker posts its success as its last act; let it end before the wizard asks again.
    worker.wait();
    accepted = true;
    if (!wizard)
        return;
    // Noted before the wizard moves on, because NextButtonClicked may change which page is shown.
    insertedWhilePassedOver = !wizard->isStepVisible(this);
    wizard->stepBusy = false;
    // This leads back into leaveStep, which lets the page go because the worker has finished and
    // `accepted` is set.
    wizard->NextButtonClicked();
}

void GStepInsertTarget::showProgressText()
{
    const QString model = deviceModelText();
    QString text;
    // Vq is tested before Nox, so a model with both words reads "Calibrating...".
    if (ModelWords::hasVq(model, ModelWords::Case::Exact)) {
        text = tr("Calibrating...");
    } else if (ModelWords::hasNox(model, ModelWords::Case::Exact)) {
        text = tr("Configure instrument...");
    } else if (instrument.qmx) {
        // A Qmx may match neither case; the text then stays empty and the label keeps what it has,
        // which leaveStep cleared at the start.
        const Job* current = job();
        const ZudiruvTarget* record = target();
        if (wizard->jobKind == 2 && current && current->commandList.isEmpty())
            text = tr("Calibrating");
        else if (record && record->Use_AutoRecognition == 0)
            text = tr("Move to start position");
    } else {
        text = tr("Calibrating...");
    }
    if (!text.isEmpty()) {
        ui.labelCurrentStatus->setText(text);
        if (wizard->oneClickRun)
            wizard->displayTaskInSplashScreen(text);
    }
    ui.labelCurrentStatus->show();
    ui.labelUserInstructions->hide();
    ui.labelWarningRotate->hide();
}

void GStepInsertTarget::moveHomeAndResetImage()
{
    cancelStep();
    // A cancel by the user is no error: the busy cursor set by CancelButtonClicked is taken back
    // and no message appears.
    if (cancelledByUser) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        cancelledByUser = false;
        ui.labelCurrentStatus->clear();
    } else {
        ui.labelCurrentStatus->setText(statusText);
        ui.labelCurrentStatus->setVisible(!statusText.isEmpty());
        // An error text is reported to the user. Without one the status label has to do, and a
        // command line run is ended with the status text, or a general sentence if that is empty
        // too.
        if (!errorText.isEmpty())
            reportRunFailure(wizard, nullptr, tr("Tessora"), errorText);
        else
            endCommandLineRunAfterWorkerFailure(wizard,
                statusText.isEmpty() ? tr("The instrument could not be readied for the measurement.") : statusText,
                worker.firstWarning());
        errorText.clear();
    }
    // Nothing waits for the key any more: the instruction is the one for a new start.
    if (keyTable)
        ui.labelUserInstructions->setText(keyTableInstruction());
    ui.labelUserInstructions->show();
    if (wizard && wizard->qrPageTracking)
        updateUnmeasuredPages();
    if (wizard)
        wizard->stepBusy = false;
    setNavigationButtonsEnabled(true);
    accepted = false;

    // Asks the link again instead of using the run's copy, as commands are sent to the instrument
    // below.
    if (currentInstrument().qmx) {
        // The next run starts from scratch: a new picture, the head up and home.
        InstrumentUse use;
        if (ZudiruvTarget* record = target())
            Zudiruv_ResetImage(record);
        // The QR code values belong to the picture just reset and must not be applied to the next
        // one.
        wizard->stepValues.remove(Constants::QrCodeParametersKey);
        // The head is raised before the table travels home, since a lowered head would be dragged
        // along; the flag is cleared with it so that the command is not sent twice.
        if (headLowered()) {
            Zudiruv_SendCommand("U\r");
            setHeadLowered(false);
        }
        Zudiruv_moveabsxy(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY());
    }
    ui.insertButton->setEnabled(true);
}

QSet<int> GStepInsertTarget::measuredPages(const QVariant& value)
{
    // The exact type is tested as well, because canConvert alone also accepts values that would
    // merely be converted. Anything else is read as a list: repeated pages merge, and an empty
    // value gives an empty set.
    if (value.canConvert<QSet<int>>() && value.metaType() == QMetaType::fromType<QSet<int>>())
        return value.value<QSet<int>>();
    QSet<int> pages;
    for (const QVariant& page : value.toList())
        pages.insert(page.toInt());
    return pages;
}

void GStepInsertTarget::updateUnmeasuredPages()
{
    // The wizard is used below without a null test, so callers have to check it first.
    const ZudiruvTarget* record = target();
    if (!record)
        return;
    if (record->Number_of_Pages == 1) {
        ui.labelUnmeasuredPages->hide();
        return;
    }
    // No entry for measured pages leaves the label as it is.
    if (!wizard->stepValues.contains(Constants::MeasuredPagesKey))
        return;
    const QSet<int> measured = measuredPages(wizard->stepValues.value(Constants::MeasuredPagesKey));
    // Compares counts and not page numbers, which relies on the set holding only pages of this
    // chart.
    if (measured.size() >= record->Number_of_Pages) {
        ui.labelUnmeasuredPages->hide();
        return;
    }
    // With four pages and 1 and 3 measured, the label reads "Unmeasured pages: 2 4".
    QString text = tr("Unmeasured pages: ");
    for (int page = 1; page <= record->Number_of_Pages; ++page)
        if (!measured.contains(page))
            text += QString::number(page) + QLatin1Char(' ');
    ui.labelUnmeasuredPages->setText(text);
    ui.labelUnmeasuredPages->show();
}

// The GUI half of askQuestionFromWorker. The texts are copied under the mutex, which is then
// released while the box is open: a cancel during that time needs the same mutex on this same
// thread and would otherwise block for good.
void GStepInsertTarget::showQuestion()
{
    QString title, text, button;
    {
        QMutexLocker locker(&mutex);
        if (!questionPending)
            return; // declined by a cancel meanwhile
        title = questionTitle;
        text = questionText;
        button = questionButton;
    }
    QMessageBox::StandardButton clicked = QMessageBox::Cancel;
    // `clicked` keeps its starting value Cancel on this path, which makes the answer no.
    if (wizard && wizard->commandLineRun) {
        // Nobody answers: the run ends, and the worker hears the question declined.
        reportRunFailure(wizard, nullptr, title, text);
    } else {
        // The splash window is hidden so that it does not cover the question. It is tested again
        // afterwards because it may have gone while the box was open.
        const bool splashShown = activeLoadWindow && activeLoadWindow->isVisible();
        if (splashShown)
            activeLoadWindow->hide();
        clicked = PromptService::ask(
            {PromptService::Kind::Question, nullptr, title, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel},
            {{QMessageBox::Yes, button}, {QMessageBox::Cancel, tr("Cancel")}});
        if (splashShown && activeLoadWindow)
            activeLoadWindow->show();
    }
    QMutexLocker locker(&mutex);
    // A cancel may have declined the question while the box was open; a late Yes must not change
    // that answer.
    if (!questionPending)
        return;
    answer = clicked == QMessageBox::Yes;
    questionPending = false;
    // questionPending is cleared before the wake, as the worker's loop goes on sleeping while it
    // is set.
    answerReady.wakeAll();
}

// Runs on the worker's thread and blocks it until the GUI thread has answered. It must not be
// called from the GUI thread, which would then wait for itself.
bool GStepInsertTarget::askQuestionFromWorker(const QString& title, const QString& text, const QString& button)
{
    QMutexLocker locker(&mutex);
    // Tested under the mutex. cancelInsert marks the wizard cancelled before it takes the same
    // mutex, so either the cancel is seen here or cancelInsert finds the pending question and
    // declines it; the worker cannot be left waiting.
    if (wizardCancelled())
        return false;
    questionTitle = title;
    questionText = text;
    questionButton = button;
    answer = false;
    questionPending = true;
    // Posted with the mutex held: showQuestion cannot read the question until wait() below has
    // released it.
    post(GEvent::WorkerQuestion);
    // The loop guards against wake-ups that bring no answer.
    while (questionPending)
        answerReady.wait(&mutex);
    return answer;
}

// Ends a running insertion and returns only when the worker has finished. It works in the order
// flags, pending question, wait: the flags stop the worker's routine and the question frees it if
// it is asleep. The cancel mark on the wizard is left set.
void GStepInsertTarget::cancelInsert()
{
    Zudiruv_Set_s_bCancel(1);
    if (wizard)
        wizard->setCancelRequested(true);
    {
        // A question the worker waits on counts as declined.
        QMutexLocker locker(&mutex);
        if (questionPending) {
            answer = false;
            questionPending = false;
            answerReady.wakeAll();
        }
    }
    if (worker.isRunning()) {
        // The worker may still need the GUI thread (a warning box it waits for): serve events until
        // it has ended, without polling.
        QEventLoop loop;
        // Connected before isRunning is asked again: a worker that ends in between is then caught
        // by one or the other, and the loop cannot wait for a signal already sent. User input is
        // held back so that no click starts something new meanwhile.
        connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        if (worker.isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Lowered only after the worker has ended: sooner, it could miss the cancel; left up, it would
    // stop the next run.
    Zudiruv_Set_s_bCancel(0);
    if (movie && movie->isValid())
        movie->stop();
}

void GStepInsertTarget::CancelButtonClicked()
{
    // Set before cancelInsert, which serves events while it waits, so the worker's failure event
    // may be handled inside that call and must already find the mark.
    cancelledByUser = true;
    if (worker.isRunning()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cancelInsert();
    } else {
        // Without a running worker no failure follows to clear the mark, and left set it would
        // silence the next real error.
        cancelledByUser = false;
    }
    if (wizard)
        wizard->stepBusy = false;
    setNavigationButtonsEnabled(true);
    accepted = false;
    ui.insertButton->setEnabled(true);
}

void GStepInsertTarget::InsertTargetButtonClicked()
{
    // Starts over as if the page had been entered anew. On a Pivra table that takes the target in
    // again.
    enterStep();
}

void GStepInsertTarget::instrumentConnectionChanged(bool connected)
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (connected) {
        wizard->stepBusy = false;
        if (host)
            host->nextButton()->setEnabled(true);
    } else {
        // Waits for the worker to end, so the buttons below are set after the run is over.
        cancelInsert();
        if (wizard)
            wizard->stepBusy = false;
        if (host) {
            host->nextButton()->setEnabled(false);
            host->previousButton()->setEnabled(false);
            host->homeButton()->setEnabled(false);
        }
    }
    // After a lost connection the net effect is that just Next is off: the user can still go back
    // or home.
    if (host) {
        host->previousButton()->setEnabled(true);
        host->homeButton()->setEnabled(true);
    }
    // The instruction names what the link has now.
    if (!worker.isRunning())
        showInstructions();
}

void GStepInsertTarget::runOneClick()
{
    // With autoStarted set, the page is put back as after a failed run and the mark is cleared, so
    // the next call presses Next again.
    if (autoStarted) {
        moveHomeAndResetImage();
        setNavigationButtonsEnabled(true);
        autoStarted = false;
        return;
    }
    // Emitting the signal works even while the button is disabled, where click() would do nothing.
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        emit host->nextButton()->clicked();
}

// Leaves the state of the buttons alone and moves the wizard on by sending Next's clicked signal.
void GStepInsertTarget::enableNavigation()
{
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        emit host->nextButton()->clicked();
}
