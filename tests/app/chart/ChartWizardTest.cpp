// The chart wizard's pages by mode, and the stand-in pages of steps this build cannot perform.
#include "ChartStepFixture.h"
#include "../wizard/PagesByMode.h"

#include "chart/wizards/GChartWizard.h"
#include "chart/recognition/GStepRecognizeTarget.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/WizardSteps.h"

#include <QTabWidget>
#include "support/StepClassName.h"

// Builds a chart wizard in a test main window and checks which pages it offers, when their widgets
// come into being and how the breadcrumb names them. Tests that need a job write it to the job
// folder first, build the wizard, enter the job list, hand it the job and press Next, then wait
// for the move to end. The helpers look at the pages from two sides: the widgets that exist in the
// process and the titles in the window's list.
class ChartWizardTest : public ChartStepFixture {
protected:
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        QDir().mkpath(Utils::GetChartFolder());
    }

    GChartWizard* build(bool commandLine)
    {
        // The window is a fixture member, so a second call destroys the first window together with
        // the wizard in its stack.
        window = std::make_unique<TestMainWindow>();
        // Set before the wizard is constructed, because the constructor already settles the steps:
        // a command-line run gets 9 of them instead of 10.
        window->commandLine = commandLine;
        auto* chart = new GChartWizard(window.get());
        window->stack->addWidget(chart);
        return chart;
    }

    // A chart job of the default target in the kind's job folder.
    static bool saveChartJob(const QString& name)
    {
        QDir().mkpath(Utils::GetTemplateFolder(Utils::ChartKind));
        // This job lives only until the function returns. What remains is the saved file, so tests
        // fetch their own Job from the wizard's jobs manager by name.
        Job saved(Utils::GetTemplateFolder(Utils::ChartKind));
        saved.name = name;
        saved.kind = Utils::ChartKind;
        saved.createDefaultTarget();
        return saved.save();
    }

    // The class names of the chart's later pages that exist as widgets.
    static QStringList madeLaterPages()
    {
        // The job list is left out because it exists from the start. The entries need the "class "
        // prefix to equal what stepClassName returns.
        static const QStringList later = {"class GStepChartTemplates", "class GStepChartDefinition",
                                          "class GStepMeasurementSettings", "class GStepInsertTarget",
                                          "class GStepManualPositioning", "class GStepRecognizeTarget",
                                          "class GStepMeasureTarget", "class GStepFileSettings", "class GStepFinalize"};
        QStringList made;
        // Searching the whole process also finds a page that was made but not yet put into the
        // wizard's stack. The order of allWidgets is not defined, so compare a result of several
        // names by size and not as a list.
        for (QWidget* widget : QApplication::allWidgets())
            if (later.contains(stepClassName(widget)))
                made << stepClassName(widget);
        return made;
    }

    QStringList breadcrumbTitles() const
    {
        QStringList titles;
        // Hidden items are read too, so the result is the full set of titles whatever the mode
        // shows.
        for (int i = 0; i < window->list->count(); ++i)
            if (window->list->item(i)->text() != QLatin1String("|"))
                titles << window->list->item(i)->text();
        return titles;
    }

};

TEST_F(ChartWizardTest, ShowsItsPagesByMode)
{
    GChartWizard* chart = build(false);
    ASSERT_EQ(chart->stepCount(), 10);
    const QString list = QStringLiteral("Jobs List"), templates = QStringLiteral("Chart Templates"),
                  definition = QStringLiteral("Chart Definition"), settings = QStringLiteral("Measurement Settings"),
                  insert = QStringLiteral("Insert Target"), manual = QStringLiteral("Manual Positioning"),
                  recognize = QStringLiteral("Recognize Target"), measure = QStringLiteral("Measure Target"),
                  files = QStringLiteral("File Settings"), finalize = QStringLiteral("Finalize");
    // The three flags of a row are easy mode, a chosen job and a one-click run, followed by the
    // titles expected to show. Without a job the measuring pages stay hidden; with one, Chart
    // Templates does.
    expectPagesByMode(*window, *chart, {
        {true, false, false, {list, templates}},
        {false, false, false, {list, templates, definition, settings, files}},
        {true, true, false, {list, insert, manual, recognize, measure, finalize}},
        {false, true, false, {list, definition, settings, insert, manual, recognize, measure, files, finalize}},
        // A one-click run ends on Finalize, where the user sees where the measurement went.
        {false, true, true, {list, insert, recognize, measure, finalize}},
    });
    EXPECT_EQ(chart->title(), QStringLiteral("Chart Measurement"));
}

