// The wizard base: pages, modes and navigation.
#include "wizard/GBaseWizard.h"

#include "wizard/GBaseStep.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/Job.h"

#include "foundation/Constants.h"
#include "foundation/ErrorLine.h"
#include "foundation/GivenJob.h"
#include "foundation/LinkLoss.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/ObjectRegistry.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

#include "kandrel/session.h"
#include "kandrel/settings.h"

namespace {

// The main window's wizard services: the main window itself, or the host it registered.
WizardHost* hostOf(QWidget* mainWindow)
{
    // A registered host counts only when it serves this very window; a wizard given another widget
    // gets no host.
    if (auto* host = dynamic_cast<WizardHost*>(mainWindow))
        return host;
    WizardHost* registered = mainWindow ? registeredObject<WizardHost>(QStringLiteral("WizardHost")) : nullptr;
    return registered && registered->hostWidget() == mainWindow ? registered : nullptr;
}

} // namespace

GBaseWizard::GBaseWizard(QWidget* mainWindowWidget, const QString& wizardTitle)
    : WorkflowPage(wizardTitle)
    , host_(hostOf(mainWindowWidget))
{
    useNativeMeasurementFiles();
    // Without a host there is no stack, no connection and no layout, which is why many methods
    // below test `steps` or `host_`.
    if (!host_)
        return;
    commandLineRun = host_->commandLineRun();
    steps = new WizardSteps;
    // Queued, so the navigation starts from the event loop after the button has finished handling
    // its click, and not inside it.
    connect(host_->nextButton(), &QAbstractButton::clicked, this, &GBaseWizard::NextButtonClicked, Qt::QueuedConnection);
    connect(host_->previousButton(), &QAbstractButton::clicked, this, &GBaseWizard::PreviousButtonClicked,
            Qt::QueuedConnection);
    connect(host_->homeButton(), &QAbstractButton::clicked, this, &GBaseWizard::HomeButtonClicked, Qt::QueuedConnection);
    connect(host_->stepIconList(), &QListWidget::itemPressed, this, &GBaseWizard::StepIconClicked);
    connect(steps, &WizardSteps::animationFinished, this, &GBaseWizard::AnimationFinished);
    if (QObject* source = host_->signalSource()) {
        // The source is known only as a QObject, so these connections go by signature text; a
        // changed name or parameter type shows at run time, not when compiling.
        connect(source, SIGNAL(advancedModeSelected(bool)), this, SLOT(AdvancedModeSelected(bool)));
        connect(source, SIGNAL(instrumentConnectionEnd(bool)), this, SLOT(InstrumentConnectionEnd(bool)));
    }
    auto* layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(steps);
    setLayout(layout);
    host_->pageStack()->addWidget(this);
}

GBaseWizard::~GBaseWizard()
{
    // The pages go first, while the wizard's members and its job still exist. Left to the widget's
    // own cleanup of its children, they would outlive both.
    deleteAllPages();
    delete job;
    delete jobTemplate;
}

namespace {

// Holds a later page's place in the breadcrumb until the page is made.
class StandInStep final : public GBaseStep {
public:
    using GBaseStep::GBaseStep;
    void enterStep() override {}
    void leaveStep() override {}
};

} // namespace

// Indexes run on from the stack into the waiting pages: with 3 pages in the stack, index 4 is the
// second waiting one. Asking for a waiting page makes it; stepOrStandIn and stepKindAt look
// without making. An index outside the range gives null.
GBaseStep* GBaseWizard::stepAt(int index) const
{
    if (!steps || index < 0)
        return nullptr;
    if (index < steps->count())
        return dynamic_cast<GBaseStep*>(steps->widget(index));
    index -= steps->count();
    return index < waitingSteps.size() ? madeStep(waitingSteps[index]) : nullptr;
}

GBaseStep* GBaseWizard::stepOrStandIn(int index) const
{
    const int inStack = steps ? steps->count() : 0;
    if (index < inStack)
        return stepAt(index);
    index -= inStack;
    return index < waitingSteps.size() ? waitingSteps[index].page : nullptr;
}

