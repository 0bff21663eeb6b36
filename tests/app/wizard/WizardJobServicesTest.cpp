// The wizard's job services: the save question, templates, the temporary job file, measurement
// names and the stored measurements of a job.
#include "../LibraryHome.h"
#include "TestWizard.h"
#include "../../support/SessionEndChild.h"

#include "wizard/MeasurementFileName.h"

#include "evaluation/TargetUtil.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/PromptService.h"
#include "foundation/ShutdownSignals.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>

#include "kandrel/target.h"

namespace {

// Checks what the wizard does with a job outside page navigation, on a real job file in a test
// home. The set-up stores "Press" with 6 patches, lets a manager load it and points the wizard at
// that manager; a changed run then works on a copy with 12. The patch count thus tells whether the
// file, the manager's job or the copy was written. Message boxes, file choices, measurement
// loading and verdicts go through process-wide hooks which tests replace. One pair of tests runs
// as parent and child process to end a session while a question is open.
class WizardJobServicesTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        // A process started by a test works in the folders of that test.
        if (const QByteArray parentHome = qgetenv("TESSORA_SESSION_CHILD_HOME"); !parentHome.isEmpty())
            qputenv("HOME", parentHome);
        // HOME has its final value before the window, the wizard and the job folder are made, so
        // whatever they take from it belongs to the parent's home in a child process.
        window = std::make_unique<TestMainWindow>();
        wizard = new SixPageWizard(window.get());
        jobFolder = Utils::GetChartFolder() + QStringLiteral("/Template");
        QDir().mkpath(jobFolder);
        Job press(jobFolder);
        press.name = QStringLiteral("Press");
        press.createDefaultTarget();
        press.target->Patches_X = 6;
        // The file must be on disk before the manager is given the folder, because the lookup of
        // "Press" below expects the manager to have read it.
        ASSERT_TRUE(press.save());
        manager.setFolder(3, jobFolder, true);
        ASSERT_NE(manager.job(QStringLiteral("Press")), nullptr);
        wizard->hasOwnJobsManager = true;
        wizard->ownJobsManager = &manager;
        // The exit question always gets Yes, so a test steers only the question after it, through
        // saveAnswer. The value is read when the question is asked, so a test may set it any time
        // before.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            questions << m.text;
            if (m.text.startsWith(QLatin1String("Are you sure")))
                return QMessageBox::Yes;
            return saveAnswer;
        });
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture, while the lambdas in them capture the
        // fixture or locals of a test. Emptying them here, which also happens after a failed
        // ASSERT, keeps a later test from calling into objects that are gone.
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        GJobsManager::setMeasurementLoader({});
        GBaseWizard::setVerdictEvaluator({});
    }

    // A run on page 2 with a changed copy of the held job "Press".
    void startChangedRun()
    {
        // selectedJob points to the manager's own object and job to a separate heap copy. Raising
        // the copy to 12 therefore leaves 6 both in the manager and in the file until something
        // saves.
        wizard->selectedJob = manager.job(QStringLiteral("Press"));
        wizard->job = new Job(*wizard->selectedJob);
        wizard->job->target->Patches_X = 12;
        wizard->jobSelected = true;
        wizard->currentIndex = 2;
    }

    // Reads the file into a fresh Job, so the result comes from the disk and not from an object in
    // memory. A failed load gives -1, which matches neither 6 nor 12.
    static int patchesInFile(const QString& path)
    {
        Job reloaded(QStringLiteral("/"));
        return reloaded.load(path) ? reloaded.target->Patches_X : -1;
    }

    std::unique_ptr<TestMainWindow> window;
    // Not deleted by the fixture: the window it was made with owns it.
    SixPageWizard* wizard = nullptr;
    GJobsManager manager;
    QString jobFolder;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Yes;
    // Texts in the order asked. The list grows over several calls, so a test that counts the
    // questions of a second call clears it first.
    QStringList questions;
};

