// The output-control file-settings page: a new job named after printer and media and saved, the
// stored job's measurement saved under the names the page makes of what was typed, a failing save
// that keeps the page, the measurement that becomes the job's reference, and the job dialog's tabs
// of an output-control job.
#include "../LibraryHome.h"
#include "../nox/WatchedOwnFolders.h"
#include "../wizard/EditJobByDialog.h"
#include "../wizard/MeasureAndSaveWizard.h"
#include "../wizard/TestWizard.h"

#include "vlt/GStepFinalizeVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/GVLTWizard.h"
#include "vlt/VltJobEditing.h"

#include "ui_VLTFinalize.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/GStepRptQCReport.h"
#include "reports/ToleranceSettings.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/GStepMeasurementSettings.h"

#include "kandrel/records.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The QC report after the save page.
class SaveWizard : public MeasureAndSaveWizard<GStepFinalizeVLT> {
public:
    // The factory passed on builds the page that follows the save page. report() relies on it
    // being a GStepRptQCReport, so the two have to change together.
    explicit SaveWizard(QWidget* mainWindow)
        : MeasureAndSaveWizard(mainWindow, QStringLiteral("VLT"), [](GBaseWizard* w) { return new GStepRptQCReport(false, w); })
    {
    }
    GStepRptQCReport* report() const { return static_cast<GStepRptQCReport*>(after); }
};

// A file that can't be opened reads as empty bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders above the file as needed, which tests also use to put a folder where the
// program wants to write a file. A short write counts as a failure, like a file that won't open.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Asks xmllint, a parser apart from the program's own writer. If the tool can't be started,
// execute() gives a negative number, so the check fails rather than passing unnoticed.
bool xmlWellFormed(const QString& path)
{
    return QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}) == 0;
}

// A 10 x 5 CMYK chart reference in the VLT references folder.
QByteArray reference()
{
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS 50\nBEGIN_DATA\n";
    // Cyan rises with the sample number, from 2 for the first to 100 for the fiftieth, so no two
    // rows are alike; the other inks stay fixed. The 50 rows match the 10 by 5 patches of
    // newJob(). The format has no SAMPLE_NAME field, and the test of the outside layouts counts on
    // that.
    for (int i = 1; i <= 50; ++i)
        text += QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20\t30\n";
    return text + "END_DATA\n";
}

} // namespace