StepKind GBaseWizard::stepKindAt(int index) const
{
    const int waiting = index - (steps ? steps->count() : 0);
    if (waiting >= 0 && waiting < waitingSteps.size())
        return waitingSteps[waiting].kind;
    const GBaseStep* page = stepAt(index);
    return page ? page->stepKind() : StepKind::Unnamed;
}

int GBaseWizard::stepCount() const
{
    return steps ? steps->count() + static_cast<int>(waitingSteps.size()) : 0;
}

void GBaseWizard::addStep(GBaseStep* step, quint16 mask)
{
    // The stack's pages come before the waiting ones.
    joinWaitingSteps();
    step->modeMask = mask;
    // The first page gets no separator, so the breadcrumb begins with a title.
    if (stepCount() > 0)
        step->separatorItem = new QListWidgetItem(QStringLiteral("|"));
    step->titleItem = new QListWidgetItem(step->title);
    steps->addWidget(step);
}

void GBaseWizard::addWaitingStep(const QString& title, StepKind kind, quint16 mask,
                                 std::function<GBaseStep*()> make)
{
    auto* standIn = new StandInStep(title, this);
    standIn->modeMask = mask;
    if (stepCount() > 0)
        standIn->separatorItem = new QListWidgetItem(QStringLiteral("|"));
    standIn->titleItem = new QListWidgetItem(title);
    waitingSteps.append({standIn, kind, std::move(make)});
}

GBaseStep* GBaseWizard::madeStep(WaitingStep& waiting) const
{
    if (!waiting.make)
        return waiting.page;
    GBaseStep* page = std::exchange(waiting.make, nullptr)();
    page->takeBreadcrumbPlace(*waiting.page);
    delete std::exchange(waiting.page, page);
    return page;
}

void GBaseWizard::joinWaitingSteps()
{
    if (waitingSteps.isEmpty())
        return;
    for (WaitingStep& waiting : waitingSteps)
        madeStep(waiting);
    // The waiting list is emptied before the pages enter the stack, so that stepCount does not
    // count a page in both places.
    const QList<WaitingStep> joining = std::exchange(waitingSteps, {});
    for (const WaitingStep& waiting : joining)
        steps->addWidget(waiting.page);
}

void GBaseWizard::deleteWaitingSteps()
{
    while (!waitingSteps.isEmpty())
        delete waitingSteps.takeLast().page;
}

GBaseStep* GBaseWizard::findStep(StepKind kind) const
{
    if (kind == StepKind::Unnamed)
        return nullptr;
    const int inStack = steps ? steps->count() : 0;
    for (int i = 0; i < stepCount(); ++i) {
        // A page not made yet is made only when it is the one asked for.
        const int waiting = i - inStack;
        if (waiting >= 0 && waitingSteps[waiting].make && waitingSteps[waiting].kind != kind)
            continue;
        // A page with tabs answers through its current tab, so a step on another tab is not found.
        // The step returned can therefore be a part of the page at this index and not the page
        // itself.
        GBaseStep* page = stepAt(i);
        GBaseStep* active = page ? page->activeStep() : nullptr;
        if (active && active->stepKind() == kind)
            return active;
    }
    return nullptr;
}

void GBaseWizard::setStepModeMask(StepKind kind, int mask)
{
    if (kind == StepKind::Unnamed)
        return;
    for (int i = 0; i < stepCount(); ++i) {
        // Changes the first page of the kind and then stops. The breadcrumb follows at the next
        // updateStepVisibility.
        if (stepKindAt(i) == kind) {
            stepOrStandIn(i)->modeMask = quint16(mask);
            return;
        }
    }
}

int GBaseWizard::currentModeBit() const
{
    if (!host_)
        return 0;
    // The one-click run outranks the easy and advanced modes; within those, a unit's spot job
    // outranks a chosen job.
    if (oneClickRun)
        return OneClick;
    if (host_->easyMode())
        return noxSpotJobSelected ? EasyUnitSpotJob : jobSelected ? EasyJob : EasyNoJob;
    return noxSpotJobSelected ? AdvancedUnitSpotJob : jobSelected ? AdvancedJob : AdvancedNoJob;
}

bool GBaseWizard::isStepVisible(const GBaseStep* step) const
{
    const int bit = currentModeBit();
    // The mask must hold the whole bit of the mode. Without a host the bit is 0, and every page
    // that exists passes.
    return step && (step->modeMask & bit) == bit;
}

