// The spot wizard: its pages by mode, Finalize for new and selected jobs (the job file read back by
// xmllint, the exports by Little CMS's IT8 reader, the native file by python), the save question,
// a command-line output path, View Measurement and the keys.
#include "SpotWizardFixture.h"
#include "../nox/WatchedOwnFolders.h"

#include "evaluation/TargetUtil.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"

#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Runs the spot wizard without a display check, from choosing a job to the files that Finalize
// leaves. Tests set the wizard's flags or select a job, add spots to a page, then call enterStep
// and leaveStep and look at the accepted flag, the boxes, the exit codes and the disk. For a
// selected job the spots are saved on entering Finalize, while a new job is saved on leaving it.
// Files are checked by outside programs where their format matters.
class SpotWizard : public SpotWizardFixture {};

struct ModeCase {
    const char* label;
    bool easy;
    bool jobSelected;
    bool mirror;
    bool oneClick;
    bool commandLine;
    // Titles in the order of the steps; a step out of place fails the comparison just as a missing
    // one does.
    QStringList shown;
};

const QString Jobs = QStringLiteral("Jobs List");
const QString Settings = QStringLiteral("Measurement Settings");
const QString Insert = QStringLiteral("Insert Target");
const QString Manual = QStringLiteral("Manual Measure");
const QString View = QStringLiteral("View Measurement");
const QString Final = QStringLiteral("Finalize");