TEST_F(WizardJobServicesTest, SaveQuestionYesWritesTheFileAndUpdatesTheManager)
{
    startChangedRun();
    // The spy sits on the object the manager holds before saving, so the single signal expected
    // below shows that this very object was updated, not just replaced by another.
    QSignalSpy refreshed(manager.job(QStringLiteral("Press")), &Job::jobPropertiesChanged);
    EXPECT_TRUE(wizard->askToSaveJob());
    EXPECT_EQ(questions, (QStringList{QStringLiteral("Are you sure you want to exit this job?"),
                                      QStringLiteral("Job settings have been changed. Do you want to save changes?")}));
    EXPECT_EQ(wizard->job, nullptr);
    EXPECT_EQ(patchesInFile(jobFolder + QStringLiteral("/Press.xml")), 12);
    EXPECT_EQ(manager.job(QStringLiteral("Press"))->target->Patches_X, 12);
    // The stored hash has to be that of the bytes now on disk. A file that cannot be opened would
    // be hashed as empty and fail the comparison.
    EXPECT_EQ(manager.job(QStringLiteral("Press"))->hash, md5Hex([&] {
        QFile f(jobFolder + QStringLiteral("/Press.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }()));
    EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(WizardJobServicesTest, SaveQuestionNoKeepsTheFile)
{
    saveAnswer = QMessageBox::No;
    startChangedRun();
    EXPECT_TRUE(wizard->askToSaveJob());
    // Declining to save still ends the run: the copy with 12 is dropped.
    EXPECT_EQ(wizard->job, nullptr);
    EXPECT_EQ(patchesInFile(jobFolder + QStringLiteral("/Press.xml")), 6);
    EXPECT_EQ(manager.job(QStringLiteral("Press"))->target->Patches_X, 6);
}

TEST_F(WizardJobServicesTest, SaveAsWritesTheChosenFileOrStaysWhenCancelled)
{
    // Save differs from Yes: it asks for a file name instead of writing over the job's own file.
    saveAnswer = QMessageBox::Save;
    QString offeredFolder;
    // Captured by reference and empty at first, so one answerer plays the cancelled dialog and,
    // once a path is assigned, the accepted one.
    QString chosen;
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& r) {
        offeredFolder = r.folder;
        EXPECT_EQ(r.caption, QStringLiteral("Save job as"));
        EXPECT_EQ(r.filter, QStringLiteral("Job files (*.xml)"));
        return chosen;
    });
    startChangedRun();
    EXPECT_FALSE(wizard->askToSaveJob()) << "an empty answer keeps the wizard";
    ASSERT_NE(wizard->job, nullptr);
    EXPECT_EQ(offeredFolder, jobFolder);

    chosen = jobFolder + QStringLiteral("/Press 2.xml");
    // This call continues from what the cancelled one left, the copy with 12 still in place. The
    // new file gets 12 while Press.xml keeps 6.
    EXPECT_TRUE(wizard->askToSaveJob());
    EXPECT_EQ(patchesInFile(chosen), 12);
    EXPECT_EQ(patchesInFile(jobFolder + QStringLiteral("/Press.xml")), 6);
    EXPECT_FALSE(wizard->jobSelected);
    EXPECT_EQ(wizard->job, nullptr);
}

TEST_F(WizardJobServicesTest, UnchangedOrNewJobsAreNeverSaved)
{
    startChangedRun();
    // Back to the stored value, the copy equals the selected job, so only the exit question is
    // asked.
    wizard->job->target->Patches_X = 6;
    EXPECT_TRUE(wizard->askToSaveJob());
    EXPECT_EQ(questions.size(), 1);
    ASSERT_NE(wizard->job, nullptr) << "nothing changed, nothing deleted";

    questions.clear();
    // Without a selected job even a real change, 30 against 6, brings no save question.
    wizard->jobSelected = false;
    wizard->job->target->Patches_X = 30;
    EXPECT_TRUE(wizard->askToSaveJob());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(patchesInFile(jobFolder + QStringLiteral("/Press.xml")), 6);
}

// The process of the test below: the save question of a changed job stays open, as a modal box,
// until the session ends; the event loop then ends with 0 and the run without saving.
TEST_F(WizardJobServicesTest, AsksToSaveUntilTheSessionEnds)
{
    // The marker path comes from the parent test through the environment. In an ordinary run it is
    // absent and the test skips, since otherwise it would wait for a signal that nobody sends.
    const QString marker = qEnvironmentVariable(tessora::test::SessionEndMarker);
    if (marker.isEmpty())
        GTEST_SKIP() << "started by ASessionEndWhileTheSaveQuestionIsOpenEndsWithZero";
    quitOnTerminationSignals();
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        if (m.text.startsWith(QLatin1String("Are you sure")))
            return QMessageBox::Yes;
        QMessageBox box(QMessageBox::Question, m.title, m.text, m.buttons);
        // A zero timer fires only once box.exec() serves events, so the marker file appears when
        // the question is already waiting and the parent cannot send its signal too early.
        QTimer::singleShot(0, &box, [&] {
            QFile open(marker);
            EXPECT_TRUE(open.open(QIODevice::WriteOnly));
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    });
    startChangedRun();
    bool left = false;
    // The question has to be asked from inside the running event loop, as quitting has no effect
    // on a loop not yet started. The quit ends the box's nested loop first, askToSaveJob returns,
    // and only then does exec() below return.
    QTimer::singleShot(0, wizard, [&] { left = wizard->askToSaveJob(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(left) << "unanswered, the run ends";
    EXPECT_EQ(wizard->job, nullptr);
}

// A desktop session that ends sends SIGTERM: with the save question open the program still ends,
// with 0, and the job file stays as stored (nobody agreed to save the changes).
TEST_F(WizardJobServicesTest, ASessionEndWhileTheSaveQuestionIsOpenEndsWithZero)
{
    QProcess child;
    QProcessEnvironment environment;
    // SetUp in the child reads this and takes over the parent's HOME, so both processes look at
    // the same job folder.
    environment.insert(QStringLiteral("TESSORA_SESSION_CHILD_HOME"), home.path());
    ASSERT_TRUE(tessora::test::startChildUntilMarked(child, QStringLiteral("WizardJobServicesTest.AsksToSaveUntilTheSessionEnds"),
        home.path() + QStringLiteral("/asking"), environment))
        << "the question never showed";
    ASSERT_TRUE(tessora::test::terminateChild(child)) << "SIGTERM ignored";
    // A process that SIGTERM kills outright is reported as a crash exit, so this shows that the
    // child ended by itself.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(patchesInFile(jobFolder + QStringLiteral("/Press.xml")), 6);
}

TEST_F(WizardJobServicesTest, TemplateValuesFillTheJob)
{
    // "M0,M1,M2" gives condition 1 with the flag for all three set; "2" gives 2 and clears the
    // flag; "abc" leaves the preset 3 but still clears the flag.
    struct Case {
        QByteArray condition;
        int expected;
        int allConditions;
    } cases[] = {{"M0,M1,M2", 1, 1}, {"2", 2, 0}, {"abc", 3, 0}};
    for (const auto& c : cases) {
        const QString path = QDir::temp().filePath(QStringLiteral("tessora-template-test.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<StandardTemplate><Measurement_Condition>" + c.condition + "</Measurement_Condition>"
                   "<OutputFileName>" + QByteArray(350, 'x') + "</OutputFileName>"
                   "<AutoPosMode>7</AutoPosMode><RunProfiler>no</RunProfiler>"
                   "<fTargetBorderSizeX>2.5</fTargetBorderSizeX></StandardTemplate>");
        file.close();
        wizard->jobTemplate = new ChartTemplate;
        ASSERT_TRUE(wizard->jobTemplate->ReadTemplate(path));
        QFile::remove(path);
        // The job of the row before is released here; in the first pass the pointer is null and
        // delete does nothing.
        delete wizard->job;
        wizard->job = new Job(jobFolder);
        wizard->job->createDefaultTarget();
        // The presets differ from what a template would write, so an untouched field can be told
        // from a written one: 3 survives "abc", and 4 survives the profiler text "no".
        wizard->job->target->Measurement_Condition = 3;
        wizard->job->target->Three_Conditions = 1;
        wizard->job->target->Run_Profiler = 4;
        wizard->applyTemplateToJob();
        const ZudiruvTarget& t = *wizard->job->target;
        EXPECT_EQ(t.Measurement_Condition, c.expected) << c.condition.constData();
        EXPECT_EQ(t.Three_Conditions, c.allConditions) << c.condition.constData();
        // The 350 letters of the template are cut to 299 plus the terminating null.
        EXPECT_EQ(std::strlen(t.Output_File_Name), 299u);
        EXPECT_EQ(t.AutoPositioning_Mode, 7);
        EXPECT_EQ(t.Run_Profiler, 4) << "a text that is no number changes nothing";
        EXPECT_DOUBLE_EQ(t.Target_Border_Size_X, 2.5);
        delete wizard->jobTemplate;
        wizard->jobTemplate = nullptr;
    }
}

TEST_F(WizardJobServicesTest, ReloadThroughTheTemporaryFileKeepsNameAndPage)
{
    wizard->job = new Job(*manager.job(QStringLiteral("Press")));
    // The name now differs from the stored "Press", so the check below shows that the reload keeps
    // the wizard's name and page.
    wizard->job->name = QStringLiteral("Renamed in the wizard");
    wizard->job->target->Current_Page = 3;
    std::strcpy(wizard->job->target->QR_Code_Text, "JN=Press");
    std::strcpy(wizard->job->target->Job_Text, "<VLTMediaType>2</VLTMediaType>");
    ZudiruvTarget receiver{};
    ASSERT_TRUE(wizard->reloadJobFromTemporaryFile(&receiver));
    EXPECT_EQ(wizard->job->name, QStringLiteral("Renamed in the wizard"));
    EXPECT_EQ(wizard->job->folder, jobFolder);
    EXPECT_EQ(wizard->job->target->Current_Page, 3);
    EXPECT_STREQ(wizard->job->target->QR_Code_Text, "JN=Press");
    EXPECT_EQ(wizard->job->target->Patches_X, 6);
    EXPECT_FALSE(QFile::exists(Utils::GetChartFolder() + QStringLiteral("/wizard-temporary-job.xml")));
    EXPECT_NE(std::strstr(receiver.Job_Text, "<JobName>"), nullptr) << "the reloaded header reaches the receiver";
}

TEST_F(WizardJobServicesTest, MeasurementNamesByKindAndDate)
{
    // The name ends in twelve digits of date and time and four flag digits. December 24, 2025
    // 23:59 gives 202512242359, and a passed verdict for kind 4 adds 0010; the last digit stands
    // for vlt. Kind 3 keeps 0000 whatever the flags, a date that cannot be read, such as "Mars" or
    // an empty text, becomes twelve zeros, and kind 2 gets no suffix.
    struct Case {
        int kind;
        const char* date;
        bool passed, vlt;
        const char* expected;
    } cases[] = {
        {3, "March 5, 2026  09:07", false, false, "Job-2026030509070000"},
        {3, "Mars 5, 2026  09:07", true, true, "Job-0000000000000000"},
        {4, "December 24, 2025  23:59", true, false, "Job-2025122423590010"},
        {4, "", false, true, "Job-0000000000000001"},
        {7, "January 1, 2026  00:00", true, true, "Job-2026010100000011"},
        {2, "March 5, 2026  09:07", true, true, "Job"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measurementFileName(c.kind, QStringLiteral("Job"), QString::fromLatin1(c.date), c.passed, c.vlt),
                  QString::fromLatin1(c.expected))
            << c.kind << " " << c.date;
}

TEST_F(WizardJobServicesTest, MeasurementNameFromAWorkerIsMadeInTheGuiThread)
{
    const QString measurements = manager.measurementsFolder(true);
    // An empty file is enough: it only has to exist, as the loader set below supplies date and
    // header.
    QFile stored(measurements + QStringLiteral("/lastMeasurement.bin"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.close();
    GJobsManager::setMeasurementLoader([](const QString&, ZudiruvTarget* record) {
        std::strcpy(record->Created_Text, "March 5, 2026  09:07");
        std::strcpy(record->Job_Text, "<VLTReferenceFile>ref.txt</VLTReferenceFile><VLTReportType>X</VLTReportType>");
        return true;
    });
    QThread* evaluatedIn = nullptr;
    QString reportType;
    GBaseWizard::setVerdictEvaluator([&](int, GBaseWizard*, const QMap<QString, QString>& header) {
        evaluatedIn = QThread::currentThread();
        reportType = header.value(QStringLiteral("VLTReportType"));
        return 1;
    });
    EXPECT_EQ(GBaseWizard::makeMeasurementFileName(3, QStringLiteral("Sheet"), wizard),
              QStringLiteral("Sheet-2026030509070000"));

    QString fromWorker;
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { fromWorker = GBaseWizard::makeMeasurementFileName(4, QStringLiteral("Press"), wizard); }));
    // The spy is connected before the start, so a quick worker cannot finish unnoticed. Its wait
    // serves events in this thread, which lets the evaluation asked for by the worker run here; a
    // blocking wait on the thread would hold it up.
    QSignalSpy finished(worker.get(), &QThread::finished);
    worker->start();
    ASSERT_TRUE(finished.wait(20000));
    // The date gives 202603050907, the verdict 1 the third flag digit, and the VLT reference in
    // the header the fourth.
    EXPECT_EQ(fromWorker, QStringLiteral("Press-2026030509070011"));
    EXPECT_EQ(evaluatedIn, QCoreApplication::instance()->thread());
    EXPECT_EQ(reportType, QStringLiteral("X"));

    GJobsManager::setMeasurementLoader({});
    EXPECT_EQ(GBaseWizard::makeMeasurementFileName(3, QStringLiteral("Sheet"), wizard), QStringLiteral("Sheet"))
        << "no stored measurement, the base name";
}

// The native files whose names begin with the job's name and "-", in any case; the name is text,
// so brackets in it stand for themselves, not for a choice of letters.
TEST_F(WizardJobServicesTest, StoredMeasurementsOfTheJob)
{
    const QString folder = Utils::GetChartFolder() + QStringLiteral("/Measurements");
    // The first file of each row is the one expected. "job-" matches "Job" despite its case, while
    // the .txt and "other-1" drop out. Read as a pattern, "P [1]" would match "p 1-…" instead of
    // its own file.
    const struct {
        const char* job;
        QStringList files;
        QString listed;
    } rows[] = {
        {"Job", {"job-2026030509070000.bin", "job-2026030509070000.txt", "other-1.bin"}, "job-2026030509070000"},
        {"P [1]", {"P [1]-2026030509070000.bin", "p 1-2026030509070000.bin", "P [1]-2026030509070000.txt"},
            "p [1]-2026030509070000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.job);
        // Files of the row before would otherwise be listed too.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& name : row.files) {
            QFile f(folder + '/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        delete wizard->job;
        wizard->job = new Job(jobFolder);
        wizard->job->name = QString::fromUtf8(row.job);
        QStringList files;
        wizard->getJobMeasurementFiles(&files);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        const QFileInfo info(folder + '/' + row.files.first());
        // An entry is the file name in lower case without its suffix, then "|" and the time of
        // last change in milliseconds.
        EXPECT_EQ(files[0].toStdString(), (row.listed + '|' + QString::number(info.lastModified().toMSecsSinceEpoch())).toStdString());
    }
}

} // namespace

namespace {

TEST_F(WizardJobServicesTest, StoredNativeMeasurementGivesTheName)
{
    GJobsManager::setMeasurementLoader({});
    // Puts the reader of real files in place of the loader just emptied, so the name below comes
    // from a record written to disk.
    GBaseWizard::useNativeMeasurementFiles();
    ZudiruvTarget record{};
    ASSERT_EQ(Zudiruv_ParseFile(&record, nullptr), 1);
    record.Patches_X = 2;
    record.Number_of_Patches = 2;
    ASSERT_EQ(Zudiruv_InitTarget(&record), 1);
    std::strcpy(record.Created_Text, "March 5, 2026  09:07");
    std::strcpy(record.Job_Text, "<VLTReferenceFile>r.txt</VLTReferenceFile>, <deltaE>2</deltaE>, ");
    std::strcpy(record.Reference_File_Name, "References/press.txt");
    ASSERT_TRUE(TargetUtil::saveMeasurement(manager.measurementsFolder(true), QStringLiteral("lastMeasurement"),
                                            QStringLiteral("bin"), &record));
    // The record can go once it is saved, because everything after this reads the file.
    Zudiruv_FreeTarget(&record);

    QMap<QString, QString> header;
    QString reference, date;
    bool hasVltReference = false;
    ASSERT_TRUE(manager.readMeasurementHeader(QStringLiteral("lastMeasurement"), &header, &reference, &date,
                                              &hasVltReference, nullptr));
    EXPECT_EQ(reference, QStringLiteral("References/press.txt"));
    EXPECT_TRUE(hasVltReference);
    EXPECT_EQ(header.value(QStringLiteral("deltaE")), QStringLiteral("2"));
    const QString name = GBaseWizard::makeMeasurementFileName(3, QStringLiteral("Sheet"), wizard);
    // Kind 3 carries neither verdict nor reference, so false for both gives the same name although
    // the record has a VLT reference.
    EXPECT_EQ(name, measurementFileName(3, QStringLiteral("Sheet"), date, false, false));
    EXPECT_EQ(name.size(), QStringLiteral("Sheet-").size() + 16);
}

} // namespace