void GBaseWizard::updateStepVisibility()
{
    if (!steps)
        return;
    for (int i = 0; i < stepCount(); ++i) {
        GBaseStep* page = stepOrStandIn(i);
        const bool hidden = !isStepVisible(page);
        if (page->titleItem)
            page->titleItem->setHidden(hidden);
        if (page->separatorItem)
            page->separatorItem->setHidden(hidden);
    }
}

void GBaseWizard::findNextStep(bool forward)
{
    targetIndex = -1;
    const int count = stepCount();
    if (count == 0) {
        targetIndex = currentIndex;
        return;
    }
    // A target equal to the current index means there is nowhere to go, which the callers test.
    // Forward wraps after the last page, backward ends at page 0. From page 1 with page 2 hidden,
    // Next finds page 3; from the last page it finds page 0, if that is shown.
    int i = currentIndex + (forward ? 1 : -1);
    for (;;) {
        if (i > count - 1)
            i = 0;
        if (i < 0) {
            // Below the first page the search ends there: page 0 or no target at all.
            i = 0;
            const GBaseStep* first = stepAt(0);
            if (i != currentIndex && isStepVisible(first) && !first->skipBack)
                targetIndex = 0;
            else
                targetIndex = currentIndex;
            return;
        }
        // The search has gone full circle without finding a page to show.
        if (i == currentIndex) {
            targetIndex = currentIndex;
            return;
        }
        const GBaseStep* page = stepAt(i);
        if (isStepVisible(page) && !(forward ? page->skipForward : page->skipBack)) {
            targetIndex = i;
            return;
        }
        i += forward ? 1 : -1;
    }
}

void GBaseWizard::enterTargetStep()
{
    joinWaitingSteps();
    GBaseStep* page = stepAt(targetIndex);
    if (!page)
        return;
    writeMeasurementLog(QStringLiteral("Wizard_Step=") + page->title, false);
    page->selectStepItem();
    // The page fills itself before it slides into view. currentIndex names the old page until
    // AnimationFinished.
    page->enterStep();
}

// Returns the page that refused, or null when the move may go on. The refusing page can be a
// hidden one, so callers read the outcome from isCurrentStepAccepted, which looks at the current
// page.
GBaseStep* GBaseWizard::leaveCurrentStep()
{
    GBaseStep* current = stepAt(currentIndex);
    if (!current)
        return nullptr;
    current->leaveStep();
    if (!current->accepted)
        return current;
    // Runs once the page has accepted, and can still withdraw that, so `accepted` is tested again.
    current->afterLeaveStep();
    if (!current->accepted)
        return current;
    if (!(host_ && (host_->easyMode() || oneClickRun)) || lastMoveBackward)
        return nullptr;
    // Pages that only the advanced mode shows still give the job their values. Next from the last
    // shown page wraps to the first: the pages passed over are then the ones after the current page
    // (a template chosen in easy mode becomes a job on the hidden pages after it).
    // A handheld unit's spot job passes over only its own advanced pages: never the insertion and
    // the measuring of the table, which would start the instrument (and wait on it) unseen.
    const int advancedBit = noxSpotJobSelected ? AdvancedUnitSpotJob : jobSelected ? AdvancedJob : AdvancedNoJob;
    // Going from page 2 to page 5 runs pages 3 and 4; wrapping from page 2 to page 0 in a wizard
    // of 8 runs pages 3 to 7.
    const int passedOverEnd = targetIndex > currentIndex ? targetIndex : stepCount();
    for (int i = currentIndex + 1; i < passedOverEnd; ++i) {
        GBaseStep* hidden = stepAt(i);
        if (isStepVisible(hidden) || (hidden->modeMask & advancedBit) != advancedBit)
            continue;
        hidden->enterStep();
        hidden->leaveStep();
        if (!hidden->accepted) {
            // The refusal is put on the current page as well, since that is where the user stays
            // and what the callers test.
            current->accepted = false;
            return hidden;
        }
    }
    return nullptr;
}

bool GBaseWizard::isCurrentStepAccepted() const
{
    const GBaseStep* current = stepAt(currentIndex);
    return !current || current->accepted;
}