TEST_F(SpotWizard, PagesShownByMode)
{
    // Measurement Settings needs advanced mode and is left out for a mirror job. A mirror job
    // shows View Measurement instead of Insert Target and Manual Measure. Finalize is absent from
    // a one-click run and from a command-line run in easy mode.
    const ModeCase cases[] = {
        {"advanced, no job", false, false, false, false, false, {Jobs, Settings, Final}},
        {"advanced, local job", false, true, false, false, false, {Jobs, Settings, Insert, Manual, Final}},
        {"advanced, mirror job", false, true, true, false, false, {Jobs, View, Final}},
        {"easy, no job", true, false, false, false, false, {Jobs, Final}},
        {"easy, local job", true, true, false, false, false, {Jobs, Insert, Manual, Final}},
        {"easy, mirror job", true, true, true, false, false, {Jobs, View, Final}},
        {"one-click", true, true, false, true, false, {Jobs, Insert, Manual}},
        {"command line, advanced", false, true, false, false, true, {Jobs, Settings, Insert, Manual, Final}},
        {"command line, easy", true, true, false, false, true, {Jobs, Insert, Manual}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh wizard on the same window; on the first pass the pointer is null
        // and delete does nothing.
        delete wizard;
        build(c.commandLine);
        // The wizard has all six steps in every mode; the flags only decide which of them are
        // visible.
        ASSERT_EQ(wizard->stepCount(), 6);
        window->easy = c.easy;
        wizard->jobSelected = c.jobSelected;
        wizard->noxSpotJobSelected = c.mirror;
        wizard->oneClickRun = c.oneClick;
        QStringList shown;
        for (int i = 0; i < wizard->stepCount(); ++i)
            if (wizard->isStepVisible(wizard->stepAt(i)))
                shown << wizard->stepAt(i)->title;
        EXPECT_EQ(shown, c.shown) << shown.join(u',').toStdString();
    }
}

TEST_F(SpotWizard, ARebuildAfterHomeKeepsOneJobList)
{
    build();
    wizard->resetWizard();
    // A second job list left from before the rebuild would make the count seven.
    ASSERT_EQ(wizard->stepCount(), 6);
    EXPECT_EQ(wizard->stepAt(0)->title, Jobs);
    EXPECT_EQ(wizard->stepAt(5)->title, Final);
}

TEST_F(SpotWizard, NewJobIsSavedUnderTheCleanedName)
{
    build();
    startNewJob();
    GStepSpotFinalize* page = finalize();
    page->enterStep();
    EXPECT_TRUE(page->ui->lineEditJobName->text().startsWith(QStringLiteral("jobname")));
    EXPECT_FALSE(page->ui->buttonmeasurements->isVisibleTo(page));

    // Holds outer spaces and two characters unfit for a file name. The checks below demand a clean
    // name from a to c but leave open what replaces the characters.
    page->ui->lineEditJobName->setText(QStringLiteral("  a/b*c "));
    page->leaveStep();
    ASSERT_TRUE(page->accepted) << boxes.join(u'\n').toStdString();
    // Exactly one box: a name not yet taken must not bring up the overwrite question.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Job successfully saved.")});
    const QString name = wizard->job->name;
    EXPECT_TRUE(name.startsWith(u'a') && name.endsWith(u'c')) << name.toStdString();
    EXPECT_FALSE(name.contains(u'/') || name.contains(u'*') || name.contains(u' ')) << name.toStdString();
    const QString file = jobsFolder() + u'/' + name + QStringLiteral(".xml");
    int code = -1;
    // With --noout xmllint prints no document, and its exit code is 0 only when the file could be
    // parsed.
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    EXPECT_NE(manager().job(name), nullptr) << "the list holds the new job";

    // The same name again: No keeps the page and the file.
    const QByteArray before = contents(file);
    boxes.clear();
    answers = {QMessageBox::No};
    page->enterStep();
    // The raw text is cleaned to the same name as before, so the clash is found after cleaning.
    page->ui->lineEditJobName->setText(QStringLiteral("a/b*c"));
    // Without this change an overwrite could write the same bytes, and the comparison below would
    // not notice it.
    wizard->job->target->Target_Size_X = 99.0;
    page->leaveStep();
    EXPECT_FALSE(page->accepted);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Job name already exists, do you want to overwrite?")});
    EXPECT_EQ(contents(file), before);

    boxes.clear();
    // Spaces alone count as no name, so the page asks for one and is not left.
    page->ui->lineEditJobName->setText(QStringLiteral("   "));
    page->leaveStep();
    EXPECT_FALSE(page->accepted);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Please enter a job name.")});
}

// Another program writes a job and a measurement into the kind's own folders, then a new job is
// saved on the last page before the watcher looks again: that look lists both. A new job saved
// with nothing else changed reads no job anew.
TEST_F(SpotWizard, AnOutsideJobAndMeasurementWrittenBeforeANewJobsSaveAreListedAtTheNextLook)
{
    WatchedOwnFolders watched(Utils::SpotKind, QStringLiteral("SpotNoxFoldersManager"));
    build();
    GJobsMeasurementsManager& local = watched.local();
    ASSERT_EQ(jobsFolder(), watched.jobsFolder());
    GStepSpotFinalize* page = finalize();
    // True only when the page let go and the manager already holds the job, without waiting for a
    // look at the folders.
    const auto saveNewJob = [&](const QString& name) {
        startNewJob();
        page->enterStep();
        page->ui->lineEditJobName->setText(name);
        page->leaveStep();
        return page->accepted && local.job(name) != nullptr;
    };
    // This first look takes in the state before the outside program writes, so what comes next is
    // a change against it.
    watched.look();
    ASSERT_NO_FATAL_FAILURE(watched.writeOutsideJobAndMeasurement());
    // The program's own save falls between the outside writes and the next look; it must not make
    // the watcher take the folder as already seen.
    ASSERT_TRUE(saveNewJob(QStringLiteral("Mine"))) << boxes.join(u'\n').toStdString();
    watched.look();
    EXPECT_TRUE(watched.outsideJobListed()) << local.jobs.keys().join(u',').toStdString();
    EXPECT_TRUE(watched.outsideMeasurementListed());

    // The spy starts after the outside job has been listed, so it counts only removals caused by
    // the second save. Reading a job anew would remove it first.
    QSignalSpy removed(&local, &GJobsManager::jobToBeRemoved);
    ASSERT_TRUE(saveNewJob(QStringLiteral("Again"))) << boxes.join(u'\n').toStdString();
    watched.look();
    EXPECT_EQ(removed.count(), 0) << "the program's own save reads no job anew";
    EXPECT_EQ(local.jobs.keys(), (QStringList{QStringLiteral("Again"), QStringLiteral("Mine"), WatchedOwnFolders::OutsideJob}));
}

TEST_F(SpotWizard, AnExceptionWhileSavingKeepsThePageAndRegistersNothing)
{
    build();
    startNewJob();
    // Replaces the writing of the job file, so the failure comes from inside the save itself.
    // TearDown puts the default back.
    GStepSpotFinalize::setJobWriter([](Job&, const QString&) -> bool { throw std::runtime_error("disk gone"); });
    GStepSpotFinalize* page = finalize();
    page->enterStep();
    page->ui->lineEditJobName->setText(QStringLiteral("Thrown"));
    const int held = int(manager().jobs.size());
    page->leaveStep();
    EXPECT_FALSE(page->accepted);
    ASSERT_EQ(boxes.size(), 1);
    // The job must not reach the list when its file was not written, or the list would show a job
    // that is not on disk.
    EXPECT_EQ(int(manager().jobs.size()), held);
    EXPECT_FALSE(QFileInfo::exists(jobsFolder() + QStringLiteral("/Thrown.xml")));
    QDirIterator logs(Utils::GetDataFolder() + QStringLiteral("/Log"), {QStringLiteral("*ErrorLog.txt")});
    ASSERT_TRUE(logs.hasNext());
    EXPECT_TRUE(contents(logs.next()).contains("Error: SpotWizard::FinalizeStepCompleted"));
}

// The parameter is debug mode, which decides whether the native file is written beside the text
// exports.
class SelectedJob : public SpotWizardFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SelectedJob, FinalizeSavesTheExportsAndInDebugModeTheNativeFile)
{
    window->debug = GetParam();
    build();
    Job* job = selectStoredJob(QStringLiteral("Press"));
    addSpots(manual(), {QStringLiteral("Cyan"), QStringLiteral("Magenta")});
    ASSERT_TRUE(job->spotMeasurementsPending);
    GStepSpotFinalize* page = finalize();
    page->enterStep();
    // The settings equal the stored ones, so entering the page saves the spots without asking; the
    // pending flag is down before the page is left.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(job->spotMeasurementsPending);
    EXPECT_TRUE(page->ui->buttonmeasurements->isVisibleTo(page));
    page->leaveStep();
    EXPECT_TRUE(page->accepted);