// Sets up the save page in a wizard with its own jobs folder, a reference chart, a measurement log
// and recorded prompts. A test calls newJob() for either a new job or a stored one with a
// measurement, then leaveWith() to type a name and leave forward. The results are read from the
// files in the jobs and measurements folders, the log and the boxes. Later newJob() calls reuse
// the same wizard and folders, so names taken earlier stay taken.
class FinalizeVltStepTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        QDir().mkpath(Utils::GetDataFolder());
        window = std::make_unique<TestMainWindow>();
        manager = std::make_unique<GJobsManager>();
        jobs = Utils::GetVltFolder() + QStringLiteral("/Template");
        QDir().mkpath(jobs);
        manager->setFolder(Utils::VltKind, jobs, true);
        // The page stack takes ownership in the next line, so the wizard dies with the window and
        // must not be deleted here.
        wizard = new SaveWizard(window.get());
        window->stack->addWidget(wizard);
        wizard->jobKind = Utils::VltKind;
        wizard->hasOwnJobsManager = true;
        // A plain pointer to the fixture's manager, which therefore has to outlive the wizard.
        wizard->ownJobsManager = manager.get();
        ASSERT_TRUE(write(Utils::GetVltFolder() + QStringLiteral("/References/press.txt"), reference()));
        ASSERT_TRUE(activateMeasurementLog(QStringLiteral("run.log")));
        // The log may hold earlier tests' lines.
        logStart = contents(measurementLogPath()).size();
        // Texts, titles and kinds are added together, so the same index in the three lists means
        // the same box. Queued answers are used up in order, and a box beyond the queue gets Ok.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            titles << m.title;
            kinds << m.kind;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        deactivateMeasurementLog();
        PromptService::setAnswerer({});
        // Destroys the wizard while the manager still exists. Left to the members' own order the
        // manager would go first, because it is declared after the window, and the wizard would
        // hold a dangling pointer.
        window.reset();
    }

    // Without stored the wizard gets a new job and no measurement. With stored it gets the
    // selected job P1_Gloss and a measured record. Either way the job of the previous call is
    // deleted, so pointers from that call are no longer valid.
    Job* newJob(const QString& printer, bool stored)
    {
        auto* job = new Job(jobs);
        job->name = QStringLiteral("New job");
        job->kind = Utils::VltKind;
        ZudiruvTarget* t = Job::allocateTarget();
        t->Zudiruv_xy_version = 2;
        t->Patches_X = 10;
        // 10 by 5 gives the 50 patches stated below, the same number as the reference has rows.
        t->Patches_Y = 5;
        t->Number_of_Pages = 1;
        t->Number_of_Patches = 50;
        t->Current_Page = 1;
        t->Save_CxF = 1;
        t->Save_Lab = 1;
        std::strcpy(t->File_Format, "QUENVARI - Horizontal (default)");
        std::strcpy(t->Reference_File_Name, "References/press.txt");
        job->setTarget(t);
        job->setValue(QStringLiteral("VLTPrinter"), printer);
        job->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Medianame"));
        job->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));
        // The wizard holds its job by plain pointer, so the previous one is freed before the new
        // one takes its place.
        delete wizard->job;
        wizard->job = job;
        wizard->jobSelected = stored;
        if (stored) {
            job->name = QStringLiteral("P1_Gloss");
            job->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Gloss"));
            delete wizard->selectedJob;
            // A copy of the job as it was selected. A test that changes the job afterwards makes
            // the two differ, which is how the page comes to ask about changed settings.
            wizard->selectedJob = new Job(*job);
            // Comes last, when the wizard already has the job and its target for the measure page
            // to prepare a record from.
            measured();
        }
        return job;
    }

    // The measure page holds a measured record.
    void measured()
    {
        // Makes the record that is filled in below. Without it there is nothing to write to, hence
        // the check that follows.
        wizard->measure->prepareMeasuringTarget();
        ASSERT_NE(wizard->measure->measuringRecord(), nullptr);
        ZudiruvTarget& m = *wizard->measure->measuringRecord();
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 10; ++c) {
                // Values follow from the patch's position, so a mix-up of patches would show. L
                // runs from 20 to 69; the last patch, row 4 and column 9, has the index 49 and
                // starts its spectrum at 0.49.
                ZudiruvData& p = m.Row_Table[r][c];
                p.Measured = 1;
                p.Lab_L = 20 + (r * 10 + c);
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    p.Spectrum[k] = 0.01 * (r * 10 + c) + 0.001 * k;
            }
    }

    // Enters the page, types the name and leaves it forward.
    bool leaveWith(const QString& name)
    {
        // Entering fills the name field with the page's own proposal, so the typed name has to be
        // set after it.
        wizard->files->enterStep();
        wizard->files->form()->lineEditJobName->setText(name);
        // Marks the move as a forward one, the direction in which the page checks the name and
        // saves. accepted then tells whether it let the user go on.
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        return wizard->files->accepted;
    }
    // Cuts off the part that was in the log before this test, so a success logged earlier can't
    // satisfy or spoil a check.
    QString log() const { return QString::fromUtf8(contents(measurementLogPath()).mid(logStart)); }
    QString measurements() const { return manager->measurementsFolder(true); }
    QString listing(const QString& folder) const { return QDir(folder).entryList(QDir::Files).join(QLatin1Char(' ')); }

    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<GJobsManager> manager;
    SaveWizard* wizard = nullptr; // owned by the window's page stack
    QString jobs;
    QStringList boxes;
    QStringList titles;
    QList<PromptService::Kind> kinds;
    // Taken from the front, one for each box. An answer that no question used goes to the next
    // box, whatever that is, so tests set the whole list anew before each step.
    QList<QMessageBox::StandardButton> answers;
    qsizetype logStart = 0;
};

