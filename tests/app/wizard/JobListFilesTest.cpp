// The job-list page's file lists, pane and handheld-unit exchange: layouts kept per folder, the
// pane drag, deletes into the desktop trash, opening files, the library load, and the
// synchronisation chain through a test synchronisation manager and an in-memory unit.
#include "../LibraryHome.h"
#include "../jobs/InMemoryUnit.h"
#include "../nox/WatchedOwnFolders.h"
#include "TestWizard.h"
#include "TreeRows.h"

#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/GNoxSyncManagerBase.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/PromptService.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include "ui_VLTJobList.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// A synchronisation manager whose thread sends with the jobs manager's export.
class TestSyncThread : public GNoxSyncThreadBase {
protected:
    void createQcReports() override {}
    void sendJobsToNox() override
    {
        // `std::as_const` keeps the loop from detaching a shared Qt container.
        for (Job* job : std::as_const(jobsToSend))
            if (manager)
                manager->exportJob(job);
    }
};

// Takes the place of the copy dialog and the progress display: copies are made at once, and what
// the page asks for is recorded in lists that the tests compare.
class TestSyncManager : public GNoxSyncManagerBase {
public:
    GNoxSyncThreadBase* syncThread() override { return &thread; }
    int execCopyDialog(int mode, GJobsManager* manager, Job* job, std::function<void()> afterCopy) override
    {
        modes << mode;
        // Mode 1 sends the job to the unit; any other mode copies it to the computer, for which
        // the page passes 2.
        if (mode == 1)
            manager->exportJob(job);
        else
            manager->copyJobToLocal(job);
        // The callback runs before this call returns, so whatever the page does after a copy is
        // already done when its call comes back.
        if (afterCopy)
            afterCopy();
        return 1;
    }
    void setDialogTotal(int total) override { totals << total; }
    // Just the direction is kept. A full synchronisation records false for the copy from the unit,
    // then true for the sending.
    void setDialogFlags(bool, bool toUnit, bool) override { toUnitFlags << toUnit; }
    // The tests wait for this count, as the call marks the end of the chain for one kind.
    void syncNextFoldersManager() override { ++nextKinds; }
    void setDeviceFilesCount(QObject*, int jobs, int measurements, bool add) override
    {
        // The flag prints as 1 or 0: two jobs and one measurement added read "2 1 1", and
        // withdrawn counts read "-1 -1 0".
        counts << QStringLiteral("%1 %2 %3").arg(jobs).arg(measurements).arg(add);
    }

    TestSyncThread thread;
    QList<int> modes;
    QList<int> totals;
    QList<bool> toUnitFlags;
    int nextKinds = 0;
    QStringList counts;
};

// The unit, recording what the page had stored when the copy from the unit began, and a cancel
// that the user gives during that copy.
class ChainUnit : public InMemoryUnit {
public:
    void copyJobFromNox(int kind, const QString& fileName, const QString& targetFolder) override
    {
        // The hook runs before the base class copies, so it sees the state at the start of the
        // copy and can cancel while the copy is under way.
        if (atCopy)
            atCopy();
        InMemoryUnit::copyJobFromNox(kind, fileName, targetFolder);
    }
    bool sendFiles(DeviceFileList* list) override
    {
        // The head of the list carries no file: reading starts at `list->next`, and a null list
        // records nothing. Each entry becomes "direction|local folder|device folder|file name".
        for (DeviceFileList* node = list ? list->next : nullptr; node; node = node->next)
            sent << QStringLiteral("%1|%2|%3|%4").arg(node->direction).arg(QString::fromLatin1(node->localFolder),
                                                                           QString::fromLatin1(node->deviceFolder),
                                                                           QString::fromLatin1(node->fileName));
        // Success is reported although nothing is transferred, so the tests check the request and
        // not a copy on the unit.
        return true;
    }
    std::function<void()> atCopy;
    QStringList sent;
};

class FoldersManager : public GNoxFoldersManagerBase {
public:
    // Null until a test points `mirror` at a wizard's jobs manager. That manager belongs to the
    // wizard, so the pointer must not be used after the wizard is deleted.
    GJobsManager* connectedNoxManager() const override { return mirror; }
    GJobsManager* mirror = nullptr;
};

// Records what the page hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // `QDesktopServices` calls this slot by its name, which is why the class needs Q_OBJECT and
    // the .moc file included at the end.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// Keys into the in-memory unit's folders; the closing backslash is part of the key.
const QString UnitJobs = QStringLiteral("\\NOX\\CHART\\TEMPLATE\\");
const QString UnitMeasurements = QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\");

