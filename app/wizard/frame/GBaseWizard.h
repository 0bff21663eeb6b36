// The base of every workflow wizard: a sliding stack of pages shown by mode, the working job and
// template, navigation by the main window's Next, Previous and Home buttons, and the job services
// the pages share.
#pragma once

#include "foundation/GEvent.h"
#include "foundation/WorkflowPage.h"
#include "jobs/HeldJob.h"
#include "wizard/GBaseStep.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class ChartCollection;
class ChartTemplate;
class GJobsManager;
class Job;
class QVBoxLayout;
class WizardHost;
class WizardSteps;
struct ZudiruvTarget;

class GBaseWizard : public WorkflowPage {
    Q_OBJECT

public:
    // Mode bits of a page's mask; a page is shown when (mask & bit) == bit.
    enum ModeBit : quint16 {
        EasyNoJob = 1,
        AdvancedNoJob = 2,
        EasyJob = 4,
        AdvancedJob = 8,
        EasyUnitSpotJob = 16,
        AdvancedUnitSpotJob = 32,
        OneClick = 64,
        AllModes = 127,
    };

    GBaseWizard(QWidget* mainWindow, const QString& title);
    ~GBaseWizard() override;

    // The main window's page interface: showing the wizard builds its breadcrumb; leaving it
    // leaves the current page, asks about a changed job and resets the run.
    void enterPage() override;
    bool leavePage(bool closing) override;
    void runCommandLineJob() override;
    bool allowsConnectionChange() const override { return currentIndex == 0; }
    void keyPressed(QObject* target, int key, bool isKeyRelease) override;
    void mouseEvent(QObject* target, QEvent::Type type) override;

    // The main window as wizards need it; null when the main window offers no wizard services.
    WizardHost* host() const { return host_; }

    virtual void dispatchGEvent(GEvent event, QObject* watched) = 0;
    virtual void setStepModeMask(StepKind kind, int mask);
    virtual void gotoStep(StepKind kind);
    virtual bool askToSaveJob();
    virtual void keyPressed(int key, bool released) = 0;
    virtual void prepareJobSave(bool saveAs);
    virtual bool compareJobs(Job* selected, Job* working, bool strict);
    // The job as it was chosen, for comparing with the working job: the chosen job, or when the job
    // list was read anew since, the job of the working job's name that replaced it.
    Job* chosenJob() const;
    virtual void resetWizard();
    virtual void buildStepList();

    // The active step of the first page of `kind`; a page not made yet is made for it.
    GBaseStep* findStep(StepKind kind) const;
    GBaseStep* stepAt(int index) const;
    int stepCount() const;
    int currentModeBit() const;
    bool isStepVisible(const GBaseStep* step) const;
    void updateStepVisibility();
    void returnToStart();

    // Job services.
    void applyTemplateToJob();
    bool reloadJobFromTemporaryFile(ZudiruvTarget* receiver);
    GJobsManager* getJobsManager() const;
    void getJobMeasurementFiles(QStringList* out) const;
    // The name of a stored measurement. Off the GUI thread the name is made there; while that waits,
    // `giveUp` is asked every tenth of a second and, once it holds, `baseName` is returned, so a GUI
    // thread that waits for the worker (a step closing during a run) never waits for itself.
    static QString makeMeasurementFileName(int jobKind, const QString& baseName, GBaseWizard* wizard,
                                           const std::function<bool()>& giveUp = {});

    // Gives the verdict (1 passed) of the stored measurement "lastMeasurement" of an output-control
    // (kind 4) or image-quality (kind 7) job; the report pages install it. Runs in the GUI thread.
    using VerdictEvaluator = std::function<int(int jobKind, GBaseWizard* wizard, const QMap<QString, QString>& header)>;
    static void setVerdictEvaluator(VerdictEvaluator evaluator);
    // The jobs managers read stored measurements with the program's native file reader.
    static void useNativeMeasurementFiles();

