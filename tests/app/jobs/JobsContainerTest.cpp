// The job grid: binding to managers, re-targeting, selection rules, the filter and a command-line
// run's automatic selection.
#include "JobsTestHome.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// A page that holds the grid and records what the grid tells it.
class OwnerPage : public QWidget {
public:
    // Hears the grid as a job-list page does.
    void listenTo(GJobsContainerWidget& grid)
    {
        // The flag is read once, here, so a test has to set commandLine before it calls
        // listenTo().
        grid.setSelectsEveryShownJob(commandLine);
        QObject::connect(&grid, &GJobsContainerWidget::jobChosen, this, [this](Job* job) {
            selection = job;
            changes.append(job);
        });
        // Only the selected job clears the selection when it leaves. Losing some other job must
        // not disturb it.
        QObject::connect(&grid, &GJobsContainerWidget::jobLeaving, this, [this](Job* job) {
            if (job == selection)
                selection = nullptr;
        });
        QObject::connect(&grid, &GJobsContainerWidget::unitCountsStale, this, [this] { ++recounts; });
    }

    // Null means that no job is selected, which is also the state after New job has been chosen.
    Job* selection = nullptr;
    QList<Job*> changes;
    int recounts = 0;
    bool commandLine = false;
};

// The grid asks the filter about the New job button by passing null. The null test therefore
// guards the name access and also rejects that button.
class RejectNull : public GJobsContainerWidget::GJobsContainerFilter {
public:
    bool accept(Job* job) override { return job && job->name != QLatin1String("Hidden"); }
};

// Jobs reach a grid the way they do in the program: saveJob() writes files, loadedManager() has a
// manager read them, and the test binds a grid to that manager. Further arrivals are often played
// by emitting the manager's signals by hand.
class JobsContainerTest : public JobsTestHome {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the shared setup has to be called
        // explicitly, and before anything here relies on it.
        JobsTestHome::SetUp();
        folder = root.path() + QStringLiteral("/Template");
        QDir().mkpath(folder);
        ownerPage = std::make_unique<OwnerPage>();
        page = ownerPage.get();
    }

    void saveJob(const QString& name, bool onUnit = false)
    {
        // The job exists only long enough to write its file. Managers build their own Job objects
        // from the folder.
        Job job(folder);
        job.name = name;
        job.createDefaultTarget();
        job.onUnit = onUnit;
        ASSERT_TRUE(job.save());
    }

    std::unique_ptr<GJobsManager> loadedManager(const QStringList& names)
    {
        for (const QString& name : names)
            saveJob(name);
        auto manager = std::make_unique<GJobsManager>();
        // The files must all be saved before this call, since the tests use the manager's jobs as
        // soon as it returns.
        manager->setFolder(3, folder, true);
        return manager;
    }

    static void click(QWidget* widget)
    {
        // sendEvent() delivers straight to the given widget, even if a child covers the point, and
        // returns after handling, so the result can be checked at once. The release reports no
        // held buttons because the left one has just gone up.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    QTemporaryDir root;
    QString folder;
    std::unique_ptr<OwnerPage> ownerPage;
    // A plain pointer for passing the page to the grids. The page itself belongs to ownerPage.
    OwnerPage* page = nullptr;
};

} // namespace

