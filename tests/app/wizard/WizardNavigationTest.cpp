// Navigation of a six-page wizard by mode, and the sliding page stack.
#include "../TestHome.h"
#include "TestWizard.h"

#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "jobs/Job.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>

namespace {

class WizardNavigationTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        window = std::make_unique<TestMainWindow>();
        wizard = new SixPageWizard(window.get());
        window->stack->setCurrentWidget(wizard);
        window->show();
        wizard->buildStepList();
        wizard->setActive(true);
        questions.clear();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            questions << m.text;
            return answer;
        });
    }
    void TearDown() override { PromptService::setAnswerer({}); }

    // Clicks a navigation button and waits (bounded) for the slide it starts.
    bool navigate(QAbstractButton* button)
    {
        QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
        button->click();
        return slid.wait(20000);
    }
    // A click that must not move the wizard: its queued slot runs, nothing slides.
    void clickWithoutMove(QAbstractButton* button)
    {
        QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
        button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(slid.count(), 0);
        EXPECT_FALSE(wizard->steps->isSliding());
    }

    std::unique_ptr<TestMainWindow> window;
    SixPageWizard* wizard = nullptr; // owned by the main window's page stack
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions;
};

TEST_F(WizardNavigationTest, AdvancedModeVisitsEveryPageAndNextFromTheLastReturnsToTheStart)
{
    for (int expected = 1; expected <= 5; ++expected) {
        ASSERT_TRUE(navigate(window->next)) << expected;
        EXPECT_EQ(wizard->currentIndex, expected);
        EXPECT_EQ(wizard->page(expected)->entered, 1);
        EXPECT_TRUE(window->next->isEnabled());
    }
    EXPECT_FALSE(window->workflowButtonsEnabled);
    EXPECT_FALSE(window->actions[0]->isEnabled());
    DummyStep* oldFinal = wizard->page(5);
    const QSignalSpy oldGone(oldFinal, &QObject::destroyed);
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 0);
    EXPECT_EQ(wizard->rebuilt, 1) << "pages after the first are made anew";
    EXPECT_EQ(oldGone.count(), 1);
    EXPECT_EQ(wizard->stepCount(), 6);
    EXPECT_TRUE(window->workflowButtonsEnabled);
    EXPECT_TRUE(window->actions[0]->isEnabled());
    EXPECT_EQ(window->label->text(), QStringLiteral("Dummy wizard"));
    EXPECT_EQ(window->list->count(), 11) << "title, |, title, ... for six pages";
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(WizardNavigationTest, EasyModePassesHiddenPagesSilently)
{
    window->setEasy(true);
    EXPECT_TRUE(wizard->page(3)->titleItem->isHidden());
    EXPECT_TRUE(wizard->page(4)->separatorItem->isHidden());
    EXPECT_FALSE(wizard->page(5)->titleItem->isHidden());

    ASSERT_TRUE(navigate(window->next));
    ASSERT_TRUE(navigate(window->next));
    ASSERT_EQ(wizard->currentIndex, 2);
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 5);
    for (int hidden : {3, 4}) {
        EXPECT_EQ(wizard->page(hidden)->entered, 1) << hidden;
        EXPECT_EQ(wizard->page(hidden)->left, 1) << hidden;
    }

    // Back past the hidden pages, and the mode switch shows them again at once.
    ASSERT_TRUE(navigate(window->previous));
    EXPECT_EQ(wizard->currentIndex, 2);
    EXPECT_EQ(wizard->page(4)->left, 1) << "going back runs no hidden page";
    window->setEasy(false);
    EXPECT_FALSE(wizard->page(3)->titleItem->isHidden());
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 3);
}

// A handheld unit's spot job passes over only the advanced pages of its own mode: a page that
// advanced mode shows for a table instrument's job (the insertion, the measuring) is never run.
TEST_F(WizardNavigationTest, AUnitSpotJobInEasyModePassesOverOnlyItsOwnAdvancedPages)
{
    window->setEasy(true);
    wizard->page(3)->modeMask = GBaseWizard::AdvancedJob;
    wizard->page(4)->modeMask = GBaseWizard::AdvancedUnitSpotJob;
    wizard->noxSpotJobSelected = true;
    wizard->jobSelected = true;
    wizard->updateStepVisibility();
    ASSERT_TRUE(navigate(window->next));
    ASSERT_TRUE(navigate(window->next));
    ASSERT_EQ(wizard->currentIndex, 2);
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 5);
    EXPECT_EQ(wizard->page(3)->entered, 0) << "a table instrument's page";
    EXPECT_EQ(wizard->page(4)->entered, 1) << "the unit job's own advanced page";
    EXPECT_EQ(wizard->page(4)->left, 1);
}