TEST_F(FinalizeVltStepTest, ANewJobIsNamedAfterPrinterAndMediaAndAnExistingNameIsOfferedNumbered)
{
    Job* job = newJob(QStringLiteral("P1"), false);
    wizard->files->enterStep();
    EXPECT_EQ(wizard->files->form()->groupBox->title(), QStringLiteral("Job name"));
    // The page shows only the media part, here the text that newJob() stored as VLTMedia.
    EXPECT_EQ(wizard->files->form()->lineEditJobName->text(), QStringLiteral("Medianame"));
    EXPECT_TRUE(wizard->files->form()->groupBoxReportDesign->isHidden());

    // The placeholder is no media name.
    EXPECT_FALSE(leaveWith(QStringLiteral("Medianame")));
    EXPECT_EQ(boxes.last(), QStringLiteral("Please enter a job name."));
    EXPECT_FALSE(leaveWith(QStringLiteral("  ")));
    EXPECT_EQ(boxes.last(), QStringLiteral("Please type a media name."));

    // The job's name is put together from the printer, an underscore and the typed media: P1 and
    // Gloss give P1_Gloss.
    ASSERT_TRUE(leaveWith(QStringLiteral("Gloss"))) << boxes.join('|').toStdString();
    EXPECT_EQ(boxes.last(), QStringLiteral("Job successfully saved."));
    EXPECT_EQ(titles.last(), QStringLiteral("VLT wizard"));
    EXPECT_EQ(job->name, QStringLiteral("P1_Gloss"));
    const QString file = jobs + QStringLiteral("/P1_Gloss.xml");
    ASSERT_TRUE(QFile::exists(file)) << listing(jobs).toStdString();
    EXPECT_TRUE(xmlWellFormed(file));
    // Read back from disk into a separate job, so the check covers what was written and not what
    // is still in memory.
    Job reread(jobs);
    ASSERT_TRUE(reread.load(file));
    QString media;
    reread.getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Gloss"));

    // A second job of that printer and media: the numbered name is offered; No keeps the page.
    const QByteArray first = contents(file);
    newJob(QStringLiteral("P1"), false);
    // Answers the question about the numbered name. On No the page stays, and no file may appear
    // under the offered name either.
    answers = {QMessageBox::No};
    EXPECT_FALSE(leaveWith(QStringLiteral("Gloss")));
    EXPECT_EQ(boxes.last(), QStringLiteral("There are other jobs with the same media name. Do you accept P1_Gloss-1 as the new job name?"));
    EXPECT_EQ(titles.last(), QStringLiteral("Charts wizard"));
    EXPECT_FALSE(QFile::exists(jobs + QStringLiteral("/P1_Gloss-1.xml")));
    answers = {QMessageBox::Yes};
    ASSERT_TRUE(leaveWith(QStringLiteral("Gloss")));
    EXPECT_TRUE(xmlWellFormed(jobs + QStringLiteral("/P1_Gloss-1.xml")));
    // The second job went into its own file, so the first one still has the same bytes.
    EXPECT_EQ(contents(file), first);
}

// A media name is text in the job's name too: with '[' and '*' in it, each new job of that printer
// and media is offered a name no job has, and no job that is there is written over.
TEST_F(FinalizeVltStepTest, AMediaNameWithBracketsAndAStarNeverNamesAnExistingJob)
{
    // Both signs have a meaning in file patterns. If the search for existing names used the media
    // as a pattern, "[1]" would match a plain 1 and miss the job that is really there.
    const QString media = QStringLiteral("G[1]*");
    QStringList names;
    QList<QByteArray> saved;
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        Job* job = newJob(QStringLiteral("P1"), false);
        // Listed before the save, so a name found in it belongs to a job that existed already.
        const QStringList before = QDir(jobs).entryList(QDir::Files);
        // The first round has no question to answer, and its Yes goes to the message that the job
        // was saved. In the later rounds it accepts the numbered name.
        answers = {QMessageBox::Yes};
        ASSERT_TRUE(leaveWith(media)) << boxes.join('|').toStdString();
        EXPECT_FALSE(before.contains(job->name + QStringLiteral(".xml"))) << job->name.toStdString() << " names an existing job";
        names << job->name;
        saved << contents(jobs + QLatin1Char('/') + job->name + QStringLiteral(".xml"));
    }
    // The star is written as #2a#, its character code in hexadecimal, while the brackets stay as
    // they are. The second and third jobs get -1 and -2.
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), "P1_G[1]#2a#|P1_G[1]#2a#-1|P1_G[1]#2a#-2");
    // Every job keeps what was saved in it.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(contents(jobs + QLatin1Char('/') + names[i] + QStringLiteral(".xml")), saved[i]) << names[i].toStdString();
}

// Another program writes a job and a measurement into the kind's own folders, then the stored
// job's measurement is saved before the watcher looks again: that look lists both. A save with
// nothing else changed reads no job anew.
TEST_F(FinalizeVltStepTest, AnOutsideJobAndMeasurementWrittenBeforeTheSaveAreListedAtTheNextLook)
{
    WatchedOwnFolders watched(Utils::VltKind, QStringLiteral("VLTNoxFoldersManager"));
    GJobsMeasurementsManager& local = watched.local();
    newJob(QStringLiteral("P1"), true);
    // The first look takes in the folders as they are, so what the outside program writes next is
    // a change against a known state.
    watched.look();
    ASSERT_NO_FATAL_FAILURE(watched.writeOutsideJobAndMeasurement());
    // The program's own save comes between the outside writes and the next look. It must not make
    // the watcher take the whole folder as already seen.
    ASSERT_TRUE(leaveWith(QStringLiteral("Gloss"))) << boxes.join('|').toStdString();
    watched.look();
    EXPECT_TRUE(watched.outsideJobListed()) << local.jobs.keys().join(',').toStdString();
    EXPECT_TRUE(watched.outsideMeasurementListed());

    // Set up after the first half, so it counts removals of the second save only. A job read anew
    // would show up here as a removal first.
    QSignalSpy removed(&local, &GJobsManager::jobToBeRemoved);
    newJob(QStringLiteral("P1"), true);
    ASSERT_TRUE(leaveWith(QStringLiteral("Gloss"))) << boxes.join('|').toStdString();
    watched.look();
    EXPECT_EQ(removed.count(), 0) << "the program's own save reads no job anew";
    EXPECT_TRUE(watched.outsideJobListed());
}