TEST_F(JobsContainerTest, BindingTwiceKeepsOneButtonPerJobAndAnotherManagerIsNotHeard)
{
    auto manager = loadedManager({QStringLiteral("A"), QStringLiteral("B")});
    GJobsContainerWidget grid(page, true);
    page->listenTo(grid);
    ASSERT_NE(grid.newJobButtonWidget(), nullptr);
    // New job is already checked before any manager is bound.
    EXPECT_TRUE(grid.newJobButtonWidget()->isChecked());

    // The spy is in place before the binding. Its final count of 1 is the stray job alone, so
    // binding must create the buttons without making the manager emit jobInserted again.
    QSignalSpy inserted(manager.get(), &GJobsManager::jobInserted);
    grid.setJobsManager(manager.get());
    grid.setJobsManager(manager.get());
    EXPECT_EQ(grid.buttons.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Two jobs and New job make three items. A binding that did not clear the first one would
    // leave more.
    EXPECT_EQ(grid.layout()->count(), 3);
    EXPECT_EQ(grid.buttons.value(QStringLiteral("A"))->owner(), page);

    GJobsManager other;
    grid.setJobsManager(&other);
    EXPECT_TRUE(grid.buttons.isEmpty());
    // The old manager still exists and can still emit. A connection left behind would put this job
    // into a grid that now shows another manager.
    Job stray(folder);
    stray.name = QStringLiteral("Stray");
    emit manager->jobInserted(&stray);
    EXPECT_TRUE(grid.buttons.isEmpty()) << "the old manager is disconnected";
    EXPECT_EQ(inserted.count(), 1);
}

// A manager's jobs given buttons at once leave the grid sized and laid out as jobs that arrive one
// by one do.
TEST_F(JobsContainerTest, ABoundFolderIsLaidOutAsJobsArrivingOneByOne)
{
    QStringList names;
    for (int i = 1; i <= 9; ++i)
        names << QStringLiteral("Job %1").arg(i);
    auto manager = loadedManager(names);
    GJobsContainerWidget atOnce(page, true);
    atOnce.setJobsManager(manager.get());

    // This manager has no folder and serves only to emit signals. The jobs still belong to the
    // first manager and arrive in the order of its list.
    GJobsManager arriving;
    GJobsContainerWidget oneByOne(page, true);
    oneByOne.setJobsManager(&arriving);
    for (Job* job : manager->jobs)
        emit arriving.jobInserted(job);

    // The grids are never shown and no event loop runs, so pending layout work has to be forced
    // before sizes and positions are compared.
    for (GJobsContainerWidget* grid : {&atOnce, &oneByOne})
        grid->layout()->activate();
    EXPECT_EQ(atOnce.size(), oneByOne.size());
    // With a single row the comparison could pass without testing how rows wrap, so this makes
    // sure that nine jobs need more than one.
    EXPECT_GT(atOnce.height(), atOnce.newJobButtonWidget()->height()) << "the grid holds more than one row";
    // The loop below dereferences the button found for each name, so the test must stop here if
    // the two grids hold different names.
    ASSERT_EQ(atOnce.buttons.keys(), oneByOne.buttons.keys());
    for (const QString& name : names)
        EXPECT_EQ(atOnce.buttons.value(name)->geometry(), oneByOne.buttons.value(name)->geometry()) << name.toStdString();
}

TEST_F(JobsContainerTest, ASecondInsertUnderTheSameNameRetargetsTheButton)
{
    auto manager = loadedManager({QStringLiteral("A")});
    GJobsContainerWidget grid(page, true);
    page->listenTo(grid);
    grid.setJobsManager(manager.get());
    JobButton* button = grid.buttons.value(QStringLiteral("A"));

    // A second record under a name the grid already shows. The existing button has to switch to it
    // instead of gaining a twin.
    Job fresh(folder);
    fresh.name = QStringLiteral("A");
    fresh.onUnit = true;
    fresh.identicalToUnit = true;
    QSignalSpy clicked(button, &JobButton::clicked);
    emit manager->jobInserted(&fresh);
    EXPECT_EQ(grid.buttons.size(), 1);
    EXPECT_EQ(grid.buttons.value(QStringLiteral("A")), button);
    EXPECT_EQ(button->job(), &fresh);
    // The new job is on the unit and identical to it, so the mark must be refreshed along with the
    // pointer.
    EXPECT_TRUE(button->markShown(JobButton::Mark::Synced));
    // The click has to report the new record. A button that still held the old pointer would send
    // listeners to the replaced job.
    button->setChecked(true);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<Job*>(), &fresh);
}