// Next from the last page shown wraps to the first: the hidden pages after the current one still
// run (a template chosen in easy mode becomes a job on them), and one that refuses keeps the page.
TEST_F(WizardNavigationTest, EasyModeNextThatWrapsPassesTheHiddenPagesAfterIt)
{
    window->setEasy(true);
    wizard->page(5)->modeMask = GBaseWizard::AdvancedJob | GBaseWizard::AdvancedNoJob;
    wizard->updateStepVisibility();
    ASSERT_TRUE(navigate(window->next));
    ASSERT_TRUE(navigate(window->next));
    ASSERT_EQ(wizard->currentIndex, 2);
    wizard->page(4)->refuse = true;
    clickWithoutMove(window->next);
    EXPECT_EQ(wizard->currentIndex, 2);
    EXPECT_EQ(wizard->page(3)->entered, 1);
    EXPECT_EQ(wizard->page(4)->entered, 1);
    EXPECT_EQ(wizard->page(5)->entered, 0) << "the chain stops at the refusal";
    wizard->page(4)->refuse = false;
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 0);
}

TEST_F(WizardNavigationTest, ARefusalKeepsThePage)
{
    ASSERT_TRUE(navigate(window->next));
    wizard->page(1)->refuse = true;
    clickWithoutMove(window->next);
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_EQ(wizard->page(2)->entered, 0);
    wizard->page(1)->refuse = false;

    // A hidden page that refuses in easy mode keeps the wizard where it was.
    ASSERT_TRUE(navigate(window->next));
    window->setEasy(true);
    wizard->page(4)->refuse = true;
    clickWithoutMove(window->next);
    EXPECT_EQ(wizard->currentIndex, 2);
    EXPECT_EQ(wizard->page(5)->entered, 0);
    EXPECT_FALSE(wizard->page(2)->accepted);
}

// A command-line run moves on by itself: a page that refuses it ends the run once, after its box,
// with the job and what the page said (or the page's name) on the ERROR line. A page that refuses
// while it works on (busy) ends nothing. Once the run's measurement is stored, the line names the
// measurement kept, never a job that cannot be measured.
TEST_F(WizardNavigationTest, ACommandLineRunThatAPageRefusesEndsWithWhatItSaid)
{
    struct Case {
        const char* refusal;
        bool busy;
        bool stored;
        const char* cause; // null: the run goes on
    };
    const Case cases[] = {{"Please enter a valid target size x.", false, false, "Please enter a valid target size x."},
                          {"", false, false, "the page \"Position\" refuses it."},
                          {"Please enter a valid target size x.", true, false, nullptr},
                          {"", false, true, "the page \"Position\" could not finish."},
                          {"Cannot run profiler.", false, true, "Cannot run profiler."}};
    const QString stored = QDir::tempPath() + QStringLiteral("/Stored run");
    QFile native(stored + QStringLiteral(".bin"));
    ASSERT_TRUE(native.open(QIODevice::WriteOnly));
    native.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        TestMainWindow host;
        host.commandLine = true;
        host.easy = true;
        SixPageWizard run(&host);
        host.stack->setCurrentWidget(&run);
        run.buildStepList();
        run.setActive(true);
        run.job = new Job(QDir::tempPath());
        run.job->name = QStringLiteral("Unsized job");
        if (c.stored)
            run.setMeasurementStored(true, stored);
        run.currentIndex = 2;
        run.page(4)->refuse = true;
        run.page(4)->refusal = QString::fromUtf8(c.refusal);
        run.page(4)->worksOn = c.busy;
        questions.clear();
        run.NextButtonClicked();
        run.NextButtonClicked(); // once more (ignored while busy): the run ends once
        EXPECT_EQ(questions.size(), QString::fromUtf8(c.refusal).isEmpty() ? 0 : c.busy ? 1 : 2);
        if (!c.cause) {
            EXPECT_TRUE(host.exitCodes.empty());
            continue;
        }
        EXPECT_EQ(host.exitCodes, std::vector<int>{1});
        const QString line = c.stored
            ? QStringLiteral("ERROR\tThe measurement ") + QDir::toNativeSeparators(native.fileName())
                + QStringLiteral(" is stored, but the run could not finish: ") + QString::fromUtf8(c.cause) + QLatin1Char('\n')
            : QStringLiteral("ERROR\tThe job ") + QDir::toNativeSeparators(QDir::tempPath() + "/Unsized job.xml")
                + QStringLiteral(" cannot be measured as it stands: ") + QString::fromUtf8(c.cause) + QLatin1Char('\n');
        EXPECT_EQ(host.outputLines, std::vector<QByteArray>{line.toLocal8Bit()});
        EXPECT_EQ(run.currentIndex, 2);
    }
    native.remove();
}