// Puts the recording managers and the in-memory unit in the places where the page finds the real
// ones, and takes them out again. Files lie below `root`, apart from those in the library's own
// folders, and one wizard at a time is open on them.
class JobListFilesTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        window = std::make_unique<TestMainWindow>();
        unit = new ChainUnit;
        // `install` returns the unit that was there before, which TearDown puts back.
        previousUnit = GZudiruvNoxFS::install(unit);
        objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(&sync));
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"), static_cast<GNoxFoldersManagerBase*>(&folders));
        // With the first test answering true the page behaves as with a unit connected. The
        // counters test sets empty ones to see the device information disappear.
        JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    }

    void TearDown() override
    {
        // The wizard goes first: its page stores its layouts as it is destroyed, and it may still
        // reach the managers and the unit that are withdrawn below.
        delete wizard;
        wizard = nullptr;
        // `sync` and `folders` are members that die with the fixture, so the registry must not
        // keep their addresses.
        objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(nullptr));
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"), static_cast<GNoxFoldersManagerBase*>(nullptr));
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        JobButton::setInstrumentTests({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Putting the previous unit back returns the `ChainUnit` made in SetUp, which is deleted
        // here.
        delete GZudiruvNoxFS::install(previousUnit);
    }

    // Returns an absolute path without a closing slash. A folder that exists already is no error,
    // so tests may ask for the same one again.
    QString makeFolder(const QString& relative)
    {
        const QString path = root.path() + '/' + relative;
        QDir().mkpath(path);
        return path;
    }

    // The bytes of a job file as the program itself writes it: a default job is saved in a scratch
    // folder, which is removed on return. If the file cannot be opened the result is empty, so
    // only the EXPECT above it or a later check reveals a failure.
    static QByteArray jobBytes(const QString& name)
    {
        QTemporaryDir scratch;
        Job job(scratch.path());
        job.name = name;
        job.createDefaultTarget();
        EXPECT_TRUE(job.save());
        QFile file(job.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // True only if the whole content was accepted; the file is closed on return, so the page can
    // read it at once.
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    JobListWizard* openWizard(int kind, const QString& folder)
    {
        // The old wizard is deleted before the new one is made, so the layouts its page stores on
        // going are there for the new page to read. Pointers taken from the old page or its jobs
        // manager are invalid afterwards.
        delete wizard;
        wizard = new JobListWizard(window.get(), QStringLiteral("Jobs"), kind, folder);
        return wizard;
    }

    GStepJobList* page() const { return wizard->jobList(); }

    // Selects the rows of the tree whose first column reads one of the texts.
    static void selectRows(QTreeView* tree, const QStringList& texts) { selectTreeRows(tree, texts); }

    // Declared first and so destroyed last: the folder outlives the other members.
    QTemporaryDir root;
    std::unique_ptr<TestMainWindow> window;
    // Owned by the fixture. A test that deletes it early must set it to null, or the next
    // `openWizard` or TearDown would delete it twice.
    JobListWizard* wizard = nullptr;
    ChainUnit* unit = nullptr;
    GZudiruvNoxFS* previousUnit = nullptr;
    TestSyncManager sync;
    FoldersManager folders;
};

} // namespace

TEST_F(JobListFilesTest, LayoutsSurviveRebuildingThePagePerFolder)
{
    const QString chart = makeFolder(QStringLiteral("Chart/Template"));
    ASSERT_TRUE(writeFile(makeFolder(QStringLiteral("Chart/Measurements")) + QStringLiteral("/Press-20240101000000.bin"), "m"));
    const QString other = makeFolder(QStringLiteral("Other/Template"));
    makeFolder(QStringLiteral("Other/Measurements"));

    openWizard(Utils::ChartKind, chart);
    page()->JobListItemChanged(nullptr);
    page()->ui->treeMeasurements->setColumnWidth(0, 123);
    page()->ui->treeMeasurements->sortByColumn(0, Qt::AscendingOrder);
    page()->ui->measurementsArea->setFixedWidth(333);
    // Taken while the wizard still exists: the measurements folder's path is the key under which
    // the layout is stored.
    const QString key = wizard->jobsManager().measurementsFolder(false);
    delete wizard;
    wizard = nullptr;
    const QVariantMap stored = Settings::value(Settings::NoxFoldersTreeViewGeometry).toMap();
    ASSERT_TRUE(stored.contains(key));
    // The text starts with the pane shown (1), its width of 333 and the 123 px of column 0; it
    // ends with the sorting.
    EXPECT_TRUE(stored.value(key).toString().startsWith(QStringLiteral("1 333 123 ")));
    EXPECT_TRUE(stored.value(key).toString().endsWith(QStringLiteral(" 1 0"))) << "column 0 ascending";

    openWizard(Utils::ChartKind, chart);
    // `setFixedWidth` sets minimum and maximum alike, so the maximum tells the pane's width
    // without waiting for a layout.
    EXPECT_EQ(page()->ui->measurementsArea->maximumWidth(), 333);
    EXPECT_EQ(page()->ui->treeMeasurements->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(page()->ui->treeMeasurements->header()->sortIndicatorSection(), 0);

    // "0 250": the pane hidden at 250 px; a text with non-numeric parts is ignored; a folder
    // without an entry keeps the form's layout.
    // Every list of the folder carries the pane's numbers; the last one restored decides. (The
    // page stores its layouts when it goes: it goes before the settings are written.)
    delete wizard;
    wizard = nullptr;
    QVariantMap layouts = stored;
    for (auto it = layouts.begin(); it != layouts.end(); ++it)
        if (it.key().startsWith(root.path() + QStringLiteral("/Chart")))
            it.value() = QStringLiteral("0 250");
    // Only entries below the Chart folder were changed, so a wizard opened on the other folder
    // must not take up the 250 px.
    Settings::setValue(Settings::NoxFoldersTreeViewGeometry, layouts);
    openWizard(Utils::ChartKind, chart);
    EXPECT_FALSE(page()->ui->pushButtonShowList->isChecked());
    EXPECT_TRUE(page()->ui->measurementsArea->isHidden());
    EXPECT_EQ(page()->ui->measurementsArea->maximumWidth(), 250);

    delete wizard;
    wizard = nullptr;
    for (auto it = layouts.begin(); it != layouts.end(); ++it)
        if (it.key().startsWith(root.path() + QStringLiteral("/Chart")))
            it.value() = QStringLiteral("0 x1 5");
    // The leading 0 would hide the pane if the text were read as far as it is valid. That the pane
    // is shown proves that the text is dropped as a whole.
    Settings::setValue(Settings::NoxFoldersTreeViewGeometry, layouts);
    openWizard(Utils::ChartKind, chart);
    EXPECT_TRUE(page()->ui->pushButtonShowList->isChecked());
    EXPECT_FALSE(page()->ui->measurementsArea->isHidden());

    openWizard(Utils::ChartKind, other);
    EXPECT_TRUE(page()->ui->pushButtonShowList->isChecked());
    EXPECT_NE(page()->ui->measurementsArea->maximumWidth(), 250);
}

TEST_F(JobListFilesTest, ThePaneWidensByDraggingUpToHalfThePage)
{
    openWizard(Utils::ChartKind, makeFolder(QStringLiteral("Chart/Template")));
    GStepJobList* list = page();
    list->resize(1000, 700);
    list->ui->measurementsArea->setFixedWidth(300);
    QCursor::setPos(600, 300);
    // The drag is measured from the real cursor position, so without a movable cursor the numbers
    // below mean nothing.
    if (QCursor::pos().x() != 600)
        GTEST_SKIP() << "this platform does not move the cursor";
    // The press fixes the starting point: cursor at x = 600, pane 300 px wide. The pane lies on
    // the right, so moving left widens it.
    list->SplitterPressed();
    QCursor::setPos(592, 300);
    list->dragMeasurementPane();
    EXPECT_EQ(list->ui->measurementsArea->maximumWidth(), 300) << "8 px is below the threshold";
    EXPECT_TRUE(list->dragActive());
    QCursor::setPos(550, 300);
    list->dragMeasurementPane();
    // From 600 to 550 is 50 px, and 300 + 50 gives 350.
    EXPECT_EQ(list->ui->measurementsArea->maximumWidth(), 350);
    QCursor::setPos(100, 300);
    list->dragMeasurementPane();
    // 600 - 100 would add 500 px and make 800, but half of the page's 1000 px is the limit.
    EXPECT_EQ(list->ui->measurementsArea->maximumWidth(), 500) << "half the page";
    EXPECT_FALSE(list->dragActive()) << "the drag ends at the cap";
    // The click that ends a drag does not toggle the pane.
    list->MeasurePaneVisibilityChange();
    EXPECT_TRUE(list->ui->pushButtonShowList->isChecked());
}

TEST_F(JobListFilesTest, DeletesGoToTheTrashAndAFileGoneMeanwhileStopsNothing)
{
    const QString trashHome = makeFolder(QStringLiteral("xdg-data"));
    // The desktop's trash is looked up below this folder, so the deleted files land in the
    // temporary folder and can be checked there.
    qputenv("XDG_DATA_HOME", trashHome.toUtf8());
    const QString chart = makeFolder(QStringLiteral("Chart/Template"));
    const QString measurements = makeFolder(QStringLiteral("Chart/Measurements"));
    for (const char* name : {"A-20240101000000.bin", "A-20240101000000.txt", "B-20240101000000.bin", "C-20240101000000.bin"})
        ASSERT_TRUE(writeFile(measurements + '/' + QLatin1String(name), "data"));
    openWizard(Utils::ChartKind, chart);
    page()->JobListItemChanged(nullptr);
    // Four files but three rows, as A's .bin and .txt belong to one measurement.
    ASSERT_EQ(page()->measurementFilter().rowCount(), 3);

    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        return QMessageBox::Yes;
    });
    selectRows(page()->ui->treeMeasurements, {QStringLiteral("A-20240101000000"), QStringLiteral("C-20240101000000")});
    page()->DeleteMeasurementClicked();
    // Comparing the whole list also proves that no second message came up.
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete the selected measurement files?"});
    for (const char* name : {"A-20240101000000.bin", "A-20240101000000.txt", "C-20240101000000.bin"}) {
        EXPECT_TRUE(QFile::exists(trashHome + QStringLiteral("/Trash/files/") + QLatin1String(name))) << name;
        // The trash keeps a description of each file beside it, under the same name with
        // ".trashinfo" added.
        EXPECT_TRUE(QFile::exists(trashHome + QStringLiteral("/Trash/info/") + QLatin1String(name) + ".trashinfo"));
    }
    EXPECT_EQ(page()->measurementFilter().rowCount(), 1);

    // B's file went missing meanwhile: that counts as deleted, A and C go to the trash all the same,
    // no row is left and nothing is told but the question.
    for (const char* name : {"A-20240101000000.bin", "B-20240101000000.bin", "C-20240101000000.bin"})
        ASSERT_TRUE(writeFile(measurements + '/' + QLatin1String(name), "data"));
    page()->JobListItemChanged(nullptr);
    // Removed after the list was read, so B's row is still there to be selected while its file is
    // not.
    QFile::remove(measurements + QStringLiteral("/B-20240101000000.bin"));
    asked.clear();
    selectRows(page()->ui->treeMeasurements,
               {QStringLiteral("A-20240101000000"), QStringLiteral("B-20240101000000"), QStringLiteral("C-20240101000000")});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete the selected measurement files?"});
    EXPECT_FALSE(QFile::exists(measurements + QStringLiteral("/C-20240101000000.bin")));
    EXPECT_FALSE(QFile::exists(measurements + QStringLiteral("/A-20240101000000.bin")));
    EXPECT_EQ(page()->measurementFilter().rowCount(), 0);
}