    // A page that stored the run's measurement says so, naming it (its files' path without their
    // endings) where it can; a command-line run ends with exit code 0 only after one.
    void setMeasurementStored(bool stored = true, const QString& measurement = {})
    {
        measurementStored_ = stored;
        storedMeasurement_ = measurement;
    }
    bool isMeasurementStored() const { return measurementStored_; }
    // The run's cancel (the busy window's Cancel, or a page's); the pages' workers read it.
    bool isCancelRequested() const;
    void setCancelRequested(bool requested);
    // The wizard is being left for the start or another workflow, not moved within.
    bool isLeaving() const { return leaving_; }

    int jobKind = 0;
    Job* job = nullptr;
    // The unchanged copy of the selected job: the jobs manager's job, or the wizard's own copy of it
    // once the manager let it go (a reload of the job folder during the run).
    HeldJob selectedJob;
    ChartTemplate* jobTemplate = nullptr;
    // The main window's chart definitions of the wizard's kind; not owned.
    ChartCollection* chartCollection = nullptr;
    // Chart and instrument of the chart-definition page's last suitability check; it outlives the
    // pages, which are made again for each job, so a job made and then run is warned about once.
    QString checkedChartKey;
    WizardSteps* steps = nullptr;
    int currentIndex = 0;
    int targetIndex = -1;
    bool jobSelected = true;
    bool noxSpotJobSelected = false;
    bool oneClickRun = false;
    bool stepBusy = false;
    bool lastMoveBackward = false;
    bool ownsJob = false;
    QMap<QString, QVariant> stepValues;
    bool commandLineRun = false;
    bool hasOwnJobsManager = false;
    // Guarded: a unit's mirror manager goes when the unit does, also under an open edit dialog.
    QPointer<GJobsManager> ownJobsManager;
    int lastNavigation = 0;
    bool qrPageTracking = false;
    // Set when the user chose not to keep the working job's changes: returning to the start drops them.
    bool discardJob = false;

public slots:
    void NextButtonClicked();
    void displayTaskInSplashScreen(QString task);
    void cancelEnhancedEasyModeExecution();
    virtual void InstrumentConnectionEnd(bool connected);

protected:
    virtual void createSteps(bool keepFirst) = 0;
    // Adds a page with its mask and breadcrumb items ("|" before every page but the first).
    void addStep(GBaseStep* step, quint16 mask);
    // Adds a later page that is made only when first needed: when the wizard first moves past its
    // first page, or when a page asks for it. Until then a stand-in holds its breadcrumb items and
    // its mode mask, so a window that shows the first page alone neither builds nor styles it.
    template <class Page>
    void addStepOnFirstMove(quint16 mask, std::function<GBaseStep*()> make = {})
    {
        if (!make)
            make = [this] { return new Page(this); };
        addWaitingStep(Page::pageTitle(), stepKindOf<Page>(), mask, std::move(make));
    }
    // Makes the waiting pages and puts them into the step stack, in order.
    void joinWaitingSteps();
    // Deletes the pages, made or not, that have not joined the stack yet.
    void deleteWaitingSteps();
    // Deletes every page, one by one while the step stack is whole: a page whose worker still runs
    // serves events until the worker ends, and the stack's layout must not then hold pages already
    // gone (as it does while the stack deletes its children).
    void deleteAllPages();
    void showEvent(QShowEvent* event) override;

private slots:
    // The page stack finished sliding to the target page.
    void AnimationFinished();
    void AdvancedModeSelected(bool easyMode);
    void PreviousButtonClicked();
    void HomeButtonClicked();
    void OneClickButtonClicked();
    void StepIconClicked();

private:
    // Ends a command-line run, once: the first end holds. A failure says what failed on the run's
    // one ERROR line.
    void endCommandLineRun(int exitCode, const QString& failure = {}) const;
    // notMeasuredText for this run's job; once its measurement is stored, unfinishedAfterStore.
    QString notMeasured(const QString& cause) const;
    // The job as the run's lines name it: as given on the command line; else (a run by target
    // identification, whose sheet named the job) the file it was read from.
    QString jobInLines() const;
    // "The measurement <stored> is stored, but the run could not finish: <cause>".
    QString unfinishedAfterStore(const QString& cause) const;
    friend void endCommandLineRunAfterWorkerFailure(const GBaseWizard* run, const QString& failure,
                                                    const QString& warning);
    friend void cutRunByLostLink(GBaseWizard* run);
    friend void endRunOnLostLink(GBaseWizard* run, const QString& keptWhenStored);
    // The main window asks through its page interface.
    bool instrumentLinkLost() override;
    friend void reportRunFailure(const GBaseWizard* run, QWidget* parent, const QString& title, const QString& text,
                                 bool critical);
    void findNextStep(bool forward);
    // Leaves the current page and those passed over; the page that refused, or null.
    GBaseStep* leaveCurrentStep();
    void enterTargetStep();
    bool isCurrentStepAccepted() const;
    // A command-line run whose page refused it ends with what the page told (its box, answered).
    void endRefusedCommandLineRun(const GBaseStep& refusing, const QString& told);
    void moveInstrumentHome();
    void setNavigationEnabled(bool on);
    void resetRunAtStart();
    void deletePagesAfterFirst();
    void slideToTarget();
    // Records the navigation; false when this wizard does not act on it (inactive or busy).
    bool startNavigation(int which, bool backward);