TEST_F(FinalizeVltStepTest, APrinterNameThatIsNoFileNameIsRefusedBeforeAnyWrite)
{
    // The sign that a file name may not have comes from the printer, while the typed media is
    // harmless. The check therefore has to cover the combined name and not just what was typed.
    newJob(QStringLiteral("Press|2"), false);
    EXPECT_FALSE(leaveWith(QStringLiteral("Gloss")));
    EXPECT_EQ(boxes.last(), QStringLiteral("No special characters are allowed in job name."));
    EXPECT_TRUE(QDir(jobs).entryList(QDir::Files).isEmpty()) << listing(jobs).toStdString();
}

TEST_F(FinalizeVltStepTest, TheMeasurementIsStoredUnderTheNameMadeOfWhatWasTyped)
{
    // The rows run in order in one measurements folder, and the later ones depend on the earlier.
    // In the wizard the dot of "job.1" becomes an underscore. On the command line the ending of
    // "job.cgats" is taken off and becomes the text file's ending. The last row finds job and
    // job-1 taken and gets job-2.
    const struct {
        const char* typed;
        bool commandLine;
        const char* base;
        const char* textFile;
    } cases[] = {
        {"job.1", false, "job_1", "job_1.lab.txt"},
        // No save stores over another measurement's files: a taken name is numbered, in the
        // wizard as on the command line.
        {"job.1", false, "job_1-1", "job_1-1.lab.txt"},
        {"job.cgats", true, "job", "job.lab.cgats"},
        {"job.cgats", true, "job-1", "job-1.lab.cgats"},
        {"job", false, "job-2", "job-2.lab.txt"},
    };
    for (const auto& c : cases) {
        newJob(QStringLiteral("P1"), true);
        // The wizard and the jobs manager each keep their own flag, so both are set to the row's
        // value, also back to false for the last row.
        wizard->commandLineRun = c.commandLine;
        manager->commandLineRun = c.commandLine;
        boxes.clear();
        // Entering comes after the flags are set and before the name is typed, because it writes
        // the page's proposal into the field.
        wizard->files->enterStep();
        wizard->files->form()->lineEditJobName->setText(QString::fromLatin1(c.typed));
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        ASSERT_TRUE(wizard->files->accepted) << c.typed << ": " << boxes.join('|').toStdString();
        const QString stem = measurements() + QLatin1Char('/') + QLatin1String(c.base);
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".bin"))) << c.typed << ": " << listing(measurements()).toStdString();
        EXPECT_TRUE(QFile::exists(measurements() + QLatin1Char('/') + QLatin1String(c.textFile))) << c.typed << ": " << listing(measurements()).toStdString();
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".cxf"))) << c.typed << ": " << listing(measurements()).toStdString();
        // What later steps find as the last measurement depends on the run: the wizard stores the
        // bare name, the command line the absolute path without an ending.
        EXPECT_EQ(wizard->stepValues.value(QStringLiteral("LastMeasurement")).toString(),
            c.commandLine ? QDir(measurements()).absolutePath() + QLatin1Char('/') + QLatin1String(c.base) : QString::fromLatin1(c.base));
        // The pattern is tied to the end of the log, so this row's two lines must be the last ones
        // and an earlier row's entry can't pass for them. The path is escaped because its dots and
        // other signs would act as pattern characters.
        EXPECT_TRUE(log().contains(QRegularExpression(QStringLiteral("Measurement=OK\\r?\\nOutput_File_Name=")
            + QRegularExpression::escape(stem) + QStringLiteral("\\r?\\n$")))) << log().toStdString();
        // Only a command-line evaluation of a given measurement is silent.
        EXPECT_TRUE(boxes.contains(QStringLiteral("Measurement successfully saved."))) << c.typed;
    }
    // The QC page has the report design.
    EXPECT_EQ(wizard->report()->okText, QStringLiteral("OK"));
    EXPECT_EQ(wizard->report()->warningText, QStringLiteral("Warning"));
    EXPECT_EQ(wizard->report()->errorText, QStringLiteral("Error"));
}

TEST_F(FinalizeVltStepTest, AFolderThatLeavesNoRoomForTheNameIsRefused)
{
    newJob(QStringLiteral("P1"), true);
    // A folder name of 4000 characters leaves no room for a measurement name behind it. The
    // refusal has to come with its own message and before anything is logged as saved.
    const QString deep = home.path() + QLatin1Char('/') + QString(4000, QLatin1Char('d')) + QStringLiteral("/run");
    EXPECT_FALSE(leaveWith(deep));
    EXPECT_EQ(boxes.last(), QStringLiteral("The measurement name is too long."));
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement=OK")));
}