// A measurement's row holds every file its saves write, its CxF file too: Copy and a drag carry them
// all, and Delete, by the menu and by the key, moves them all to the trash. The row then stays gone
// when the list is read anew and when the program starts again; the job's other measurement and
// job A's keep their files.
TEST_F(JobListFilesTest, DeleteTakesEveryFileOfAMeasurementAndItsRowStaysGone)
{
    const QString trashHome = makeFolder(QStringLiteral("xdg-data"));
    qputenv("XDG_DATA_HOME", trashHome.toUtf8());
    const QString chart = makeFolder(QStringLiteral("Chart/Template"));
    const QString measurements = makeFolder(QStringLiteral("Chart/Measurements"));
    // One job's name begins with the other's and contains a dot, so cutting a file name at the
    // first dot or comparing only the start would mix up their measurements.
    for (const QString& job : {QStringLiteral("A"), QStringLiteral("A.B")})
        ASSERT_TRUE(writeFile(chart + '/' + job + QStringLiteral(".xml"), jobBytes(job)));
    // Every kind of file a save writes, a lightbox's and a three-condition save's among them.
    const QStringList written = Utils::MeasurementSuffixes()
        + QStringList{QStringLiteral("_custom.bin"), QStringLiteral("_custom.lab.txt"), QStringLiteral("_M1.spd.txt"),
                      QStringLiteral("_M1.mxf")};
    const QStringList deleted{QStringLiteral("A.B-2026120110000000"), QStringLiteral("A.B-2026120210000000")};
    const QStringList keptFiles{QStringLiteral("A.B-2026120310000000.bin"), QStringLiteral("A.B-2026120310000000.cxf"),
                                QStringLiteral("A-2026120110000000.bin"), QStringLiteral("A-2026120110000000.cxf")};
    for (const QString& name : deleted)
        for (const QString& suffix : written)
            ASSERT_TRUE(writeFile(measurements + '/' + name + suffix, name.toUtf8()));
    for (const QString& file : keptFiles)
        ASSERT_TRUE(writeFile(measurements + '/' + file, file.toUtf8()));
    // The order of rows and directory entries does not matter here; sorting and joining makes the
    // lists comparable and readable in a failure.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names.join(' ').toStdString();
    };
    const auto shownRows = [this] {
        QStringList names;
        for (int row = 0; row < page()->measurementFilter().rowCount(); ++row)
            names << page()->measurementFilter().index(row, 0).data().toString();
        return names;
    };
    // An empty job name passes a null job to the page, which then lists the measurements of every
    // job. The wizard goes into the window's stack so that the page is really visible when it gets
    // the key press.
    const auto open = [&](const QString& job) {
        openWizard(Utils::ChartKind, chart);
        window->stack->addWidget(wizard);
        window->stack->setCurrentWidget(wizard);
        page()->JobListItemChanged(job.isEmpty() ? nullptr : wizard->jobsManager().job(job));
    };
    window->show();
    open(QStringLiteral("A.B"));
    ASSERT_TRUE(page()->isVisible());
    ASSERT_EQ(sorted(shownRows()), sorted(deleted + QStringList{QStringLiteral("A.B-2026120310000000")}));

    QTreeView* tree = page()->ui->treeMeasurements;
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        return QMessageBox::Yes;
    });
    const auto byMenu = [&] {
        std::unique_ptr<QMenu> menu(page()->measurementMenu());
        ASSERT_TRUE(menu);
        // `trigger()` returns nothing, so the `return` both runs the action and leaves the lambda.
        // Reaching FAIL means that no entry had the text.
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Delete..."))
                return action->trigger();
        FAIL() << "no Delete in the menu";
    };
    const auto byKey = [&] { QTest::keyClick(page(), Qt::Key_Delete); };
    // Matched by index with `deleted`: the first measurement goes by the menu, the second by the
    // key.
    const std::function<void()> ways[] = {byMenu, byKey};
    for (int i = 0; i < 2; ++i) {
        const QString& name = deleted[i];
        SCOPED_TRACE(name.toStdString());
        selectRows(tree, {name});
        // A plain model index is valid only until the model changes, so it is used for the checks
        // before the delete and not after it.
        const QModelIndex row = tree->selectionModel()->selectedRows(0).first();
        QStringList files;
        for (int child = 0; child < tree->model()->rowCount(row); ++child) {
            const QModelIndex file = tree->model()->index(child, 0, row);
            // Cutting off the measurement's name leaves the suffix, such as ".cxf", to compare
            // with the suffixes written above.
            files << file.data().toString().mid(name.size());
            if (file.data().toString().endsWith(QLatin1String(".cxf"))) {
                EXPECT_EQ(file.siblingAtColumn(2).data().toString(), QStringLiteral("cxf"));
            }
        }
        EXPECT_EQ(sorted(files), sorted(written)) << "the row holds every file of the measurement";
        page()->CopyToClipboard();
        ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), written.size());
        // `mimeData` hands over a new object that the caller must delete.
        std::unique_ptr<QMimeData> dragged(tree->model()->mimeData({row}));
        ASSERT_TRUE(dragged);
        EXPECT_EQ(dragged->urls().size(), written.size());

        asked.clear();
        ways[i]();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure you want to delete the selected measurement files?")});
        for (const QString& suffix : written) {
            EXPECT_FALSE(QFile::exists(measurements + '/' + name + suffix)) << suffix.toStdString();
            EXPECT_TRUE(QFile::exists(trashHome + QStringLiteral("/Trash/files/") + name + suffix)) << suffix.toStdString();
        }
        EXPECT_FALSE(shownRows().contains(name));
    }
    EXPECT_EQ(sorted(QDir(measurements).entryList(QDir::Files)), sorted(keptFiles));

    // Read anew, as the folder watcher does: no row comes back.
    wizard->jobsManager().scanListFolder(measurements);
    // The page shows the model through this filter, so the filter is reset after the folder is
    // read again.
    page()->measurementFilter().resetFilter();
    EXPECT_EQ(sorted(shownRows()), sorted({QStringLiteral("A.B-2026120310000000")}));
    // And after a start of the program, with every job's measurements shown.
    open(QString());
    EXPECT_EQ(sorted(shownRows()), sorted({QStringLiteral("A.B-2026120310000000"), QStringLiteral("A-2026120110000000")}));
    // The model behind the filter is checked too: a deleted measurement that was merely filtered
    // out would still count here.
    EXPECT_EQ(wizard->jobsManager().measurementsModel.rowCount(), 2);
}