void GBaseWizard::setNavigationEnabled(bool on)
{
    host_->nextButton()->setEnabled(on);
    host_->previousButton()->setEnabled(on);
    host_->homeButton()->setEnabled(on);
}

void GBaseWizard::resetRunAtStart()
{
    if (QAbstractButton* qr = host_->qrCodeButton())
        qr->setEnabled(true);
    host_->setWizardButtonsEnabled(true);
    qrPageTracking = false;
    // Empties the QR text in both the working and the chosen job, so that neither brings it into
    // the next run.
    for (Job* j : {job, selectedJob.get()})
        if (j && j->target)
            j->target->QR_Code_Text[0] = '\0';
    stepValues.remove(QStringLiteral("MeasuredPages"));
    oneClickRun = false;
    setCancelRequested(false);
}

bool GBaseWizard::isCancelRequested() const
{
    // The lock lets the flag be read and set from different threads.
    QMutexLocker locker(&cancelLock_);
    return cancelRequested_;
}

void GBaseWizard::setCancelRequested(bool requested)
{
    QMutexLocker locker(&cancelLock_);
    cancelRequested_ = requested;
}

bool GBaseWizard::startNavigation(int which, bool backward)
{
    // 1 is Next, 2 Previous and 3 Home; AnimationFinished reads it when the slide is over. It is
    // kept even when the move is then turned down.
    lastNavigation = which;
    if (!isActive())
        return false;
    lastMoveBackward = backward;
    if (stepBusy)
        return false;
    // Moving on may enter, or pass through, any later page.
    joinWaitingSteps();
    return true;
}

void GBaseWizard::slideToTarget()
{
    // The buttons stay off while the slide runs, so no click can change targetIndex before
    // AnimationFinished has taken it over.
    setNavigationEnabled(false);
    steps->slideInIdx(targetIndex, WizardSteps::AUTOMATIC);
}

void GBaseWizard::NextButtonClicked()
{
    if (!startNavigation(1, false))
        return;
    findNextStep(true);
    if (targetIndex == currentIndex)
        return;
    // In the calibration tool, the way back to page 0 leads to the tools instead. The current page
    // is not left.
    if (targetIndex == 0 && title() == Constants::CalibrationToolTitle) {
        host_->toolsSelected();
        return;
    }
    if (targetIndex == 0 && Zudiruv_Get_s_bMultiMeasurementConditionEnabled() == 1)
        Zudiruv_SetMultiMeasurementCondition(0);
    // Must exist before the page is left: its last text becomes the reason given when a
    // command-line run is refused.
    const PromptService::Witness told;
    GBaseStep* refusing = leaveCurrentStep();
    if (!isCurrentStepAccepted()) {
        // A command-line run moves on by itself; a page that refuses it (not one that goes on
        // working, busy) leaves nobody to put the job right.
        if (commandLineRun && refusing && !stepBusy)
            endRefusedCommandLineRun(*refusing, told.lastText());
        return;
    }
    enterTargetStep();
    if (targetIndex != 0) {
        if (QAbstractButton* qr = host_->qrCodeButton())
            qr->setEnabled(false);
        host_->setWizardButtonsEnabled(false);
    } else {
        resetRunAtStart();
    }
    slideToTarget();
}

void GBaseWizard::PreviousButtonClicked()
{
    if (!startNavigation(2, true))
        return;
    findNextStep(false);
    if (targetIndex == currentIndex)
        return;
    leaveCurrentStep();
    if (!isCurrentStepAccepted())
        return;
    // Asked after the page has stored its values, so the question covers what was just entered. A
    // false answer ends the move with the current page still shown.
    if (targetIndex == 0 && title() != Constants::CalibrationToolTitle) {
        if (!askToSaveJob())
            return;
        if (Zudiruv_Get_s_bMultiMeasurementConditionEnabled() == 1)
            Zudiruv_SetMultiMeasurementCondition(0);
    }
    if (targetIndex == 0) {
        resetRunAtStart();
    } else {
        if (QAbstractButton* qr = host_->qrCodeButton())
            qr->setEnabled(false);
        host_->setWizardButtonsEnabled(true);
    }
    enterTargetStep();
    if (targetIndex == 0)
        oneClickRun = false;
    slideToTarget();
}