TEST_F(FinalizeVltStepTest, AFailedSaveKeepsThePageAndTheBackupAndLogsNoSuccess)
{
    newJob(QStringLiteral("P1"), true);
    const QString backup = measurements() + QLatin1Char('/') + Constants::CurrentMeasurementFile;
    // Stands for the current measurement kept as a backup. It may only go once the measurement is
    // stored, so after a failed save it has to be there still.
    ASSERT_TRUE(write(backup, "backup"));
    // A folder that cannot be made, even by root: its parent is a file.
    const QString blocker = home.path() + QStringLiteral("/blocker");
    ASSERT_TRUE(write(blocker, "a file"));
    // The typed text carries a folder, and the page tries to save there. Making it fails because
    // blocker is a file.
    EXPECT_FALSE(leaveWith(blocker + QStringLiteral("/run")));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("The measurement could not be saved in"))) << boxes.last().toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("Measurement successfully saved.")));
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement=OK")));
    // A failed save may leave no trace of success in the wizard either: the measurement doesn't
    // count as stored, and no last measurement is given to later steps.
    EXPECT_FALSE(wizard->isMeasurementStored());
    EXPECT_TRUE(wizard->stepValues.value(QStringLiteral("LastMeasurement")).toString().isEmpty());
}

TEST_F(FinalizeVltStepTest, ChangedSettingsSavedAsAFileThatCannotBeWrittenKeepTheJobsName)
{
    Job* job = newJob(QStringLiteral("P1"), true);
    // Changed after newJob() made its copy, so the job now differs from the selected one and
    // leaving the page asks whether to save the settings.
    job->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("Other"));
    const QString blocker = home.path() + QStringLiteral("/blocker");
    ASSERT_TRUE(write(blocker, "a file"));
    QString offeredFolder;
    // Plays the user who picks a file in a folder that can't exist, and notes which folder the
    // dialog was offered. It captures locals, and TearDown doesn't reset it, so the test takes it
    // back itself.
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& request) {
        offeredFolder = request.folder;
        return blocker + QStringLiteral("/Renamed.xml");
    });
    // Replaces the fixture's answerer, which would press Ok. This one presses Save wherever the
    // box has that button, so the way leads on to the file dialog.
    PromptService::setAnswerer([this](const PromptService::Message& m) {
        boxes << m.text;
        return m.buttons.testFlag(QMessageBox::Save) ? QMessageBox::Save : QMessageBox::Ok;
    });
    EXPECT_FALSE(leaveWith(QStringLiteral("run")));
    PromptService::setFileAnswerer({});
    EXPECT_TRUE(boxes.contains(QStringLiteral("Job settings have been changed. Do you want to save changes?")));
    EXPECT_EQ(offeredFolder, manager->folder);
    // The job in memory still names the file it was loaded from; nothing appeared under the new name.
    EXPECT_EQ(job->name, QStringLiteral("P1_Gloss"));
    EXPECT_FALSE(QFile::exists(jobs + QStringLiteral("/Renamed.xml")));
}

TEST_F(FinalizeVltStepTest, AMeasurementThatIsTheReferenceIsCopiedAndNamedInTheJob)
{
    Job* job = newJob(QStringLiteral("P1"), true);
    // With this value the measurement becomes the job's reference, so the save also has to copy it
    // into the references folder and enter that copy in the job.
    job->setValue(QStringLiteral("ReferenceType"), QStringLiteral("2"));
    // Lab output is switched off, yet the copy is a Lab text file. The save has to write it all
    // the same and leave the user's setting at 0, which is checked further down.
    job->target->Save_Lab = 0;
    ASSERT_TRUE(leaveWith(QStringLiteral("run"))) << boxes.join('|').toStdString() << " " << listing(measurements()).toStdString();
    EXPECT_EQ(wizard->report()->modeMask, 0) << "nothing to judge the reference against";
    // The measurement is called run, and its copy in the references folder is expected under the
    // numbered name run-1.
    const QString copy = manager->vltReferencesFolder(false) + QStringLiteral("/run-1.lab.txt");
    EXPECT_TRUE(QFile::exists(copy)) << listing(manager->vltReferencesFolder(false)).toStdString();
    QString named;
    job->getValue(QStringLiteral("VLTReferenceFile"), named);
    // The job names the copy with its folder in front but not by an absolute path.
    EXPECT_EQ(named, QStringLiteral("VLTReferences/run-1.lab.txt"));
    EXPECT_EQ(job->target->Save_Lab, 0);
    EXPECT_EQ(contents(copy), contents(measurements() + QStringLiteral("/run.lab.txt")));
}

