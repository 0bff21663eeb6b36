// The job-list page on a real X display (Xvfb): a drawn folder of jobs before and after a refused
// inline rename, QR texts read back from the X clipboard by xclip, the list of the program's
// chart jobs following its folder away and back, and the measurements of dotted and numbered jobs.
#include "../LibraryHome.h"
#include "TestWizard.h"
#include "../../support/XClipboard.h"

#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "nox/GNoxFoldersManager.h"

#include "ui_VLTJobList.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/GDeleteNoxJobsDlg.h"
#include "foundation/ObjectRegistry.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCursor>
#include <QTreeView>
#include <QUrl>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// Fixture shared by the tests below. SetUp names the job folder, saveJob writes jobs into it, and
// a test then builds a window and a JobListWizard over that folder and drives the page directly.
// The tests that need jobs save them before the wizard is built. A test may point folder elsewhere
// first, because saveJob reads it at the moment of the call.
class JobListScreenTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // to grab the screen or ask xclip on another Qt platform.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        folder = root.path() + QStringLiteral("/Chart/Template");
        QDir().mkpath(folder);
    }

    // Answerers set in the tests may capture local lists by reference. Dropping them here, which
    // also happens after a failed ASSERT, keeps a later prompt from calling into variables that
    // are gone.
    void TearDown() override { PromptService::setAnswerer({}); }

    // ASSERT_TRUE needs a void function and returns only from this helper, so after a failed save
    // the test is marked failed but its body still goes on.
    void saveJob(const QString& name, int kind, const QString& preview = QString(), int pages = 1)
    {
        Job job(folder);
        job.name = name;
        job.kind = kind;
        // The lines below write through target, so it has to be created first.
        job.createDefaultTarget();
        job.target->Number_of_Pages = pages;
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid during the copy. A path that fills the array is cut one byte short of its
        // size.
        std::strncpy(job.target->Target_Image_Preview, preview.toUtf8().constData(),
                     sizeof job.target->Target_Image_Preview - 1);
        ASSERT_TRUE(job.save());
    }

    // Takes the picture from the screen and not from the widget, so the window frame and popups
    // lying over the window are in it. The window has to be shown and on the primary screen, which
    // is why the tests move it to 0,0 first.
    static QString savePicture(QWidget* window, const QString& name)
    {
        const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/") + name;
        // Lets pending events, repaints among them, run before the screen is read.
        QTest::qWait(0);
        // Window id 0 means the whole desktop. x() and y() of a window count its frame, as
        // frameGeometry does, so corner and size belong to the same rectangle.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, window->x(), window->y(),
                                                                         window->frameGeometry().width(),
                                                                         window->frameGeometry().height());
        EXPECT_TRUE(shot.save(path));
        return path;
    }

    // Deleted with everything in it when the fixture goes, which is after the locals of the test
    // body, the window among them.
    QTemporaryDir root;
    QString folder;
};

} // namespace