    const QString folder = manager().measurementsFolder(false);
    const QStringList texts = QDir(folder).entryList({QStringLiteral("Press*.lab.txt")}, QDir::Files);
    // One measurement gives two lab files, one under the plain name and one with the time stamp in
    // its name.
    ASSERT_EQ(texts.size(), 2) << texts.join(u',').toStdString();
    for (const QString& text : texts) {
        int code = -1;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {folder + u'/' + text}, &code);
        ASSERT_EQ(code, 0) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("Magenta"))) << dump.toStdString();
    }
    EXPECT_EQ(page->ui->labelFilePath->text(), folder + QStringLiteral("/Press"));

    const QString native = folder + QStringLiteral("/Press.bin");
    // Compares existence with the parameter, so the file must be there in debug mode and must be
    // absent otherwise.
    ASSERT_EQ(QFileInfo::exists(native), GetParam());
    if (!GetParam())
        return;
    // A leading part of 22688 bytes, then 15120 for each spot: two spots make 52928 bytes.
    EXPECT_EQ(QFileInfo(native).size(), 22688 + 2 * 15120);
    // The name takes 20 bytes from offset 7872 of a spot's record and ends at the first zero byte.
    // For the second spot that is 22688 + 15120 + 7872 = 45680.
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "print(','.join(data[22688+i*15120+7872:22688+i*15120+7892].split(b'\\0')[0].decode() for i in range(2)))\n");
    int code = -1;
    const QString names = run(QStringLiteral(TESSORA_PYTHON), {QStringLiteral("-c"), script, native}, &code);
    ASSERT_EQ(code, 0) << names.toStdString();
    EXPECT_EQ(names.trimmed(), QStringLiteral("Cyan,Magenta"));

    // Reopened, the job shows the stored spots.
    manual()->loadSpotList();
    // Reached only in debug mode, since the test returns earlier when no native file was written.
    ASSERT_EQ(manual()->spotList().size(), 2u);
    EXPECT_EQ(SpotTexts::name(*manual()->spotList()[1]), QStringLiteral("Magenta"));
}

INSTANTIATE_TEST_SUITE_P(DebugMode, SelectedJob, ::testing::Bool());