    // A page after the stack's own, in order; owned until it joins the stack.
    struct WaitingStep {
        GBaseStep* page;                  // the page, or its breadcrumb stand-in until it is made
        StepKind kind;                    // as the page answers stepKind()
        std::function<GBaseStep*()> make; // empty once the page is made
    };
    void addWaitingStep(const QString& title, StepKind kind, quint16 mask,
                        std::function<GBaseStep*()> make);
    GBaseStep* madeStep(WaitingStep& waiting) const;
    // The page at `index` as the breadcrumb and the mode masks see it, made or not.
    GBaseStep* stepOrStandIn(int index) const;
    StepKind stepKindAt(int index) const;

    WizardHost* host_ = nullptr;
    mutable QMutex cancelLock_;
    bool cancelRequested_ = false; // under cancelLock_
    bool leaving_ = false;
    bool measurementStored_ = false;
    QString storedMeasurement_;
    mutable bool runEnded_ = false;
    // Why a command-line run was cut short while it still stores what it has (cutByLostLink).
    QString cutBy_;
    // Made on demand by const lookups, hence mutable.
    mutable QList<WaitingStep> waitingSteps;
};

// A failure that stops the page of `run` (null for a page shown alone): a box on screen. A
// command-line run has nobody to close a box: it prints "ERROR<tab><text>" for its caller and
// ends with exit code 1.
void reportRunFailure(const GBaseWizard* run, QWidget* parent, const QString& title, const QString& text,
                      bool critical = true);
// A page's worker failed or was cancelled in a command-line run, where nobody is there to start it
// again: the run ends, its ERROR line naming the job, the failure and the device library's first
// warning of the worker's run (its box was answered, or it was only logged); a worker whose
// instrument was lost names the lost connection instead. Nothing happens in a run at the screen.
void endCommandLineRunAfterWorkerFailure(const GBaseWizard* run, const QString& failure, const QString& warning);

// The instrument's link was found lost (WizardHost::instrumentLost) in the run's main window.
bool instrumentLostIn(const GBaseWizard* run);
// A command-line run that lost its instrument ends with 1, its one line naming the job and the lost
// connection first. cutRunByLostLink alone lets a page store what was measured before (whatever ends
// the run then still names the loss first); endRunOnLostLink ends it, saying `keptWhenStored` (its
// "%1" the stored measurement) when a measurement was stored all the same.
void cutRunByLostLink(GBaseWizard* run);
void endRunOnLostLink(GBaseWizard* run, const QString& keptWhenStored = {});
// "The job <file> was not measured: <cause>", a failed command-line run's line; a run by target
// identification (no job file) is named as such.
QString notMeasuredText(const QString& jobFile, const QString& cause);