void GBaseWizard::HomeButtonClicked()
{
    if (!startNavigation(3, true))
        return;
    targetIndex = 0;
    if (Zudiruv_Get_s_bMultiMeasurementConditionEnabled() == 1)
        Zudiruv_SetMultiMeasurementCondition(0);
    if (title() == Constants::CalibrationToolTitle) {
        host_->setWizardButtonsEnabled(true);
        host_->toolsSelected();
        return;
    }
    if (currentIndex == 0)
        return;
    // The outcome is ignored: a page that refuses its values cannot keep the user from going home.
    // The save question still can.
    leaveCurrentStep();
    if (!askToSaveJob())
        return;
    targetIndex = 0;
    enterTargetStep();
    setNavigationEnabled(false);
    moveInstrumentHome();
    resetRunAtStart();
    slideToTarget();
}

void GBaseWizard::OneClickButtonClicked()
{
    if (!isActive())
        return;
    // Set before the search, because currentModeBit picks the pages of the run by it.
    oneClickRun = true;
    NextButtonClicked();
}

void GBaseWizard::StepIconClicked()
{
    // A press on a breadcrumb item selects it; this puts the selection back on the current page,
    // so the list does not serve for navigation.
    if (GBaseStep* current = stepAt(currentIndex); current && current->titleItem && host_)
        host_->stepIconList()->setCurrentItem(current->titleItem);
}

void GBaseWizard::AnimationFinished()
{
    // From here on the new page is the current one, and -1 says that no move is under way, which
    // runCommandLineJob tests.
    currentIndex = targetIndex;
    targetIndex = -1;
    for (QAction* action : host_->deviceDebuggingActions())
        action->setEnabled(currentIndex == 0);
    if (currentIndex == 0 && title() != Constants::CalibrationToolTitle)
        returnToStart();
    // Fetched only now, because returnToStart deletes the pages after the first and builds new
    // ones.
    GBaseStep* current = stepAt(currentIndex);
    if (oneClickRun) {
        if (current)
            current->runOneClick();
        return;
    }
    // In continuous measurement the page itself decides through enableNavigation whether the
    // buttons come back.
    if (job && job->target && job->target->Continuous_Measurement_Mode > 0) {
        if (current)
            current->enableNavigation();
        return;
    }
    if (stepBusy)
        return;
    const StepKind kind = current ? current->stepKind() : StepKind::Unnamed;
    // These pages keep the buttons off for such an instrument after the slide. Target recognition
    // does so only when reached with Next, so coming back to it with Previous frees them.
    const bool lockedPage = (kind == StepKind::RecognizeTarget && lastNavigation == 1)
        || kind == StepKind::TargetCalibration;
    if (lockedPage && host_->connectedInstrument().pvqOrQmxVqType)
        return;
    setNavigationEnabled(true);
}

void GBaseWizard::deleteAllPages()
{
    deletePagesAfterFirst();
    if (steps && steps->count() > 0) {
        QWidget* first = steps->widget(0);
        steps->removeWidget(first);
        delete first;
    }
}

void GBaseWizard::deletePagesAfterFirst()
{
    deleteWaitingSteps();
    // Goes from the last page down, so the remaining indexes stay valid. removeWidget takes a page
    // out without deleting it, hence the delete.
    while (stepCount() > 1) {
        QWidget* page = steps->widget(stepCount() - 1);
        steps->removeWidget(page);
        delete page;
    }
}

void reportRunFailure(const GBaseWizard* run, QWidget* parent, const QString& title, const QString& text,
                      bool critical)
{
    // An interactive run gets a message box. A command-line run ends with code 1 and the text
    // instead, as a box would wait for an answer.
    if (!run || !run->commandLineRun) {
        if (critical)
            PromptService::critical(parent, title, text);
        else
            PromptService::warning(parent, title, text);
        return;
    }
    run->endCommandLineRun(1, text);
}