// The exports name the job's illuminant and observer, whatever the session was left at.
TEST_F(SpotWizard, ExportHeadersNameTheJobsIlluminantAndObserver)
{
    build();
    Job* job = selectStoredJob(QStringLiteral("Lit"));
    job->target->Illuminant = 3; // D50
    job->target->Observer = 0;   // 2 degrees
    addSpots(manual(), {QStringLiteral("One")});
    // Set after the job is selected and the spots are added, and different from the job's values,
    // so a header taken from the session would fail.
    Zudiruv_Set_s_nIlluminant(2); // D65
    Zudiruv_Set_s_nObserver(1);   // 10 degrees
    ASSERT_TRUE(finalize()->saveMeasurement(QStringLiteral("Lit")));
    const QString folder = manager().measurementsFolder(false);
    // The dot after the name leaves out the dated files, whose names go on with a hyphen.
    const QStringList texts = QDir(folder).entryList({QStringLiteral("Lit.*txt")}, QDir::Files);
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
        const QString header = QString::fromUtf8(contents(folder + u'/' + text));
        // Not every export carries these header fields; a file without an illuminant is passed
        // over, its observer included.
        if (!header.contains(QStringLiteral("ILLUMINANT")))
            continue;
        EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("ILLUMINANT\\s+\"D50\""))))
            << header.toStdString();
        EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("OBSERVER\\s+\"2\"")))) << text.toStdString();
    }
}

// The folders watcher reloads the jobs folder during the run (its own saves change the folder): the
// manager deletes the job the wizard selected. Finalize still saves the job and its spots without a
// question, and going back to the list clears what the run held.
TEST_F(SpotWizard, AReloadOfTheJobsFolderDuringTheRunLosesNothing)
{
    build();
    Job* job = selectStoredJob(QStringLiteral("Press"));
    addSpots(manual(), {QStringLiteral("Cyan"), QStringLiteral("Magenta")});
    // Clearing deletes the job the wizard had selected. The wizard's own copy, which job points
    // to, is not the manager's and lives on.
    manager().clear();
    manager().loadFolder(QDir(jobsFolder()));
    ASSERT_NE(manager().job(QStringLiteral("Press")), nullptr);

    GStepSpotFinalize* page = finalize();
    page->enterStep();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(job->spotMeasurementsPending);
    page->leaveStep();
    EXPECT_TRUE(page->accepted);
    EXPECT_EQ(QDir(manager().measurementsFolder(false)).entryList({QStringLiteral("Press*.lab.txt")}, QDir::Files).size(), 2);
    // After the save the selection points to a live job again, the reloaded one of the same name.
    ASSERT_NE(wizard->selectedJob.get(), nullptr);
    EXPECT_EQ(wizard->selectedJob->name, QStringLiteral("Press"));
    wizard->resetWizard();
    EXPECT_EQ(wizard->selectedJob.get(), nullptr);
}

struct QuestionCase {
    const char* label;
    QMessageBox::StandardButton answer;
    // Whether the job file on disk differs from what it was before.
    bool saved;
    bool spotsSaved; // and the page left
};

// No keeps the job file as it was and the spots measured: they are saved all the same.
TEST_F(SpotWizard, ChangedSettingsAreSavedOnlyOnYes)
{
    // Only Yes writes the settings. No still saves the spots and leaves the page, while a Save as
    // without a file and a closed box both keep the page and save nothing.
    const QuestionCase cases[] = {
        {"Yes", QMessageBox::Yes, true, true},
        {"No", QMessageBox::No, false, true},
        {"Save as, no file chosen", QMessageBox::Save, false, false},
        {"box closed", QMessageBox::NoButton, false, false},
    };
    // An empty path is what a file dialog gives when the user cancels it.
    PromptService::setFileAnswerer([](const PromptService::FileRequest&) { return QString(); });
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.label);
        delete wizard;
        build();
        // The label without spaces and commas makes a job name of its own for each case, such as
        // ChangedYes, so files from an earlier case do not match the search below.
        const QString name = QStringLiteral("Changed") + QString::fromLatin1(c.label).remove(u' ').remove(u',');
        Job* job = selectStoredJob(name);
        addSpots(manual(), {QStringLiteral("Kept")});
        // Changes only the wizard's copy, which now differs from the stored job; that difference
        // brings up the question.
        job->target->Target_Size_X += 10.0;
        const QString file = jobsFolder() + u'/' + name + QStringLiteral(".xml");
        const QByteArray before = contents(file);
        boxes.clear();
        // Two answers, because the question may come on entering and again on leaving; with one,
        // the second box would get the default Ok.
        answers = {c.answer, c.answer};
        GStepSpotFinalize* page = finalize();
        page->enterStep();
        page->leaveStep();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.first(), QStringLiteral("Job settings have been changed. Do you want to save changes?"));
        EXPECT_EQ(page->accepted, c.spotsSaved);
        EXPECT_EQ(contents(file) != before, c.saved);
        const QStringList exports =
            QDir(manager().measurementsFolder(false)).entryList({name + QStringLiteral("*.lab.txt")}, QDir::Files);
        // Two files when the spots were saved, the plain and the dated one, and none otherwise.
        EXPECT_EQ(exports.size(), c.spotsSaved ? 2 : 0) << exports.join(u',').toStdString();
        EXPECT_EQ(wizard->discardJob, c.answer == QMessageBox::No);
    }
}