// Another program writes a job and a measurement, then a measurement is deleted from the list
// before the watcher looks again: that look lists both.
TEST_F(JobListFilesTest, AnOutsideJobAndMeasurementWrittenBeforeADeleteAreListedAtTheNextLook)
{
    qputenv("XDG_DATA_HOME", makeFolder(QStringLiteral("xdg-data")).toUtf8());
    WatchedOwnFolders watched(Utils::ChartKind, QStringLiteral("ChartNoxFoldersManager"));
    const QString deleted = QStringLiteral("A-20240101000000");
    ASSERT_TRUE(writeFile(watched.measurementsFolder() + '/' + deleted + QStringLiteral(".bin"), "data"));
    openWizard(Utils::ChartKind, watched.jobsFolder());
    page()->JobListItemChanged(nullptr);
    ASSERT_EQ(page()->measurementFilter().rowCount(), 1);
    // This first look brings the watcher up to date, so what the second one finds must come from
    // the files written in between.
    watched.look();
    // A fatal failure inside the helper would leave only the helper; this macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(watched.writeOutsideJobAndMeasurement());
    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Yes; });
    selectRows(page()->ui->treeMeasurements, {deleted});
    page()->DeleteMeasurementClicked();
    // The program's own change has really been made before the second look, which must not take
    // the folder as known because of it.
    ASSERT_FALSE(QFile::exists(watched.measurementsFolder() + '/' + deleted + QStringLiteral(".bin")));
    watched.look();
    EXPECT_TRUE(watched.outsideJobListed()) << watched.local().jobs.keys().join(',').toStdString();
    EXPECT_TRUE(watched.outsideMeasurementListed());
}