TEST_F(ChartWizardTest, TheJobListIsTheLocalTabOfTheFoldersViewAndAChosenJobLeadsOn)
{
    ASSERT_TRUE(saveChartJob(QStringLiteral("Press run")));

    GChartWizard* chart = build(false);
    auto* view = dynamic_cast<GNoxFoldersView*>(chart->stepAt(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, QStringLiteral("Jobs List"));
    EXPECT_EQ(view->jobKind, Utils::ChartKind);
    // No folders manager is registered here: the view keeps the local list alone.
    EXPECT_EQ(view->foldersManager(), nullptr);
    ASSERT_EQ(view->tabWidget()->count(), 1);
    EXPECT_EQ(view->tabWidget()->tabText(0), QStringLiteral("Local (Zudiruv QMX, Pivra)"));
    auto* list = dynamic_cast<GStepJobList*>(view->tabWidget()->widget(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(view->activeStep(), list);
    EXPECT_EQ(chart->jobList(), list);
    EXPECT_EQ(chart->getJobsManager(), &chart->jobsManager());
    // Neither the local tab nor a tab that does not exist can be deleted.
    EXPECT_FALSE(view->deleteNoxFolderTab(0));
    EXPECT_FALSE(view->deleteNoxFolderTab(3));
    view->updateLocalTab(true, true);
    EXPECT_EQ(view->tabWidget()->count(), 1);

    chart->enterPage();
    chart->setActive(true);
    Job* job = chart->jobsManager().job(QStringLiteral("Press run"));
    ASSERT_NE(job, nullptr);
    // Called directly in place of a click in the list; Next then acts on this job.
    list->JobListItemChanged(job);
    window->next->click();
    // Both conditions are needed: the index alone could change while the step is still busy. The
    // wait ends after 10 seconds and the prompts seen so far are printed.
    ASSERT_TRUE(waitFor([&] { return chart->currentIndex != 0 && !chart->stepBusy; }, 10000)) << messages.join(" | ").toStdString();
    EXPECT_TRUE(chart->jobSelected);
    // Step 1, Chart Templates, is skipped because a job is chosen, so the wizard lands on step 2.
    EXPECT_EQ(chart->stepAt(chart->currentIndex)->title, QStringLiteral("Chart Definition"));
}

// The first window shows the job list alone: the later pages are not made (nor styled) until the
// wizard moves on, and the breadcrumb names them all the same.
TEST_F(ChartWizardTest, TheLaterPagesAreMadeWhenTheWizardFirstMovesOn)
{
    ASSERT_TRUE(saveChartJob(QStringLiteral("Press run")));

    GChartWizard* chart = build(false);
    ASSERT_EQ(chart->stepCount(), 10);
    // stepCount includes pages still waiting to be made, while the stack holds only real widgets:
    // 10 against 1.
    EXPECT_EQ(chart->steps->count(), 1);
    EXPECT_EQ(madeLaterPages(), QStringList());
    chart->enterPage();
    chart->setActive(true);
    // Ten titles, nine separators, in the pages' order and with the pages' own titles.
    const QStringList titles = breadcrumbTitles();
    EXPECT_EQ(titles, QStringList({"Jobs List", "Chart Templates", "Chart Definition", "Measurement Settings",
                                   "Insert Target", "Manual Positioning", "Recognize Target", "Measure Target",
                                   "File Settings", "Finalize"}));
    EXPECT_EQ(window->list->count(), 19);
    EXPECT_EQ(madeLaterPages(), QStringList());

    Job* job = chart->jobsManager().job(QStringLiteral("Press run"));
    ASSERT_NE(job, nullptr);
    chart->jobList()->JobListItemChanged(job);
    window->next->click();
    ASSERT_TRUE(waitFor([&] { return chart->currentIndex != 0 && !chart->stepBusy; }, 10000)) << messages.join(" | ").toStdString();
    // The first move makes all the remaining pages at once, not just the one it lands on.
    EXPECT_EQ(chart->steps->count(), 10);
    EXPECT_EQ(madeLaterPages().size(), 9);
    for (int i = 0; i < chart->stepCount(); ++i) {
        // A page's place in the stack must equal its step index.
        EXPECT_EQ(chart->steps->widget(i), chart->stepAt(i)) << i;
        // Each made page took over its stand-in's items, so the breadcrumb is the one it was.
        EXPECT_EQ(chart->stepAt(i)->titleItem->listWidget(), window->list) << i;
    }
    EXPECT_EQ(chart->steps->currentWidget(), chart->stepAt(chart->currentIndex));
    EXPECT_EQ(breadcrumbTitles(), titles);
    EXPECT_EQ(window->list->count(), 19);
}

TEST_F(ChartWizardTest, AWaitingPagesModeIsSetUnmadeAndThePageIsMadeAloneWhenAskedFor)
{
    // The job list sets the later pages' modes when it is entered, before any move.
    GChartWizard* chart = build(false);
    chart->enterPage();
    const StepKind manualName = StepKind::ManualPositioning;
    // value(0) gives a null pointer when nothing matches, so the assertion below reports it
    // instead of an index error.
    QListWidgetItem* manualItem = window->list->findItems(QStringLiteral("Manual Positioning"), Qt::MatchExactly).value(0);
    ASSERT_NE(manualItem, nullptr);
    EXPECT_TRUE(manualItem->isHidden()) << "no job: a page of jobs only";

    // The mask is reduced to the current mode's bit while the page has no widget; its breadcrumb
    // item must follow all the same.
    chart->setStepModeMask(manualName, chart->currentModeBit());
    chart->updateStepVisibility();
    EXPECT_FALSE(manualItem->isHidden());
    EXPECT_EQ(madeLaterPages(), QStringList());

    // Looking a step up by kind makes its page on demand, and that page alone.
    GBaseStep* manual = chart->findStep(manualName);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(madeLaterPages(), QStringList({QStringLiteral("class GStepManualPositioning")}));
    // Counting from Jobs List at 0, Manual Positioning is step 5. The mask set while it was
    // waiting must have passed to the made page.
    EXPECT_EQ(manual, chart->stepAt(5));
    EXPECT_EQ(manual->modeMask, chart->currentModeBit());
    EXPECT_EQ(manual->titleItem, manualItem);
    // Making a single page this way does not add it to the stack, which still holds the job list
    // only.
    EXPECT_EQ(chart->steps->count(), 1);
    EXPECT_EQ(window->list->count(), 19);
}

TEST_F(ChartWizardTest, ACommandLineRunHasNoFinalizePage)
{
    GChartWizard* chart = build(true);
    ASSERT_EQ(chart->stepCount(), 9);
    // A kind the wizard does not have yields null, so callers must check the result.
    EXPECT_EQ(chart->findStep(StepKind::Finalize), nullptr);
}

TEST_F(ChartWizardTest, TheRecognitionPageIsTheCameraStep)
{
    GChartWizard* chart = build(false);
    auto* recognize = dynamic_cast<GStepRecognizeTarget*>(chart->findStep(StepKind::RecognizeTarget));
    ASSERT_NE(recognize, nullptr);
    EXPECT_EQ(recognize->title, QStringLiteral("Recognize Target"));
    // 76 is 64 + 8 + 4, three mode bits, as many as the rows of ShowsItsPagesByMode that list this
    // page.
    EXPECT_EQ(recognize->modeMask, 76);
    EXPECT_EQ(recognize->windowTitle(), QStringLiteral("StepRecognizeTarget"));
}

TEST_F(ChartWizardTest, WithoutAMainWindowItBuildsNoPages)
{
    // Constructed directly because build always supplies a window; the constructor has to accept
    // null and add no steps.
    GChartWizard chart(nullptr);
    EXPECT_EQ(chart.stepCount(), 0);
}