TEST_F(JobListScreenTest, AFolderOfFiveJobsAndARefusedRename)
{
    QImage portrait(60, 120, QImage::Format_RGB32);
    portrait.fill(QColor(0, 120, 200));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            portrait.setPixelColor(x, y, QColor(230, 0, 120)); // the top third marks the turn
    const QString portraitPath = root.path() + QStringLiteral("/portrait.png");
    ASSERT_TRUE(portrait.save(portraitPath));

    saveJob(QStringLiteral("Portrait press"), Utils::ChartKind, portraitPath);
    // No file is written at this path, so this job has a preview that cannot be loaded, beside one
    // that can and three with none.
    saveJob(QStringLiteral("Chart default"), Utils::ChartKind, root.path() + QStringLiteral("/missing.png"));
    saveJob(QStringLiteral("Spot colours"), Utils::SpotKind);
    saveJob(QStringLiteral("Output control"), Utils::VltKind);
    saveJob(QStringLiteral("Proof"), Utils::ChartKind);

    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
    window.stack->setCurrentWidget(wizard);
    wizard->enterPage();
    GStepJobList* list = wizard->jobList();
    Job* synced = wizard->jobsManager().job(QStringLiteral("Spot colours"));
    // These are plain fields and setting them tells nobody, so the signal has to be emitted by
    // hand afterwards. This job is on the unit and identical to it; "Proof" below is on the unit
    // only, which gives the picture two different sync states.
    synced->onUnit = synced->identicalToUnit = true;
    emit synced->jobSyncStateChanged();
    Job* notSynced = wizard->jobsManager().job(QStringLiteral("Proof"));
    notSynced->onUnit = true;
    emit notSynced->jobSyncStateChanged();
    window.resize(1280, 860);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Fatal on purpose: value() returns a null pointer for a name that is not in the map, and the
    // button looked up below is used unchecked.
    ASSERT_EQ(list->jobsContainer()->buttons.size(), 5);
    EXPECT_TRUE(list->jobsContainer()->newJobButtonWidget()->isChecked());
    savePicture(&window, QStringLiteral("joblist-five-jobs.png"));

    // An inline rename to "a/b": the box is answered, the old name comes back, the file stays.
    JobButton* button = list->jobsContainer()->buttons.value(QStringLiteral("Proof"));
    const QString file = folder + QStringLiteral("/Proof.xml");
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Taken before the rename, as the measure for the comparison after it.
    const QByteArray bytes = before.readAll();
    QStringList boxes;
    // Stands in for the user: notes the text of each box and answers Ok. The lambda holds boxes by
    // reference.
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        boxes << m.text;
        return QMessageBox::Ok;
    });
    button->RenameJob();
    QTest::keyClicks(button->nameText()->editor(), QStringLiteral("a/b"));
    // Return ends the edit, and only then is the typed name judged.
    QTest::keyClick(button->nameText()->editor(), Qt::Key_Return);
    // Comparing the whole list also proves that the box came up once and not twice.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("No special characters are allowed for job name.")});
    EXPECT_EQ(button->nameText()->fullText(), QStringLiteral("Proof"));
    // A second QFile starts at the beginning of the file, while the first one stands at its end
    // after readAll.
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    savePicture(&window, QStringLiteral("joblist-rename-refused.png"));

    // The calendar over the pane, its measurement days marked.
    auto& measurements = wizard->jobsManager().measurementsModel;
    // Read once, so that all four rows count from the same day even if midnight passes during the
    // loop.
    const QDate today = QDate::currentDate();
    // Today, two days next to each other and one further back. Twelve days back may fall in the
    // month before: from the 5th it does, from the 20th it does not.
    for (int back : {0, 3, 4, 12}) {
        auto* item = new QStandardItem(QStringLiteral("Proof-%1").arg(back));
        // The rows go straight into the model with no files behind them, so the roles have to be
        // filled by hand. Base name and date both sit on the item of the first column; the second
        // column carries text only.
        item->setData(item->text(), GJobsMeasurementsManager::BaseNameRole);
        item->setData(today.addDays(-back), GJobsMeasurementsManager::DateRole);
        measurements.appendRow({item, new QStandardItem(today.addDays(-back).toString(Qt::ISODate))});
    }
    list->measurementFilter().resetFilter();
    list->ui->calendarButton->setChecked(true);
    EXPECT_TRUE(list->calendar()->isVisible());
    savePicture(&window, QStringLiteral("joblist-calendar.png"));
    // Unchecked again so that the calendar is closed before the dialog is opened.
    list->ui->calendarButton->setChecked(false);

    // The choice of what to delete of a job on the unit, as the page opens it.
    GDeleteNoxJobsDlg dialog;
    dialog.setWindowTitle(QStringLiteral("Proof"));
    dialog.setReferenceChoiceVisible(false);
    // show() returns at once, whereas exec() would block the test until somebody closed the
    // dialog.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // grab() renders the widget itself, so unlike savePicture it leaves out the window frame and
    // does not depend on what lies over the dialog.
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/delete-unit-job-dialog.png")));
}

TEST_F(JobListScreenTest, QrTextsReachTheXClipboard)
{
    saveJob(QStringLiteral("A"), Utils::ChartKind);
    saveJob(QStringLiteral("B"), Utils::ChartKind, QString(), 3);
    // The equals sign separates key and value in the QR text, as in "JN=A", so this name cannot go
    // into it as it is.
    saveJob(QStringLiteral("a=b"), Utils::ChartKind);
    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // enterPage is not called in this test: the buttons are there as soon as the wizard is built.
    const auto& buttons = wizard->jobList()->jobsContainer()->buttons;

    buttons.value(QStringLiteral("A"))->copyQrCodeTextToClipboard();
    // A single page gives the bare name, with no page part and no line break at the end.
    EXPECT_EQ(tessora::test::clipboardThroughXclip(), QStringLiteral("JN=A"));

    // Three pages: one line per page; the job is renamed to A to read as the example.
    Job* three = wizard->jobsManager().job(QStringLiteral("B"));
    // Only the name in memory changes. The map of buttons still has this one under "B", which is
    // why the next line looks it up by the old name.
    three->name = QStringLiteral("A");
    buttons.value(QStringLiteral("B"))->copyQrCodeTextToClipboard();
    EXPECT_EQ(tessora::test::clipboardThroughXclip(), QStringLiteral("JN=A%PN=1\nJN=A%PN=2\nJN=A%PN=3\n"));

    PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    // A marker text: if it is still there after the refused copy, the clipboard was left alone and
    // not emptied.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    buttons.value(QStringLiteral("a=b"))->copyQrCodeTextToClipboard();
    EXPECT_EQ(tessora::test::clipboardThroughXclip(), QStringLiteral("kept"));
}