TEST_F(WizardNavigationTest, PreviousAndHomeAskBeforeLeavingTheRun)
{
    ASSERT_TRUE(navigate(window->next));
    ASSERT_TRUE(navigate(window->next));
    answer = QMessageBox::No;
    clickWithoutMove(window->home);
    EXPECT_EQ(wizard->currentIndex, 2);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Are you sure you want to exit this job?")});

    ASSERT_TRUE(navigate(window->previous));
    EXPECT_EQ(wizard->currentIndex, 1);
    clickWithoutMove(window->previous);
    EXPECT_EQ(wizard->currentIndex, 1) << "No keeps the run";
    answer = QMessageBox::Yes;
    ASSERT_TRUE(navigate(window->previous));
    EXPECT_EQ(wizard->currentIndex, 0);

    // From the final page Home asks no exit question.
    window->setEasy(false);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(navigate(window->next));
    ASSERT_TRUE(wizard->page(5)->isFinalStep());
    questions.clear();
    ASSERT_TRUE(navigate(window->home));
    EXPECT_EQ(wizard->currentIndex, 0);
    EXPECT_TRUE(questions.isEmpty());

    clickWithoutMove(window->home);
    EXPECT_EQ(wizard->currentIndex, 0) << "Home on the first page does nothing";
}

TEST_F(WizardNavigationTest, InactiveOrBusyWizardsDoNotMove)
{
    wizard->setActive(false);
    clickWithoutMove(window->next);
    EXPECT_EQ(wizard->lastNavigation, 1);
    wizard->setActive(true);
    wizard->stepBusy = true;
    clickWithoutMove(window->next);
    wizard->stepBusy = false;
    ASSERT_TRUE(navigate(window->next));
    EXPECT_EQ(wizard->currentIndex, 1);
}

TEST_F(WizardNavigationTest, CommandLineRunEndsWithItsResult)
{
    for (bool stored : {false, true}) {
        TestMainWindow host;
        host.commandLine = true;
        SixPageWizard run(&host);
        run.buildStepList();
        run.setActive(true);
        run.setMeasurementStored(stored);
        run.currentIndex = 5;
        run.targetIndex = 0;
        emit run.steps->animationFinished();
        ASSERT_EQ(host.exitCodes.size(), 1u);
        EXPECT_EQ(host.exitCodes[0], stored ? 0 : 1);
    }
}

TEST_F(WizardNavigationTest, FindStepAndGotoStep)
{
    EXPECT_EQ(wizard->findStep(StepKind::Finalize), wizard->page(5));
    EXPECT_EQ(wizard->findStep(StepKind::JobList), nullptr);
    EXPECT_EQ(wizard->findStep(StepKind::Unnamed), nullptr) << "a page that names no kind is found by none";
    wizard->setStepModeMask(StepKind::Finalize, 0);
    wizard->updateStepVisibility();
    EXPECT_TRUE(wizard->page(5)->titleItem->isHidden());
    QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
    wizard->gotoStep(StepKind::Finalize);
    ASSERT_TRUE(slid.wait(20000));
    EXPECT_EQ(wizard->currentIndex, 5);
    EXPECT_EQ(wizard->page(5)->modeMask, GBaseWizard::AdvancedJob);
    EXPECT_FALSE(wizard->page(5)->titleItem->isHidden());
    EXPECT_EQ(wizard->page(0)->left, 0) << "gotoStep does not leave the current page";
}