// The job dialog on an output-control job: its three tabs on a wizard without main window.
class VltEditJobDialogTest : public FinalizeVltStepTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: it provides the jobs folder and the prompt recording used
        // from here on.
        FinalizeVltStepTest::SetUp();
        // Makes the dialog know which tabs belong to this kind of job. The registration outlasts
        // the test, and TearDown replaces it with an empty one.
        registerVltJobEditing();
        for (const char* type : {"QUENVARI_VLT"})
            write(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/") + QLatin1String(type) + QStringLiteral("/VLTReport.xml"), "<Report/>");
        // A job apart from the wizard's own, which the dialog edits directly. It is saved at the
        // end, so the list in the edit action test finds P1_Gloss.xml on disk.
        edited = std::make_unique<Job>(jobs);
        edited->name = QStringLiteral("P1_Gloss");
        edited->kind = Utils::VltKind;
        edited->createDefaultTarget();
        shapeSmallStrip(*edited->target);
        edited->setValue(QStringLiteral("VLTPrinter"), QStringLiteral("P1"));
        edited->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Gloss"));
        edited->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("QUENVARI_VLT"));
        QDir().mkpath(Utils::GetVltFolder() + QStringLiteral("/Tolerances"));
        // The set names the job's report template among its report types, so it fits the job that
        // refers to it by its path below the kind's folder.
        ToleranceSettings set(1.5f);
        set.reportTypes = {"QUENVARI_VLT"};
        ASSERT_TRUE(set.save(Utils::GetVltFolder() + QStringLiteral("/Tolerances/Press.xml")));
        edited->setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/Press.xml"));
        ASSERT_TRUE(edited->save());
    }
    void TearDown() override
    {
        GEditJobDialog::registerKind(Utils::VltKind, {});
        FinalizeVltStepTest::TearDown();
    }
    // Goes through the real button, so the dialog's own check of the pages decides whether it
    // closes.
    static void pressOk(GEditJobDialog& dialog) { dialog.ui.buttonBox->button(QDialogButtonBox::Ok)->click(); }
    // The file settings are the third tab. The result is null if another page sits there or the
    // tabs were not added yet.
    GStepFinalizeVLT* fileTab(GEditJobDialog& dialog) const { return dynamic_cast<GStepFinalizeVLT*>(dialog.ui.tabSteps->widget(2)); }

    std::unique_ptr<Job> edited;
};

TEST_F(VltEditJobDialogTest, ShowsToleranceMeasurementAndFileTabsAndRenamesByMedia)
{
    GEditJobDialog dialog(edited.get());
    // Given before the tabs are added, so the pages find the jobs manager when they are set up.
    dialog.hostingWizard()->ownJobsManager = manager.get();
    dialog.addStepTabs();
    ASSERT_EQ(dialog.ui.tabSteps->count(), 3);
    EXPECT_EQ(dialog.ui.tabSteps->tabText(0), QStringLiteral("Tolerance Sets"));
    EXPECT_EQ(dialog.ui.tabSteps->tabText(1), QStringLiteral("Measurement Settings"));
    EXPECT_EQ(dialog.ui.tabSteps->tabText(2), QStringLiteral("File Settings"));
    EXPECT_NE(dynamic_cast<GVLTWizard*>(dialog.hostingWizard()), nullptr);
    EXPECT_NE(dynamic_cast<GStepToleranceSetsVLT*>(dialog.ui.tabSteps->widget(0)), nullptr);
    GStepFinalizeVLT* files = fileTab(dialog);
    ASSERT_NE(files, nullptr);
    // The job is called P1_Gloss, but the tab shows its media alone, and a rename replaces just
    // that part.
    EXPECT_EQ(files->form()->lineEditJobName->text(), QStringLiteral("Gloss"));
    // Shown so that the visibility check after the refused Ok means something.
    dialog.show();

    // A name with a folder separator keeps the dialog open.
    files->form()->lineEditJobName->setText(QStringLiteral("a/b"));
    // Ok is refused: the dialog stays open without a result, and the job keeps its name in memory.
    pressOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.last(), QStringLiteral("No special characters are allowed in job name."));
    EXPECT_EQ(edited->name, QStringLiteral("P1_Gloss"));

    files->form()->lineEditJobName->setText(QStringLiteral("Matt"));
    // The job in memory now has the new media, and its name is rebuilt from it: P1 and Matt give
    // P1_Matt.
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << boxes.join('|').toStdString();
    EXPECT_EQ(edited->name, QStringLiteral("P1_Matt"));
    QString media;
    edited->getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Matt"));
    // The dialog saves nothing itself: the edit action does, after checking the name.
    EXPECT_FALSE(QFile::exists(jobs + QStringLiteral("/P1_Matt.xml")));
}