TEST_F(JobListScreenTest, AMirrorTabOfOutputControlJobsWithItsCountersAndAWiderPane)
{
    // Set through the class and not on one button, so it comes before the wizard builds its
    // buttons and is emptied again at the end of the test.
    JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    const QString mirror = root.path() + QStringLiteral("/Zudiruvnox-A1234/VLT");
    QDir().mkpath(mirror);
    // From here on saveJob writes into the mirror.
    folder = mirror;
    saveJob(QStringLiteral("Press_Gloss"), Utils::VltKind);
    saveJob(QStringLiteral("Press_Matt"), Utils::VltKind);
    const QString measurements = root.path() + QStringLiteral("/Zudiruvnox-A1234/Measurements");
    QDir().mkpath(measurements);
    // Three files but two measurements: the .bin and the .txt of Press_Gloss share one name and
    // stamp.
    for (const char* name : {"Press_Gloss-2024050110000010.bin", "Press_Gloss-2024050110000010.txt",
                             "Press_Matt-2024050209300000.bin"}) {
        QFile file(measurements + '/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("measured");
    }

    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Veltane"), Utils::VltKind, mirror);
    window.stack->setCurrentWidget(wizard);
    wizard->enterPage();
    GStepJobList* list = wizard->jobList();
    GJobsMeasurementsManager& manager = wizard->jobsManager();
    QFile tolerance(manager.tolerancesFolder(true) + QStringLiteral("/ISO12647-2.xml"));
    ASSERT_TRUE(tolerance.open(QIODevice::WriteOnly));
    // Closed, and so on disk, before the folder is scanned on the next line. The file stays empty.
    tolerance.close();
    manager.scanTolerancesFolder(QDir(manager.tolerancesFolder(true)));
    // Plays the listing of a device that holds one job not saved in the mirror above. That makes
    // "1 new job on device", while no measurement is added, hence "No new measurements on device".
    NoxFileInfo newJob;
    newJob.fileName = QStringLiteral("Press_Silk.xml");
    manager.noxJobs.insert(newJob.fileName, newJob);
    // Called by hand after the insert, since the map is a plain container that cannot announce its
    // change.
    list->updateNewOnDeviceInfo();
    list->JobListItemChanged(nullptr);
    window.resize(1280, 860);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->resizeMeasurementColumns(true);

    QStringList tabs;
    for (int i = 0; i < list->ui->tabWidget->count(); ++i)
        tabs << list->ui->tabWidget->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Measurements", "Tolerances", "VLTReferences"}));
    EXPECT_EQ(list->ui->labelNewJobs->text(), QStringLiteral("1 new job on device"));
    EXPECT_EQ(list->ui->labelNewMeasurements->text(), QStringLiteral("No new measurements on device"));
    // isVisible() is true only when the window around the label is shown as well, so this check
    // has to follow show().
    EXPECT_TRUE(list->ui->labelNewJobs->isVisible());
    savePicture(&window, QStringLiteral("joblist-vlt-mirror.png"));

    // Widen the pane by dragging its handle 200 px to the left.
    const int before = list->ui->measurementsArea->width();
    // Cursor positions are screen coordinates, so the point inside the handle is mapped once the
    // window has its place on the screen.
    const QPoint handle = list->ui->pushButtonDragList->mapToGlobal(QPoint(5, 100));
    QCursor::setPos(handle);
    QTest::qWait(0);
    // No mouse button is pressed. The two steps of the drag are called directly, with the real
    // cursor put in place before each, so the order of move, press, move and drag matters.
    list->SplitterPressed();
    QCursor::setPos(handle - QPoint(200, 0));
    QTest::qWait(0);
    list->dragMeasurementPane();
    QTest::qWait(0);
    // The pane lies to the right of its handle, so moving left widens it: from 900 to 700 on the
    // screen adds 200 to the width.
    EXPECT_EQ(list->ui->measurementsArea->maximumWidth(), before + 200);
    savePicture(&window, QStringLiteral("joblist-vlt-mirror-wide.png"));
    JobButton::setInstrumentTests({});
}

TEST_F(JobListScreenTest, MeasurementFilesReachTheXClipboardAsUris)
{
    // Beside the Template folder, not inside it: jobs in Chart/Template, their measurements in
    // Chart/Measurements.
    const QString measurements = root.path() + QStringLiteral("/Chart/Measurements");
    QDir().mkpath(measurements);
    for (const char* name : {"Press-2024050110000000.bin", "Press-2024050110000000.txt"}) {
        QFile file(measurements + '/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
    GStepJobList* list = wizard->jobList();
    list->JobListItemChanged(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A marker that must survive the copy with nothing selected.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    list->CopyToClipboard();
    EXPECT_EQ(tessora::test::clipboardThroughXclip(), QStringLiteral("kept")) << "nothing selected";

    // The measurement and one of its own files: each file once.
    QTreeView* tree = list->ui->treeMeasurements;
    tree->expandAll();
    const QModelIndex measurement = tree->model()->index(0, 0);
    // Both files hang under one measurement row. Fatal, because row 1 below it is selected next.
    ASSERT_EQ(tree->model()->rowCount(measurement), 2);
    tree->selectionModel()->select(measurement, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds to the selection. Now the measurement stands for both files and
    // the .txt is chosen once more by itself, so simple collecting would give three entries where
    // two are expected.
    tree->selectionModel()->select(tree->model()->index(1, 0, measurement),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->CopyToClipboard();
    // Lines of text/uri-list end in CR LF, so splitting leaves an empty part after the last one,
    // which is skipped.
    QStringList uris = tessora::test::clipboardThroughXclip(QStringLiteral("text/uri-list")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Sorted because the order of the files on the clipboard is not part of the check.
    uris.sort();
    EXPECT_EQ(uris, (QStringList{QUrl::fromLocalFile(measurements + QStringLiteral("/Press-2024050110000000.bin")).toString(),
                                 QUrl::fromLocalFile(measurements + QStringLiteral("/Press-2024050110000000.txt")).toString()}));
}

TEST_F(JobListScreenTest, AJobsFolderReplacedByAFileAndMovedBackIsListedAgain)
{
    // The program's chart jobs, shown through the kind's folders manager as at start, its watcher
    // ticking every 50 ms instead of every 15 s.
    folder = Utils::GetChartFolder() + QStringLiteral("/Template");
    QDir().mkpath(folder);
    saveJob(QStringLiteral("Press"), Utils::ChartKind);
    saveJob(QStringLiteral("Proof"), Utils::ChartKind);
    auto folders = std::make_unique<GNoxFoldersManager>([] { return QString(); });
    folders->watcher.setInterval(50);
    const QString registryName = QStringLiteral("ChartNoxFoldersManager");
    // Registered before the wizard is built, so that it can find the manager. The cast gives this
    // call and the one that clears the entry the same pointer type.
    objectRegistry().registerObject(registryName, static_cast<GNoxFoldersManagerBase*>(folders.get()));
    // A scope guard: shared_ptr runs its deleter even for a null pointer, also when an ASSERT
    // leaves the test early. Declared after folders and before window, it runs once the window is
    // gone and before the manager is deleted, so the registry never keeps a dangling pointer.
    const std::shared_ptr<void> unregister(nullptr, [&](void*) {
        objectRegistry().registerObject(registryName, static_cast<GNoxFoldersManagerBase*>(nullptr));
    });
    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Chart Measurement"), Utils::ChartKind, QString(), true);
    window.stack->setCurrentWidget(wizard);
    wizard->enterPage();
    window.resize(1280, 860);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GJobsContainerWidget* container = wizard->jobList()->jobsContainer();
    // Names of the buttons now visible, in the order of the map. The comparisons with jobs depend
    // on that order, and on the window being shown.
    const auto shown = [&] {
        QStringList names;
        for (auto it = container->buttons.cbegin(); it != container->buttons.cend(); ++it)
            if (it.value()->isVisible())
                names << it.key();
        return names;
    };
    const QStringList jobs{QStringLiteral("Press"), QStringLiteral("Proof")};
    ASSERT_EQ(shown(), jobs);

    // The folder moved aside and a file put in its place: only New Job is left.
    const QString aside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(folder, aside));
    // The path still exists but is no folder any more, which is a different case from a path that
    // is gone.
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The buttons have to leave the map, not just be hidden. The text after << is only built when
    // the check fails.
    EXPECT_TRUE(waitFor([&] { return container->buttons.isEmpty(); }, 120000)) << shown().join(',').toStdString();
    EXPECT_TRUE(container->newJobButtonWidget()->isVisible());

    // The file gone and the folder moved back, its times as they were: listed again.
    ASSERT_TRUE(QFile::remove(folder));
    // QDir::rename does not replace something that exists, so the file has to be removed first.
    ASSERT_TRUE(QDir().rename(aside, folder));
    EXPECT_TRUE(waitFor([&] { return shown() == jobs; }, 120000)) << shown().join(',').toStdString();
    savePicture(&window, QStringLiteral("joblist-folder-back.png"));
}

// Jobs whose names differ by a dot or a dash after another's, two measurements each: every
// measurement is a row of its own under its whole name, a selected job shows its own two, and a
// deleted measurement takes its own files only. On a Russian desktop too, with a Cyrillic job.
TEST_F(JobListScreenTest, DottedAndNumberedJobsListTheirOwnMeasurements)
{
    const QString trashHome = root.path() + QStringLiteral("/xdg-data");
    ASSERT_TRUE(QDir().mkpath(trashHome));
    // The desktop trash lies under XDG_DATA_HOME. Set before anything is deleted, it keeps the
    // test's files out of the user's own trash and lets the test look for them at the end.
    qputenv("XDG_DATA_HOME", trashHome.toUtf8());
    const QString measurements = root.path() + QStringLiteral("/Chart/Measurements");
    QDir().mkpath(measurements);
    // Each name is the start of another. Matching on "A-" would give job A the file
    // "A-1-2026120110000000.bin" as well, and cutting at the first dot would turn
    // "A.B-2026120110000000" into "A".
    const QStringList jobs{QStringLiteral("A"), QStringLiteral("A.B"), QStringLiteral("A-1"), QStringLiteral("A.B-1"),
                           QStringLiteral("Задание.v2")};
    const QStringList stamps{QStringLiteral("-2026120110000000"), QStringLiteral("-2026120211300000")};
    // One suffix has two dots: cutting only at the last one would leave "A-2026120110000000.lab"
    // as a measurement of its own.
    const QStringList suffixes{QStringLiteral(".bin"), QStringLiteral(".lab.txt"), QStringLiteral(".cxf")};
    // The names expected in the tree: five jobs with two stamps each make 10, with 30 files on
    // disk.
    QStringList all;
    for (const QString& job : jobs) {
        saveJob(job, Utils::ChartKind);
        for (const QString& stamp : stamps) {
            all << job + stamp;
            for (const QString& suffix : suffixes) {
                QFile file(measurements + '/' + job + stamp + suffix);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write("measured"), 8);
            }
        }
    }

    TestMainWindow window;
    auto* wizard = new JobListWizard(&window, QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
    window.stack->setCurrentWidget(wizard);
    wizard->enterPage();
    GStepJobList* list = wizard->jobList();
    window.resize(1366, 740);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeView* tree = list->ui->treeMeasurements;
    // Texts compared as one line each, so that a failure reads as names.
    const auto line = [](QStringList names) {
        // Sorts its own copy, so neither the order of the rows nor that of the expected list
        // matters.
        names.sort();
        return names.join(' ').toStdString();
    };
    const auto shown = [&] {
        QStringList names;
        // Counts top-level rows only. A measurement split over two rows would show up here as a
        // name too many.
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            names << tree->model()->index(row, 0).data().toString();
        return line(names);
    };
    const auto filesOf = [&](const QString& measurement) {
        QStringList files;
        // With -1 match returns every hit, so a second row of the same name would add its files to
        // the line too. Without the recursive flag it looks at the top level only.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, measurement, -1, Qt::MatchExactly);
        for (const QModelIndex& row : found)
            for (int child = 0; child < tree->model()->rowCount(row); ++child)
                files << tree->model()->index(child, 0, row).data().toString();
        return line(files);
    };
    // Checking a button that is already checked signals nothing, so choosing the same job twice in
    // a row does not filter the list again.
    const auto select = [&](const QString& job) {
        list->jobsContainer()->buttons.value(job)->setChecked(true);
        tree->expandAll();
        list->resizeMeasurementColumns(true);
    };

    // With New Job chosen no job narrows the list, so the measurements of all jobs are shown.
    list->jobsContainer()->selectNewJobButton();
    EXPECT_EQ(shown(), line(all)) << "one row per measurement";
    for (const QString& measurement : std::as_const(all))
        EXPECT_EQ(filesOf(measurement), line({measurement + QStringLiteral(".bin"), measurement + QStringLiteral(".lab.txt"),
                                              measurement + QStringLiteral(".cxf")}));

    for (const QString& job : jobs) {
        select(job);
        EXPECT_EQ(shown(), line({job + stamps[0], job + stamps[1]})) << "selected: " << job.toStdString();
    }
    // Part of the file names, so that a run under another locale does not overwrite the pictures
    // of this one.
    const QString desktop = QLocale::system().name();
    // The loop ended on the last job of the list, the Cyrillic one, which is still selected.
    savePicture(&window, QStringLiteral("joblist-own-measurements-cyrillic-%1.png").arg(desktop));
    select(QStringLiteral("A.B"));
    savePicture(&window, QStringLiteral("joblist-own-measurements-dotted-%1.png").arg(desktop));
    // The pane widened as far as a drag takes it: each file of a measurement beside its date and type.
    list->ui->measurementsArea->setFixedWidth(460);
    list->resizeMeasurementColumns(true);
    // Delivers the waiting layout requests of all widgets now, so that the new width is laid out
    // before the repaint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
    savePicture(&window, QStringLiteral("joblist-measurement-files-%1.png").arg(desktop));
    // A screen reader says each cell of a measurement's row and of its files' rows as shown: the
    // name, the date, and the type of each file, the CxF file's "cxf" among them.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree);
    // Fatal, because the table is used unchecked from here on.
    ASSERT_TRUE(face && face->tableInterface());
    QAccessibleTableInterface* table = face->tableInterface();
    QStringList said;
    // The rows of the table are the lines on view, with the files of expanded measurements among
    // them. With A.B selected that is two measurements with three files each, eight rows.
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 3; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            cells << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>"));
        }
        said << cells.join(QLatin1Char('|'));
    }
    const QString date = QStringLiteral("2026-12-01T10:00:00");
    // A measurement's own row has no type, so its line ends in the bare separator.
    for (const QString& expected : {QStringLiteral("A.B-2026120110000000|") + date + QStringLiteral("|"),
                                    QStringLiteral("A.B-2026120110000000.bin|") + date + QStringLiteral("|binary"),
                                    QStringLiteral("A.B-2026120110000000.lab.txt|") + date + QStringLiteral("|lab"),
                                    QStringLiteral("A.B-2026120110000000.cxf|") + date + QStringLiteral("|cxf")})
        EXPECT_TRUE(said.contains(expected)) << expected.toStdString() << " among " << said.join(QStringLiteral(", ")).toStdString();

    // Delete on A.B's first measurement: its two files go to the trash, nothing else moves.
    const QString deleted = QStringLiteral("A.B") + stamps[0];
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, deleted, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Replaces whatever was selected, so the delete applies to this one row.
    tree->selectionModel()->select(found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QStringList asked;
    // Yes is the answer that lets the deletion go on; the text is kept to check that the question
    // came once.
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        return QMessageBox::Yes;
    });
    list->DeleteMeasurementClicked();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure you want to delete the selected measurement files?")});
    // Checked without waiting: the row has to be gone when the call returns.
    EXPECT_EQ(shown(), line({QStringLiteral("A.B") + stamps[1]}));
    QStringList expected;
    for (const QString& measurement : std::as_const(all))
        if (measurement != deleted)
            for (const QString& suffix : suffixes)
                expected << measurement + suffix;
    // The folder itself is compared too, so a file taken from another job would be noticed even if
    // its row were still shown. Of the 30 files 27 are left.
    EXPECT_EQ(line(QDir(measurements).entryList(QDir::Files)), line(expected));
    // Looked up under their full names, which proves they were moved to the trash and not erased.
    for (const QString& suffix : suffixes)
        EXPECT_TRUE(QFile::exists(trashHome + QStringLiteral("/Trash/files/") + deleted + suffix));
    // Also moves the selection away from A.B, so that choosing it again after the rescan filters
    // the list anew.
    select(QStringLiteral("A"));
    EXPECT_EQ(shown(), line({QStringLiteral("A") + stamps[0], QStringLiteral("A") + stamps[1]}));
    // Read anew, as the folder watcher does: the deleted measurement is not back.
    wizard->jobsManager().scanListFolder(measurements);
    select(QStringLiteral("A.B"));
    EXPECT_EQ(shown(), line({QStringLiteral("A.B") + stamps[1]}));
}