TEST_F(JobListFilesTest, DoubleClicksOpenDataFilesAndOtherwiseTheirFolder)
{
    const QString chart = makeFolder(QStringLiteral("VLT/Template"));
    openWizard(Utils::VltKind, chart);
    const QString tolerances = wizard->jobsManager().tolerancesFolder(true);
    ASSERT_TRUE(writeFile(tolerances + QStringLiteral("/report.pdf"), "%PDF"));
    ASSERT_TRUE(writeFile(tolerances + QStringLiteral("/launcher.desktop"), "[Desktop Entry]"));
    ASSERT_TRUE(writeFile(tolerances + QStringLiteral("/Set.XML"), "<x/>"));
    // The files were written after the wizard had opened, so the folder is read explicitly to give
    // them rows.
    wizard->jobsManager().scanTolerancesFolder(QDir(tolerances));
    UrlRecorder recorder;
    // From here `file` URLs go to the recorder and no desktop program starts. The recorder is
    // local to the test, and TearDown unsets the handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");

    auto* tree = page()->findChild<QTreeView*>(QStringLiteral("treeTolerances"));
    ASSERT_NE(tree, nullptr) << "output control lists its tolerances";
    for (const char* name : {"launcher", "report", "Set"}) {
        // The search starts at the first row and stops at one hit, so a size of 1 means found. The
        // names are matched by their beginning, whether or not the list shows the suffix.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                           QString::fromLatin1(name), 1, Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << name;
        page()->ToleranceTreeDoubleClicked(found.first());
    }
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(tolerances)) << "a .desktop file opens its folder";
    EXPECT_EQ(recorder.opened[1], QUrl::fromLocalFile(tolerances + QStringLiteral("/report.pdf")));
    // The suffix in capitals still counts as that of a data file.
    EXPECT_EQ(recorder.opened[2], QUrl::fromLocalFile(tolerances + QStringLiteral("/Set.XML")));
}