// The job button's edit action in the output-control job list: OK saves under the new name, a
// refusal and Cancel leave the file as it was.
TEST_F(VltEditJobDialogTest, TheEditActionSavesTheRenamedJobAndCancelLeavesTheFile)
{
    // Installed for all job buttons, not just for this list, and therefore taken back in the last
    // line of the test.
    JobButton::setJobEditor(editJobInDialog);
    auto listWindow = std::make_unique<TestMainWindow>();
    // The window's page stack becomes the owner, so the wizard with its list lives as long as
    // listWindow.
    auto* vlt = new GVLTWizard(listWindow.get());
    listWindow->stack->addWidget(vlt);
    auto* view = dynamic_cast<GNoxFoldersView*>(vlt->stepAt(0));
    ASSERT_NE(view, nullptr);
    GStepJobList* list = view->localJobList();
    const QString file = jobs + QStringLiteral("/P1_Gloss.xml");
    // The bytes before any editing, against which the refused and cancelled edit is compared.
    const QByteArray before = contents(file);
    // Looks the button up by the job's name at each call and runs the given steps on the dialog it
    // opens. It works for P1_Gloss only as long as that job has not been renamed.
    const auto edit = [&](const std::function<void(GEditJobDialog&)>& user) {
        editJobByDialog(list->jobsContainer()->buttons.value(QStringLiteral("P1_Gloss")), user);
    };

    edit([&](GEditJobDialog& dialog) {
        fileTab(dialog)->form()->lineEditJobName->setText(QStringLiteral("a/b"));
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // A valid name typed before Cancel, so what keeps the file unchanged is the cancelling and
        // not a name that would have been refused anyway.
        fileTab(dialog)->form()->lineEditJobName->setText(QStringLiteral("Matt"));
        dialog.reject();
    });
    EXPECT_EQ(contents(file), before);
    EXPECT_FALSE(QFile::exists(jobs + QStringLiteral("/P1_Matt.xml")));

    // The same name again, this time accepted. Here the action itself writes the file, unlike the
    // dialog in the test above.
    edit([&](GEditJobDialog& dialog) {
        fileTab(dialog)->form()->lineEditJobName->setText(QStringLiteral("Matt"));
        dialog.accept();
    });
    const QString renamed = jobs + QStringLiteral("/P1_Matt.xml");
    ASSERT_TRUE(QFile::exists(renamed)) << listing(jobs).toStdString() << " " << boxes.join('|').toStdString();
    EXPECT_TRUE(xmlWellFormed(renamed));
    // Loaded from the new file to see that the changed media was written too, and not just the
    // file's name.
    Job reread(jobs);
    ASSERT_TRUE(reread.load(renamed));
    QString media;
    reread.getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Matt"));
    JobButton::setJobEditor({});
}

// A command-line run proposes the target's output name; only the job named on the command line
// may send its measurement into a folder of its own.
TEST_F(FinalizeVltStepTest, AnOutputNameKeepsItsFolderOnlyForTheCommandLineJob)
{
    const struct {
        bool namedOnCommandLine;
        const char* shown;
    } cases[] = {{true, "/elsewhere/run.cgats"}, {false, "run.cgats"}};
    // Both rows run as a command-line run with the same target. The manager's flag alone decides
    // whether the proposal keeps "/elsewhere/" or shrinks to "run.cgats".
    for (const auto& c : cases) {
        Job* job = newJob(QStringLiteral("P1"), true);
        // The name and its ending are separate fields of the record, and the page joins them with
        // a dot.
        ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name, QStringLiteral("/elsewhere/run")));
        ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name_Ext, QStringLiteral("cgats")));
        wizard->commandLineRun = true;
        manager->commandLineRun = c.namedOnCommandLine;
        wizard->files->enterStep();
        EXPECT_EQ(wizard->files->form()->lineEditJobName->text(), QString::fromLatin1(c.shown)) << c.namedOnCommandLine;
    }
}