void endCommandLineRunAfterWorkerFailure(const GBaseWizard* run, const QString& failure, const QString& warning)
{
    if (!run || !run->commandLineRun)
        return;
    // What the library warned of once its link had gone are consequences of the loss.
    if (instrumentLostIn(run)) {
        run->endCommandLineRun(1, run->notMeasured(LinkLoss::lostCause()));
        return;
    }
    QString cause = failure;
    const QString said = warning.simplified();
    // The warning is added unless the failure already contains it, so the same sentence is not
    // read twice. `simplified` first brings it onto one line.
    if (!said.isEmpty() && !cause.contains(said))
        cause += QLatin1Char(' ') + said;
    reportRunFailure(run, nullptr, QString(), run->notMeasured(cause));
}

QString notMeasuredText(const QString& jobFile, const QString& cause)
{
    // A run by target identification has no job file until its sheet names the job.
    if (jobFile.isEmpty())
        return GBaseWizard::tr("The target identification was not measured: %1").arg(cause);
    return GBaseWizard::tr("The job %1 was not measured: %2").arg(QDir::toNativeSeparators(jobFile), cause);
}

QString GBaseWizard::notMeasured(const QString& cause) const
{
    // The job was measured: what stopped the run after the save is what its caller reads, with the
    // measurement that is kept.
    if (measurementStored_)
        return unfinishedAfterStore(cause);
    return notMeasuredText(jobInLines(), cause);
}

QString GBaseWizard::jobInLines() const
{
    // Its caller matches the line to the job it gave, which a name the program reads otherwise, or
    // a file's other folder, would not match.
    const QString given = GivenJob::text();
    if (!given.isEmpty())
        return given;
    return job ? QDir::toNativeSeparators(job->filePath()) : QString();
}

QString GBaseWizard::unfinishedAfterStore(const QString& cause) const
{
    if (storedMeasurement_.isEmpty())
        return tr("The measurement is stored, but the run could not finish: %1").arg(cause);
    // Named by its native file where it has one, as the other lines of a stored measurement name it.
    const QString native = storedMeasurement_ + QStringLiteral(".bin");
    const QString stored = QFileInfo::exists(native) ? native : storedMeasurement_;
    return tr("The measurement %1 is stored, but the run could not finish: %2").arg(QDir::toNativeSeparators(stored), cause);
}

bool instrumentLostIn(const GBaseWizard* run)
{
    return run && run->host() && run->host()->instrumentLost();
}

void cutRunByLostLink(GBaseWizard* run)
{
    // The first cause stays. This only remembers it; endCommandLineRun puts it into the final
    // line.
    if (run && run->commandLineRun && run->cutBy_.isEmpty())
        run->cutBy_ = LinkLoss::lostCause();
}

void endRunOnLostLink(GBaseWizard* run, const QString& keptWhenStored)
{
    if (!run)
        return;
    cutRunByLostLink(run);
    const QString stored = QDir::toNativeSeparators(run->storedMeasurement_);
    // The text takes the stored measurement at its %1 and is used only when there is one.
    // Otherwise the failure is empty, and the cause of the cut alone makes the line.
    run->endCommandLineRun(1, run->isMeasurementStored() && !keptWhenStored.isEmpty() ? keptWhenStored.arg(stored) : QString());
}

// True means the loss is dealt with here, now or by the page once its worker reports; false leaves
// an interactive run to the caller.
bool GBaseWizard::instrumentLinkLost()
{
    if (!commandLineRun)
        return false;
    // A page whose worker has yet to report stores what it measured before it ends the run.
    const GBaseStep* current = stepAt(currentIndex);
    if (current && current->storesReadingsOfLostLink())
        return true;
    endRunOnLostLink(this);
    return true;
}

void GBaseWizard::endCommandLineRun(int exitCode, const QString& failure) const
{
    // The first ending counts: a later call, such as a second failure on the way out, changes
    // neither code nor text.
    if (runEnded_ || !host_)
        return;
    runEnded_ = true;
    QString said = failure;
    if (!cutBy_.isEmpty()) {
        // Whatever ends a run cut short, the cut is what its caller reads first.
        exitCode = 1;
        // A run cut so stores at most what it took before: the job was not measured whole.
        said = notMeasuredText(jobInLines(), cutBy_) + (failure.isEmpty() ? QString() : QLatin1Char(' ') + failure);
    }
    // One line: a caller reads the standard output line by line.
    host_->endProgram(exitCode, said.isEmpty() ? QByteArray() : ErrorLine::of(said));
}