TEST_F(JobListFilesTest, ALoadedLibraryIsSentAsOneEntryAndAnExistingNameSendsNothing)
{
    const QString spot = makeFolder(QStringLiteral("Zudiruvnox-A1234/Spot"));
    openWizard(Utils::SpotKind, spot);
    const QString libraries = wizard->jobsManager().colorLibraryFolder(true);
    // The additional dot checks that the name arrives whole and is not cut at its first dot.
    const QString chosen = makeFolder(QStringLiteral("downloads")) + QStringLiteral("/Brand.colours.txt");
    ASSERT_TRUE(writeFile(chosen, "NAME L a b\r\n"));
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& r) {
        EXPECT_EQ(r.dialog, PromptService::FileDialog::Open);
        return chosen;
    });
    QStringList warnings;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        warnings << m.text;
        return QMessageBox::Ok;
    });

    page()->LoadSpotcolorLibraryClicked();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(QFile::exists(libraries + QStringLiteral("/Brand.colours.txt")));
    // A single entry with direction 1; the device folder stands without a closing backslash,
    // unlike the folder keys used for jobs.
    EXPECT_EQ(unit->sent, QStringList{QStringLiteral("1|%1|\\NOX\\SPOT\\COLORLIBRARY|Brand.colours.txt").arg(libraries)});
    EXPECT_EQ(wizard->jobsManager().colorLibrariesModel.rowCount(), 1);

    // The same file again: its name exists in the library folder by now, so there is a warning,
    // and neither the list nor the unit gets anything.
    page()->LoadSpotcolorLibraryClicked();
    EXPECT_EQ(warnings, QStringList{"WARNING: A problem occurred while loading the files!"});
    EXPECT_EQ(unit->sent.size(), 1) << "nothing more sent";
    EXPECT_EQ(wizard->jobsManager().colorLibrariesModel.rowCount(), 1);
}

TEST_F(JobListFilesTest, TheSyncChainCopiesThenSendsThenMovesOn)
{
    const QString mirrorFolder = makeFolder(QStringLiteral("Zudiruvnox-A1234/Template"));
    // One job exists only on the computer and one only on the unit, so the chain has work in both
    // directions.
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/LocalOnly.xml"), jobBytes(QStringLiteral("LocalOnly"))));
    unit->folders[UnitJobs][QStringLiteral("New.xml")] = jobBytes(QStringLiteral("New"));
    unit->folders[UnitMeasurements][QStringLiteral("New-20240101000000.bin")] = "measured";
    openWizard(Utils::ChartKind, mirrorFolder);
    // Set after the wizard is opened, because the jobs manager belongs to it.
    folders.mirror = &wizard->jobsManager();
    folders.serialNumber = QStringLiteral("A1234");
    bool storedBeforeCopy = false;
    // Evaluated when the unit starts to copy, not here; the flag stays false if the time is stored
    // only afterwards.
    unit->atCopy = [&] { storedBeforeCopy = !wizard->jobsManager().noxFoldersDateTime.isEmpty(); };

    page()->startNoxSync();
    // The chain goes on after `startNoxSync` returns, so this keeps the event loop running for up
    // to 10 seconds until the chain asks for the next kind.
    QTRY_COMPARE_WITH_TIMEOUT(sync.nextKinds, 1, 10000);
    EXPECT_TRUE(storedBeforeCopy) << "the last-seen time is stored before the copy";
    QStringList order;
    // Other calls to the unit are left out, as only the order of copying, fetching and sending
    // matters.
    for (const QString& call : unit->callLog())
        if (call.startsWith(QLatin1String("copyJob")) || call.startsWith(QLatin1String("fetch"))
            || call.startsWith(QLatin1String("send")))
            order << call;
    EXPECT_EQ(order, (QStringList{"copyJob New.xml", "fetch New-20240101000000.bin", "send LocalOnly"}));
    EXPECT_EQ(sync.totals, QList<int>{1});
    EXPECT_EQ(sync.toUnitFlags, (QList<bool>{false, true}));
    EXPECT_NE(wizard->jobsManager().job(QStringLiteral("New")), nullptr);
    // The copied job no longer counts as new, yet the device information stays visible.
    EXPECT_EQ(page()->ui->labelNewJobs->text(), QStringLiteral("No new jobs on device"));
    EXPECT_FALSE(page()->ui->widgetZudiruvnox->isHidden());
}