TEST_F(JobsContainerTest, RemovingTheCheckedJobChecksNewJob)
{
    auto manager = loadedManager({QStringLiteral("A"), QStringLiteral("B")});
    GJobsContainerWidget grid(page, true);
    page->listenTo(grid);
    grid.setJobsManager(manager.get());
    Job* a = manager->job(QStringLiteral("A"));
    Job* b = manager->job(QStringLiteral("B"));

    grid.buttons.value(QStringLiteral("A"))->setChecked(true);
    EXPECT_EQ(page->selection, a);

    // An unchecked job goes: the selection stays.
    QSignalSpy newJobClicks(grid.newJobButtonWidget(), &JobButton::clicked);
    // Deleting the unchecked job must not fall back to New job, so its button reports no click and
    // A stays selected.
    manager->deleteJob(b, false, false, false, true);
    EXPECT_EQ(grid.buttons.keys(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(page->selection, a);
    EXPECT_EQ(newJobClicks.count(), 0);

    // Deleting the checked job moves the check to New job. Its button reports one click with a
    // null job, and the page ends up without a selection.
    manager->deleteJob(a, false, false, false, true);
    EXPECT_TRUE(grid.buttons.isEmpty());
    EXPECT_TRUE(grid.newJobButtonWidget()->isChecked());
    ASSERT_EQ(newJobClicks.count(), 1);
    EXPECT_EQ(newJobClicks[0][0].value<Job*>(), nullptr);
    EXPECT_EQ(page->selection, nullptr);
}

TEST_F(JobsContainerTest, AFilterRejectingNullHidesNewJob)
{
    auto manager = loadedManager({QStringLiteral("A"), QStringLiteral("Hidden")});
    GJobsContainerWidget grid(page, true);
    page->listenTo(grid);
    grid.setJobsManager(manager.get());
    EXPECT_FALSE(grid.newJobButtonWidget()->isHidden()) << "no filter";

    // Rejected entries are hidden, not removed: the button for "Hidden" can still be found by
    // name. isHidden() is used because isVisible() is false for every child of a grid that was
    // never shown.
    grid.setFilter(new RejectNull);
    EXPECT_TRUE(grid.newJobButtonWidget()->isHidden());
    EXPECT_FALSE(grid.buttons.value(QStringLiteral("A"))->isHidden());
    EXPECT_TRUE(grid.buttons.value(QStringLiteral("Hidden"))->isHidden());
}

TEST_F(JobsContainerTest, TheEmptyAreaSelectsNewJobExceptInACommandLineRun)
{
    auto manager = loadedManager({QStringLiteral("A")});
    {
        // The inner block destroys this grid before the second one is bound to the same manager.
        GJobsContainerWidget grid(page, true);
        page->listenTo(grid);
        grid.setJobsManager(manager.get());
        grid.buttons.value(QStringLiteral("A"))->setChecked(true);
        click(&grid);
        EXPECT_TRUE(grid.newJobButtonWidget()->isChecked());
        EXPECT_FALSE(grid.buttons.value(QStringLiteral("A"))->isChecked());
    }

    // The order matters: the flag is set first, listenTo() passes it to the grid, and only then do
    // the jobs arrive and get selected.
    page->commandLine = true;
    GJobsContainerWidget grid(page, false);
    page->listenTo(grid);
    grid.setJobsManager(manager.get());
    JobButton* a = grid.buttons.value(QStringLiteral("A"));
    EXPECT_TRUE(a->isChecked()) << "the inserted job is selected";
    // B is written after the binding and loaded on its own, so it arrives as a new job. The latest
    // arrival takes the check away from A.
    saveJob(QStringLiteral("B"));
    ASSERT_TRUE(manager->loadJob(folder + QStringLiteral("/B.xml")));
    EXPECT_TRUE(grid.buttons.value(QStringLiteral("B"))->isChecked());
    EXPECT_FALSE(a->isChecked());
    click(&grid);
    EXPECT_TRUE(grid.buttons.value(QStringLiteral("B"))->isChecked()) << "the empty area changes nothing";
}

TEST_F(JobsContainerTest, ARenamedJobIsFoundUnderItsNewNameAndUnitJobsRecount)
{
    auto manager = loadedManager({QStringLiteral("A")});
    GJobsContainerWidget grid(page, true);
    page->listenTo(grid);
    grid.setJobsManager(manager.get());
    JobButton* button = grid.buttons.value(QStringLiteral("A"));
    // The job is renamed directly, not through the manager. The grid has to move the same button
    // from key A to key Z, or later lookups by name would miss it.
    ASSERT_TRUE(manager->job(QStringLiteral("A"))->rename(QStringLiteral("Z")));
    EXPECT_EQ(grid.buttons.value(QStringLiteral("Z")), button);
    EXPECT_FALSE(grid.buttons.contains(QStringLiteral("A")));

    Job unitJob(folder);
    unitJob.name = QStringLiteral("U");
    unitJob.onUnit = true;
    // Binding may already have caused recounts, so the checks count from here. Inserting a job
    // that is on the unit adds one, and announcing its removal adds another.
    const int before = page->recounts;
    emit manager->jobInserted(&unitJob);
    EXPECT_EQ(page->recounts, before + 1);
    emit manager->jobToBeRemoved(&unitJob);
    EXPECT_EQ(page->recounts, before + 2);
}