void GBaseWizard::endRefusedCommandLineRun(const GBaseStep& refusing, const QString& told)
{
    // With a measurement already stored, the line must not say the job could not be measured, so
    // the text names what is kept.
    if (measurementStored_) {
        endCommandLineRun(1, unfinishedAfterStore(told.isEmpty() ? tr("the page \"%1\" could not finish.").arg(refusing.title) : told));
        return;
    }
    const QString cause = told.isEmpty() ? tr("the page \"%1\" refuses it.").arg(refusing.title) : told;
    endCommandLineRun(1, tr("The job %1 cannot be measured as it stands: %2").arg(jobInLines(), cause));
}

void GBaseWizard::returnToStart()
{
    Zudiruv_Set_s_nContinuousMeasurementMode(0);
    Zudiruv_Set_s_nCFOption(1);
    if (commandLineRun) {
        // A command-line run that stored no measurement did not do its job.
        endCommandLineRun(measurementStored_ ? 0 : 1,
            measurementStored_ ? QString() : tr("The job %1 was left before a measurement was stored.").arg(jobInLines()));
        return;
    }
    // The pages go before the jobs below are deleted, so that no page is left holding a deleted
    // job.
    deletePagesAfterFirst();
    // With ownsJob set the job is dropped at this point; `job` is then null, and nothing below
    // copies it into the manager's list.
    if (ownsJob && job) {
        delete job;
        job = nullptr;
        ownsJob = false;
    }
    if (GJobsManager* manager = getJobsManager()) {
        if (jobSelected && job) {
            // The working job is copied over the listed one of the same name, which keeps its
            // address, so pointers to it stay valid. With discardJob set the list stays as it was.
            if (Job* held = discardJob ? nullptr : manager->job(job->name)) {
                *held = *job;
                emit held->jobPropertiesChanged();
            }
        } else if (job && !lastMoveBackward) {
            // A job that was not chosen from the list is copied only after a forward finish; going
            // back or home drops its changes.
            auto* folders = GNoxFoldersManagerBase::lookup(manager->noxFoldersManagerName());
            GJobsManager* mirror = folders ? folders->connectedNoxManager() : nullptr;
            if (mirror == manager) {
                if (Job* unitJob = manager->job(job->name)) {
                    // The unit marks are taken from the listed job first, since the assignment
                    // below would otherwise overwrite them with the working copy's.
                    job->onUnit = unitJob->onUnit;
                    job->identicalToUnit = unitJob->identicalToUnit;
                    emit job->jobSyncStateChanged();
                }
            }
            if (Job* held = manager->job(job->name)) {
                *held = *job;
                emit held->jobPropertiesChanged();
            }
        }
    }
    delete job;
    job = nullptr;
    selectedJob = nullptr;
    discardJob = false;
    // Page 0 is kept and the later pages are set up again. Page 0's breadcrumb items are still in
    // the list, so attachItems adds only the new ones.
    createSteps(true);
    if (host_) {
        host_->wizardNameLabel()->setText(title());
        for (int i = 0; i < stepCount(); ++i)
            stepOrStandIn(i)->attachItems(host_->stepIconList());
    }
    updateStepVisibility();
    delete jobTemplate;
    jobTemplate = nullptr;
}

// Used when the wizard is left: unlike returnToStart it copies no job back, and it takes page 0's
// items out of the host's breadcrumb. The new pages' items enter the list at the next
// buildStepList.
void GBaseWizard::resetWizard()
{
    deletePagesAfterFirst();
    if (GBaseStep* first = stepAt(0))
        first->detachItems();
    delete job;
    job = nullptr;
    selectedJob = nullptr;
    oneClickRun = false;
    createSteps(true);
    delete jobTemplate;
    jobTemplate = nullptr;
}

void GBaseWizard::buildStepList()
{
    if (!host_)
        return;
    for (int i = 0; i < stepCount(); ++i)
        stepOrStandIn(i)->attachItems(host_->stepIconList());
    currentIndex = 0;
    targetIndex = -1;
    leaving_ = false;
    lastMoveBackward = false;
    updateStepVisibility();
    // The first page is entered without a slide, which is what marks the later ones.
    if (GBaseStep* first = stepAt(0))
        first->selectStepItem();
    for (QAction* action : host_->deviceDebuggingActions())
        action->setEnabled(true);
    if (QAbstractButton* qr = host_->qrCodeButton())
        qr->setEnabled(true);
}