TEST_F(JobListFilesTest, ACancelledCopyDoesNotSend)
{
    const QString mirrorFolder = makeFolder(QStringLiteral("Zudiruvnox-A1234/Template"));
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/LocalOnly.xml"), jobBytes(QStringLiteral("LocalOnly"))));
    unit->folders[UnitJobs][QStringLiteral("New.xml")] = jobBytes(QStringLiteral("New"));
    openWizard(Utils::ChartKind, mirrorFolder);
    // The user's cancel comes while the job is being copied. That copy still appears in the log,
    // the sending is left out, and the chain goes on to the next kind all the same.
    unit->atCopy = [&] { sync.thread.SyncRejected(); };
    page()->startNoxSync();
    QTRY_COMPARE_WITH_TIMEOUT(sync.nextKinds, 1, 10000);
    EXPECT_TRUE(unit->callLog().contains(QStringLiteral("copyJob New.xml")));
    for (const QString& call : unit->callLog())
        EXPECT_FALSE(call.startsWith(QLatin1String("send"))) << call.toStdString();
}

TEST_F(JobListFilesTest, CopyingToTheComputerAsksOnlyBeforeReplacingADifferentJob)
{
    const QString mirrorFolder = makeFolder(QStringLiteral("Zudiruvnox-A1234/Template"));
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Same.xml"), jobBytes(QStringLiteral("Same"))));
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Differs.xml"), jobBytes(QStringLiteral("Differs"))));
    // The computer's own job folder, apart from the folder that the wizard has open.
    const QString localFolder = Utils::GetTemplateFolder(Utils::ChartKind);
    QDir().mkpath(localFolder);
    ASSERT_TRUE(writeFile(localFolder + QStringLiteral("/Same.xml"), jobBytes(QStringLiteral("Same"))));
    // A content that no copy would produce, so the check at the end can tell that the file was
    // left untouched.
    ASSERT_TRUE(writeFile(localFolder + QStringLiteral("/Differs.xml"), "<Job>mine</Job>"));
    openWizard(Utils::ChartKind, mirrorFolder);
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        // Answering No also guards the first copy: if a question came up for the equal job, it
        // would be recorded and the copy refused.
        return QMessageBox::No;
    });

    page()->CopyJobToLocal(wizard->jobsManager().job(QStringLiteral("Same")));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(sync.modes, QList<int>{2});

    page()->CopyJobToLocal(wizard->jobsManager().job(QStringLiteral("Differs")));
    EXPECT_EQ(asked, QStringList{"A job with the same name already exists under Local folder.\nDo you want to overwrite it?"});
    // The list still holds just the first copy, so the refused one never reached the copy dialog.
    EXPECT_EQ(sync.modes, QList<int>{2}) << "No keeps the local job";
    QFile mine(localFolder + QStringLiteral("/Differs.xml"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("<Job>mine</Job>"));
}

TEST_F(JobListFilesTest, CountersSingularPluralAndNoUnit)
{
    const QString mirrorFolder = makeFolder(QStringLiteral("Zudiruvnox-A1234/Template"));
    openWizard(Utils::ChartKind, mirrorFolder);
    GJobsMeasurementsManager& mirror = wizard->jobsManager();
    const auto entry = [](const QString& name) {
        NoxFileInfo info;
        info.fileName = name;
        // The labels count new entries, so each one is marked as new.
        info.isNew = true;
        return info;
    };
    // Filled by hand in place of a listing from the unit, so the label texts can be checked for
    // exact counts.
    mirror.noxJobs = {{QStringLiteral("A.xml"), entry(QStringLiteral("A.xml"))}};
    page()->updateNewOnDeviceInfo();
    EXPECT_EQ(page()->ui->labelNewJobs->text(), QStringLiteral("1 new job on device"));
    EXPECT_EQ(page()->ui->labelNewMeasurements->text(), QStringLiteral("No new measurements on device"));
    mirror.noxJobs.insert(QStringLiteral("B.xml"), entry(QStringLiteral("B.xml")));
    mirror.noxMeasurements = {{QStringLiteral("M-1.bin"), entry(QStringLiteral("M-1.bin"))}};
    page()->updateNewOnDeviceInfo();
    EXPECT_EQ(page()->ui->labelNewJobs->text(), QStringLiteral("2 new jobs on device"));
    EXPECT_EQ(page()->ui->labelNewMeasurements->text(), QStringLiteral("1 new measurement on device"));
    EXPECT_EQ(sync.counts.last(), QStringLiteral("2 1 1"));

    // Without instrument tests the page takes the unit as gone: it hides the information and also
    // empties the manager's list of device jobs.
    JobButton::setInstrumentTests({});
    page()->updateNewOnDeviceInfo();
    EXPECT_TRUE(page()->ui->widgetZudiruvnox->isHidden());
    EXPECT_TRUE(mirror.noxJobs.isEmpty());

    // The local tab: totals; (-1, -1) hides them and withdraws the page's counts.
    openWizard(Utils::ChartKind, makeFolder(QStringLiteral("Chart/Template")));
    // On the local tab the caller gives the numbers, and the label says "jobs" without "new".
    page()->NoxInfoForLocal(3, 4);
    EXPECT_EQ(page()->ui->labelNewJobs->text(), QStringLiteral("3 jobs on device"));
    EXPECT_FALSE(page()->ui->widgetZudiruvnox->isHidden());
    page()->NoxInfoForLocal(-1, -1);
    EXPECT_TRUE(page()->ui->widgetZudiruvnox->isHidden());
    EXPECT_EQ(sync.counts.last(), QStringLiteral("-1 -1 0"));
}