// A job laid out for another program stores its measurement first: the file of its layout that is
// not written (a reference without the layout's fields, a folder in the file's place, a reference
// that does not exist) costs nothing of it, its profiling files and its CxF are written all the
// same, and the page says in a box which file was not written and why, as the chart road does.
TEST_F(FinalizeVltStepTest, AnOutsideLayoutsFileNotWrittenIsToldAndTheMeasurementKept)
{
    const QString press = Utils::GetVltFolder() + QStringLiteral("/References/press.txt");
    const QString gone = Utils::GetVltFolder() + QStringLiteral("/References/gone.txt");
    // The first row lacks a field in the reference, the second has a folder in the file's place,
    // the third names a reference that doesn't exist. The first two are told as warnings that
    // begin with the stored measurement, the last as information that lists the files left out.
    const struct {
        const char* layout;
        const char* reference;
        const char* blocked; // a folder holding a file where the layout's file would go
        const char* unwritten;
        PromptService::Kind kind;
        QString said; // after the measurement's name
    } cases[] = {
        {"DuPont Cromanet CS", "References/press.txt", nullptr, ".clb", PromptService::Kind::Warning,
         QStringLiteral(".clb was not written: %1, the field SAMPLE_NAME is missing.").arg(press)},
        {"Bodoni Systems pressSIGN", "References/press.txt", ".txt", ".txt", PromptService::Kind::Warning,
         QStringLiteral(".txt was not written: ")},
        {"DuPont Cromanet CS", "References/gone.txt", nullptr, ".clb", PromptService::Kind::Information,
         QStringLiteral(".mxf and <stem>.clb were not written: the reference chart %1 does not exist.").arg(gone)},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout + std::string(" ") + c.reference);
        Job* job = newJob(QStringLiteral("P1"), true);
        std::strcpy(job->target->File_Format, c.layout);
        std::strcpy(job->target->Reference_File_Name, c.reference);
        // newJob() has already prepared the measured record with its usual reference, so the row's
        // reference has to be set in the record as well as in the job.
        std::strcpy(wizard->measure->measuringRecord()->Reference_File_Name, c.reference);
        // Each row has a name of its own, so no number is added and the stem below is the one
        // really used.
        const QString name = QStringLiteral("layout%1").arg(++run);
        const QString stem = measurements() + QLatin1Char('/') + name;
        // Writing a file below a path ending in .txt makes that path a folder, and the layout's
        // own file can't be created there.
        if (c.blocked)
            ASSERT_TRUE(write(stem + QLatin1String(c.blocked) + QStringLiteral("/kept.txt"), "the folder's own file"));
        boxes.clear();
        kinds.clear();
        ASSERT_TRUE(leaveWith(name)) << boxes.join('|').toStdString();
        EXPECT_GT(QFileInfo(stem + QStringLiteral(".bin")).size(), 0) << listing(measurements()).toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("Measurement=OK"))) << log().toStdString();
        const QString file = stem + QLatin1String(c.unwritten);
        // Asks for a file and not just for something of that name, because in the second row a
        // folder stands there and has to stay.
        EXPECT_FALSE(QFileInfo(file).isFile()) << file.toStdString();
        // The profiling files pair a reference that is there with the measurement; the report is made
        // of the CxF.
        const bool referenceThere = QFile::exists(QString(c.reference).replace(QStringLiteral("References"),
                                                                               Utils::GetVltFolder() + QStringLiteral("/References")));
        // These three need the reference, so they are expected in the first two rows and must be
        // absent in the third. The CxF below is expected in all rows.
        for (const char* suffix : {".cie", ".CIE.txt", ".mxf"})
            EXPECT_EQ(QFile::exists(stem + QLatin1String(suffix)), referenceThere) << suffix;
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".cxf"))) << listing(measurements()).toStdString();
        // The two kinds of telling are worded differently, so either start or wording is accepted.
        // The usual "Measurement successfully saved." fits neither and is passed over.
        const auto telling = std::find_if(boxes.cbegin(), boxes.cend(), [](const QString& box) {
            return box.startsWith(QStringLiteral("The measurement ")) || box.contains(QStringLiteral(" not written: "));
        });
        ASSERT_NE(telling, boxes.cend()) << boxes.join('|').toStdString();
        // The position in boxes also finds the kind, which holds because both lists were cleared
        // together and grow together.
        const qsizetype told = telling - boxes.cbegin();
        const QString box = boxes[told];
        EXPECT_EQ(kinds[told], c.kind) << box.toStdString();
        // A warning starts with the stored .bin file and then names the one not written. The
        // information box starts with the .cie file and ends with the reason, where the stem is
        // filled in for its placeholder.
        if (c.kind == PromptService::Kind::Warning)
            EXPECT_TRUE(box.startsWith(QStringLiteral("The measurement %1.bin is stored, but %1%2").arg(stem, c.said)))
                << box.toStdString();
        else
            EXPECT_TRUE(box.startsWith(QStringLiteral("%1.cie").arg(stem))
                        && box.endsWith(QString(c.said).replace(QStringLiteral("<stem>"), stem)))
                << box.toStdString();
        // Told once: the measurement is saved, and the page goes on.
        EXPECT_EQ(boxes.filter(QLatin1String(c.unwritten)).size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes.contains(QStringLiteral("Measurement successfully saved."))) << boxes.join('|').toStdString();
        // The folder in the way must not be cleared to make room: its file is still there, and
        // nothing was added beside it.
        if (c.blocked)
            EXPECT_EQ(QDir(stem + QLatin1String(c.blocked)).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
    }
}