void GBaseWizard::gotoStep(StepKind kind)
{
    if (kind == StepKind::Unnamed)
        return;
    joinWaitingSteps();
    for (int i = 0; i < stepCount(); ++i) {
        GBaseStep* page = stepAt(i);
        if (!page || page->stepKind() != kind)
            continue;
        // The mask is replaced by the current mode's bit, which shows the page now even if it was
        // hidden, and hides it in modes whose bit this does not cover.
        page->modeMask = quint16(currentModeBit());
        updateStepVisibility();
        targetIndex = i;
        // The current page is not left here, so its values are not stored by this jump.
        if (i != currentIndex) {
            enterTargetStep();
            slideToTarget();
        }
        return;
    }
}

void GBaseWizard::displayTaskInSplashScreen(QString task)
{
    LoadWindow* window = showBusyLoadWindow(false);
    // Runs once per task; the unique connection keeps one click on Cancel from calling the slot
    // several times.
    connect(window, &LoadWindow::cancelButtonClickedSignal, this, &GBaseWizard::cancelEnhancedEasyModeExecution,
            Qt::UniqueConnection);
    // After a cancel the task text is held back, so "Canceling. Please wait." stays readable.
    if (!isCancelRequested())
        showLoadWindowTask(task);
    window->show();
}

void GBaseWizard::cancelEnhancedEasyModeExecution()
{
    // One lock covers the test and the change, so the text is shown once however often Cancel is
    // pressed. The field is set directly, as the lock is already held.
    QMutexLocker locker(&cancelLock_);
    if (!cancelRequested_)
        showLoadWindowTask(tr("Canceling. Please wait."));
    cancelRequested_ = true;
}

void GBaseWizard::AdvancedModeSelected(bool easyMode)
{
    Settings::setValue(Settings::WizardMode, easyMode ? QStringLiteral("Easy") : QStringLiteral("Advanced"));
    updateStepVisibility();
}

void GBaseWizard::InstrumentConnectionEnd(bool)
{
}

void GBaseWizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (GBaseStep* list = findStep(StepKind::JobList)) {
        list->adjustSize();
        if (list->layout())
            list->layout()->update();
    }
}

void GBaseWizard::enterPage()
{
    // Sets up the breadcrumb and the indexes before page 0 is entered, so that page already finds
    // currentIndex at 0.
    buildStepList();
    if (host_)
        host_->wizardNameLabel()->setText(title());
    if (GBaseStep* first = stepAt(0))
        first->enterStep();
}

void GBaseWizard::runCommandLineJob()
{
    // Only from the job list, where the command-line job waits chosen.
    if (commandLineRun && currentIndex == 0 && targetIndex == -1)
        NextButtonClicked();
}

bool GBaseWizard::leavePage(bool closing)
{
    leaving_ = true;
    // Lets a later page store its values before the save question; page 0 is not left. Whether the
    // page accepts is not tested.
    if (currentIndex != 0)
        if (GBaseStep* current = stepAt(currentIndex))
            current->leaveStep();
    if (chosenJob() && !askToSaveJob()) {
        // The user stays: the flag is taken back and the wizard remains active, with its pages
        // untouched.
        leaving_ = false;
        return false;
    }
    setActive(false);
    // On closing, the pages and jobs are left to the destructor; otherwise the wizard is reset for
    // its next use.
    if (closing) {
        moveInstrumentHome();
        return true;
    }
    resetWizard();
    return true;
}

void GBaseWizard::keyPressed(QObject*, int key, bool isKeyRelease)
{
    keyPressed(key, isKeyRelease);
}

void GBaseWizard::mouseEvent(QObject* target, QEvent::Type type)
{
    // The event lives only for this call, so a page must not keep the pointer it gets from the
    // dispatch.
    dispatchGEvent(GEvent(GEvent::ApplicationMouseEvent, nullptr, type), target);
}