TEST_F(JobListFilesTest, ExportCopiesWholeFilesAndTheMenuFollowsTheSelection)
{
    const QString chart = makeFolder(QStringLiteral("VLT/Template"));
    const QString measurements = makeFolder(QStringLiteral("VLT/Measurements"));
    // Each file contains its own name, so a copy shows which file it came from.
    for (const char* name : {"A-2024010100000010.bin", "A-2024010100000010.lab.txt", "B-2024010100000010.bin"})
        ASSERT_TRUE(writeFile(measurements + '/' + QLatin1String(name), name));
    openWizard(Utils::VltKind, chart);
    page()->JobListItemChanged(nullptr);
    const QString out = makeFolder(QStringLiteral("out"));
    ASSERT_TRUE(writeFile(out + QStringLiteral("/A-2024010100000010.bin"), "old"));
    QList<PromptService::FileRequest> requests;
    QString answer;
    // `answer` is captured by reference, so a test step changes the reply by assigning to it.
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& r) {
        requests << r;
        return answer;
    });

    // One file row: a file name, filtered by its last suffix.
    selectRows(page()->ui->treeMeasurements, {QStringLiteral("A-2024010100000010.lab.txt")});
    answer = out + QStringLiteral("/copy.txt");
    page()->SaveMeasurementClicked();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].dialog, PromptService::FileDialog::Save);
    EXPECT_TRUE(requests[0].filter.endsWith(QStringLiteral("(*.txt)")));
    QFile copy(answer);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("A-2024010100000010.lab.txt"));

    // A measurement with one of its own files: a folder, each file once, the old file replaced.
    selectRows(page()->ui->treeMeasurements, {QStringLiteral("A-2024010100000010"), QStringLiteral("A-2024010100000010.bin")});
    // The .bin file is selected twice over, by its measurement and by its own row, but must be
    // written once. The "old" file of that name in the folder is replaced without a further
    // request.
    answer = out;
    page()->SaveMeasurementClicked();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].dialog, PromptService::FileDialog::Directory);
    QFile replaced(out + QStringLiteral("/A-2024010100000010.bin"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("A-2024010100000010.bin"));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/A-2024010100000010.lab.txt")));
    // copy.txt from the first export, the replaced .bin and the .lab.txt make three.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);

    // The menu: the QC report entry for one measurement only, enabled by its evaluation.
    QStandardItem* a = wizard->jobsManager().measurementsModel.findItems(QStringLiteral("A-2024010100000010")).value(0);
    ASSERT_NE(a, nullptr);
    a->setData(false, GJobsMeasurementsManager::EvaluatedRole);
    std::unique_ptr<QMenu> menu(page()->measurementMenu());
    ASSERT_NE(menu, nullptr);
    // Entry 3, counted from 0, is "Show QC Report", as the list of texts below confirms. The other
    // checks on index 3 depend on that order.
    EXPECT_FALSE(menu->actions()[3]->isEnabled()) << "not evaluated";
    a->setData(true, GJobsMeasurementsManager::EvaluatedRole);
    menu.reset(page()->measurementMenu());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Copy", "Export...", "Delete...", "Show QC Report", "Open measurements folder..."}));
    EXPECT_TRUE(menu->actions()[3]->isVisible());
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    selectRows(page()->ui->treeMeasurements, {QStringLiteral("A-2024010100000010"), QStringLiteral("B-2024010100000010")});
    // The menu is built for the selection at the time of the call, so a new one is fetched after
    // each change; `reset` deletes the one before.
    menu.reset(page()->measurementMenu());
    EXPECT_FALSE(menu->actions()[3]->isVisible()) << "two measurements";
    page()->ui->treeMeasurements->selectionModel()->clearSelection();
    // With nothing selected there is no menu at all, so a caller has to expect null.
    EXPECT_EQ(page()->measurementMenu(), nullptr);
}

#include "JobListFilesTest.moc"