TEST_F(SpotWizard, CommandLineOutputGoesToItsPath)
{
    build(true);
    const QString tmp = QDir(Utils::GetTempFolder()).absolutePath();
    ASSERT_FALSE(tmp.isEmpty());
    ASSERT_TRUE(activateMeasurementLog(QString()));
    Job* job = selectStoredJob(QStringLiteral("Line"));
    // The output path below lies inside this folder, which the run accepts; the next test shows
    // paths outside it being refused.
    job->folder = tmp;
    ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name, tmp + QStringLiteral("/out/run")));
    addSpots(manual(), {QStringLiteral("One")});
    // A command-line run saves on entering the page, so leaveStep is not needed here.
    finalize()->enterStep();
    // The path is fetched while the log is still active, and the file is read only after it has
    // been closed.
    const QString logPath = measurementLogPath();
    deactivateMeasurementLog();

    // No exit code was asked for, so the run has not been ended by an error.
    EXPECT_TRUE(window->exitCodes.empty());
    EXPECT_TRUE(wizard->isMeasurementStored());
    // The exports the job's save flags select, each under the plain and the dated name.
    const QStringList files = QDir(tmp + QStringLiteral("/out")).entryList({QStringLiteral("*.lab.txt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^run-\\d{14}\\.lab\\.txt$")).match(files[0]).hasMatch());
    // The stamp is the time of the first spot, as addSpots sets it. The dated file sorts first
    // because a hyphen comes before a dot.
    EXPECT_EQ(files[0], QStringLiteral("run-") + SpotTexts::exportTimeStamp(1797249600) + QStringLiteral(".lab.txt"));
    EXPECT_EQ(files[1], QStringLiteral("run.lab.txt"));
    const QByteArray log = contents(logPath);
    EXPECT_TRUE(log.contains("Measurement=OK")) << log.constData();
    // The log gives the output path with .txt added, not the names of the exported files.
    EXPECT_TRUE(log.contains(("Output_File_Name=" + tmp + "/out/run.txt").toUtf8())) << log.constData();
}

TEST_F(SpotWizard, CommandLineOutputOutsideTheAllowedFoldersIsRefused)
{
    const QString tmp = QDir(Utils::GetTempFolder()).absolutePath();
    const QString jobFolder = tmp + QStringLiteral("/a/b");
    ASSERT_TRUE(QDir().mkpath(jobFolder));
    // From the job folder a/b, ../../x climbs to the temporary folder, the same place the second
    // path names directly. The third lies outside both.
    for (const QString& output : {QStringLiteral("../../x"), tmp + QStringLiteral("/x"), QStringLiteral("/etc/x")}) {
        SCOPED_TRACE(output.toStdString());
        delete wizard;
        // The window outlives each wizard, so codes from the case before would otherwise still be
        // in the list.
        window->exitCodes.clear();
        build(true);
        Job* job = selectStoredJob(QStringLiteral("Outside"));
        job->folder = jobFolder;
        ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name, output));
        addSpots(manual(), {QStringLiteral("One")});
        boxes.clear();
        finalize()->enterStep();
        EXPECT_EQ(window->exitCodes, std::vector<int>{1});
        EXPECT_TRUE(boxes.isEmpty()) << "an unattended run waits on no box";
        EXPECT_FALSE(wizard->isMeasurementStored());
        // The first two outputs would land here, so no file starting with x shows that the refusal
        // came before any writing.
        EXPECT_TRUE(QDir(tmp).entryList({QStringLiteral("x*")}, QDir::Files).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/x.txt")));
}