TEST_F(WizardNavigationTest, SlideStackIgnoresTheCurrentPageAndASecondRequest)
{
    WizardSteps* stack = wizard->steps;
    QSignalSpy done(stack, &WizardSteps::animationFinished);
    stack->slideInIdx(stack->currentIndex());
    EXPECT_FALSE(stack->isSliding());
    stack->slideInIdx(2);
    ASSERT_TRUE(stack->isSliding());
    stack->slideInIdx(4);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(stack->currentIndex(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(stack->widget(0)->isHidden());
    EXPECT_EQ(stack->widget(0)->pos(), QPoint(0, 0)) << "the old page is back at its place";

    stack->slideInIdx(stack->count()); // past the end: page 0 from the right
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(stack->currentIndex(), 0);
    stack->slideInIdx(-1); // below 0: the last page
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(stack->currentIndex(), stack->count() - 1);
    stack->slideInNext(); // no wrap: nothing at the end
    EXPECT_FALSE(stack->isSliding());
    stack->setWrap(true);
    stack->slideInNext();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(WizardNavigationTest, ScreenshotOfTheWizardInItsWindow)
{
    ASSERT_TRUE(navigate(window->next));
    const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/wizard-navigation.png");
    EXPECT_TRUE(window->grab().save(path));
}

class ComboMarkStep : public DummyStep {
public:
    using DummyStep::DummyStep;
    using GBaseStep::markComboBoxItem;
};

TEST_F(WizardNavigationTest, MarkComboBoxItem)
{
    QComboBox box;
    box.addItems({QStringLiteral("A"), QStringLiteral("B")});
    box.setStyleSheet(QStringLiteral("QComboBox { color: red; }"));
    EXPECT_FALSE(ComboMarkStep::markComboBoxItem(&box, QStringLiteral("Z"), true));
    EXPECT_EQ(box.styleSheet(), QStringLiteral("QComboBox { color: red; }"));
    EXPECT_TRUE(ComboMarkStep::markComboBoxItem(&box, QStringLiteral("B"), true));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_TRUE(box.itemData(1, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(box.itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(ComboMarkStep::markComboBoxItem(&box, QStringLiteral("B"), true));
    EXPECT_EQ(box.styleSheet().count(QStringLiteral("<!---->")), 2);
    EXPECT_FALSE(ComboMarkStep::markComboBoxItem(&box, QString(), false));
    EXPECT_EQ(box.styleSheet(), QStringLiteral("QComboBox { color: red; }"));
    EXPECT_FALSE(box.itemData(1, Qt::FontRole).value<QFont>().bold());
}

TEST_F(WizardNavigationTest, CancelStepClearsTheCancelFlagsAndTheBusyWindow)
{
    wizard->setCancelRequested(true);
    wizard->page(1)->cancelStep();
    EXPECT_FALSE(wizard->isCancelRequested()) << "also without a busy window";

    wizard->displayTaskInSplashScreen(QStringLiteral("Measuring page 1"));
    ASSERT_NE(activeLoadWindow, nullptr);
    emit activeLoadWindow->cancelButtonClickedSignal();
    EXPECT_TRUE(wizard->isCancelRequested());
    wizard->page(1)->cancelStep();
    EXPECT_EQ(activeLoadWindow, nullptr);
    EXPECT_FALSE(wizard->isCancelRequested());
}

} // namespace

namespace {

// Serves events while it goes, as a measuring page does while its worker ends; the stack's layout
// is to be done again then.
class EventServingStep : public DummyStep {
public:
    using DummyStep::DummyStep;
    ~EventServingStep() override
    {
        // The wizard's layout asks the stack for its size: the size of every page in it.
        if (wizard && wizard->layout())
            wizard->layout()->invalidate();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        servedWhileGoing = true;
    }
    static inline bool servedWhileGoing = false;
};

class ServingWizard : public GBaseWizard {
public:
    explicit ServingWizard(QWidget* mainWindow)
        : GBaseWizard(mainWindow, QStringLiteral("Serving wizard"))
    {
        createSteps(false);
    }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool keepFirst) override
    {
        if (!keepFirst)
            addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        addStep(new EventServingStep(QStringLiteral("Insert"), this), AllModes);
        addStep(new DummyStep(QStringLiteral("Measure"), this), AllModes);
    }
};

} // namespace

// A page that serves events while the wizard goes finds the step stack whole: its layout holds no
// page already deleted (it did while the stack deleted its children, and the layout request then
// read a deleted page).
TEST_F(WizardNavigationTest, APageServingEventsWhileTheWizardGoesFindsTheStackWhole)
{
    auto* serving = new ServingWizard(window.get());
    window->stack->setCurrentWidget(serving);
    QCoreApplication::processEvents();
    EventServingStep::servedWhileGoing = false;
    delete serving;
    EXPECT_TRUE(EventServingStep::servedWhileGoing);
}