TEST_F(SpotWizard, ACommandLineRunWhoseSaveFailsEndsWithOneAndTriesNothingMore)
{
    build(true);
    const QString tmp = QDir(Utils::GetTempFolder()).absolutePath();
    Job* job = selectStoredJob(QStringLiteral("Blocked"));
    job->folder = tmp;
    // A file where the output's folder should be: the folder cannot be made, nothing can be written.
    QFile blocker(tmp + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Uses the plain file as if it were a folder in the path.
    ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name, blocker.fileName() + QStringLiteral("/run")));
    addSpots(manual(), {QStringLiteral("One")});
    boxes.clear();
    GStepSpotFinalize* page = finalize();
    page->enterStep();
    // Leaving after the failed save must neither try again nor end the run twice, hence the single
    // exit code below.
    page->leaveStep();
    EXPECT_EQ(window->exitCodes, std::vector<int>{1}) << "ended once, not saved again on leaving";
    EXPECT_FALSE(page->accepted);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(wizard->isMeasurementStored());
}

TEST_F(SpotWizard, ViewShowsAFileOpenedTwiceTwice)
{
    build();
    Job* job = selectStoredJob(QStringLiteral("Unit"));
    wizard->noxSpotJobSelected = true;
    // A spot file as a selected job's Finalize writes it in debug mode.
    window->debug = true;
    // The third spot has an empty name, so the file also carries a spot without one.
    addSpots(view(), {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("")});
    ASSERT_TRUE(finalize()->saveMeasurement(QStringLiteral("UnitSpots")));
    const QString file = manager().measurementsFolder(false) + QStringLiteral("/UnitSpots.bin");
    ASSERT_TRUE(QFileInfo::exists(file));
    // Both the records and their items are cleared, so what is counted later comes from the file
    // alone.
    view()->clearSpotList();
    view()->ClearPatches();
    view()->loadSpotList();
    // The job is called Unit and the spots were saved as UnitSpots, so loading the job's own spots
    // finds none.
    ASSERT_TRUE(view()->spotList().empty()) << "the job's own file is another one";
    (void)job;

    PromptService::setFileAnswerer([&](const PromptService::FileRequest& request) {
        EXPECT_EQ(request.caption, QStringLiteral("Open spot measurement file..."));
        return file;
    });
    view()->BrowseMeasurementFileClicked();
    EXPECT_EQ(view()->ui.labelMeasurementFile->text(), QStringLiteral("UnitSpots"));
    view()->BrowseMeasurementFileClicked();
    // The second opening adds to the list instead of replacing it: 3 + 3 = 6, and index 3 is the
    // first spot of the second copy.
    ASSERT_EQ(view()->spotList().size(), 6u);
    EXPECT_EQ(view()->itemCount(), 6);
    EXPECT_EQ(SpotTexts::name(*view()->spotList()[3]), QStringLiteral("Red"));
    EXPECT_TRUE(wizard->job->spotMeasurementsPending);
    EXPECT_FALSE(view()->loadSpotFile(file + QStringLiteral(".missing")));
    // A file that cannot be read leaves the spots already shown in place.
    EXPECT_EQ(view()->spotList().size(), 6u);
}

TEST_F(SpotWizard, AKeystrokeMovesTheBarOnce)
{
    build();
    selectStoredJob(QStringLiteral("Keys"));
    GStepManualMeasure* page = manual();
    // Makes the manual page the current step, since the wizard hands keys to the step it stands
    // on.
    for (int i = 0; i < wizard->stepCount(); ++i)
        if (wizard->stepAt(i) == page)
            wizard->currentIndex = i;
    // No instrument here: the bars keep what the keys give them instead of the table's position.
    const QSignalBlocker quietX(page->ui.horizontalScrollBar), quietY(page->ui.verticalScrollBar);
    // Starting at 500 in a range of 0 to 1000 leaves room both ways, so a wrong step is not hidden
    // by the end of the bar.
    page->ui.horizontalScrollBar->setRange(0, 1000);
    page->ui.horizontalScrollBar->setValue(500);
    page->ui.verticalScrollBar->setRange(0, 1000);
    page->ui.verticalScrollBar->setValue(500);

    // One keystroke arrives as two calls, the flag first false and then true. Together they move
    // the bar by 5, from 500 to 505; acting on both would give 510.
    wizard->keyPressed(4, false); // Right
    wizard->keyPressed(4, true);
    EXPECT_EQ(page->ui.horizontalScrollBar->value(), 505);
    wizard->keyPressed(2, false); // Down
    wizard->keyPressed(2, true);
    EXPECT_EQ(page->ui.verticalScrollBar->value(), 505);

    // While a step is busy the keys are ignored, so the bar keeps its 505.
    wizard->stepBusy = true;
    wizard->keyPressed(3, false);
    EXPECT_EQ(page->ui.horizontalScrollBar->value(), 505) << "refused while busy";
}

} // namespace
