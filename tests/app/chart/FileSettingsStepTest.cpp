// The file-settings page's save road on a measured record: names and folders, the exports, the
// log, refusals, the profiler and the colour-QC client without a configured service.
#include "../LibraryHome.h"
#include "../nox/WatchedOwnFolders.h"
#include "../wizard/MeasureAndSaveWizard.h"
#include "../wizard/TestWizard.h"

#include "chart/files/GStepFileSettings.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "web/SoapManager.h"
#include "jobs/CloudSettings.h"
#include "ui_GStepFileSettings.h"

#include "evaluation/TargetUtil.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobsFileDialog.h"
#include "wizard/ChartWizard.h"
#include "wizard/MeasuringTargetExport.h"

#include "kandrel/target.h"
#include "kandrel/records.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <QThread>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QProcess>

#include <cstring>

namespace {

// The measuring page that notes, as the save writes its native file, what the user sees then.
class WatchedMeasure : public GStepMeasureTarget {
public:
    using GStepMeasureTarget::GStepMeasureTarget;
    // Takes its notes first and only then fails or writes, so a test can read what was on screen
    // during a failed save too. The notes stay in the two fields below until the next save
    // replaces them.
    bool saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                               QString* cause = nullptr) override
    {
        // Collected in a local list and assigned whether or not a window is up: a save without a
        // busy window leaves the field empty instead of keeping the tasks of the save before it.
        QStringList tasks;
        if (activeLoadWindow && activeLoadWindow->isVisible()) {
            // The task list is read cell by cell through its model, so the text is found in
            // whichever column it is shown.
            const QAbstractItemModel* model = activeLoadWindow->ui.tasklist->model();
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    tasks << model->index(r, c).data().toString();
            // A picture is taken only when the environment names a folder for it and the window
            // shows the lightbox task; an ordinary run writes no image.
            const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS");
            if (!shots.isEmpty() && tasks.join(QLatin1Char(' ')).contains(QLatin1String("lightbox")))
                activeLoadWindow->grab().save(shots + QStringLiteral("/file-settings-save-busy-window.png"));
        }
        busyTasksWhileSaving = tasks;
        // Without an override cursor Qt returns null here, so the pointer is tested before its
        // shape is asked for.
        waitCursorWhileSaving = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Returns false without calling the base class and leaves cause untouched, so the caller
        // gets a failure that carries no reason.
        if (failNativeFile)
            return false;
        return GStepMeasureTarget::saveMeasurementBinary(folder, baseName, extension, cause);
    }
    // The native file is not written, as on a disk that fills up once the exports are there.
    bool failNativeFile = false;
    // The cell texts of the busy window at the moment of the native write; empty when no window
    // was visible then.
    QStringList busyTasksWhileSaving;
    bool waitCursorWhileSaving = false;
};

// Joins the real file-settings page with the watched measuring page. Since the page type is a
// template argument, wizard->measure gives the tests direct access to failNativeFile and the noted
// values.
class SaveWizard : public MeasureAndSaveWizard<GStepFileSettings, WatchedMeasure> {
public:
    explicit SaveWizard(QWidget* mainWindow) : MeasureAndSaveWizard(mainWindow, QStringLiteral("Chart wizard")) {}
};

// A colour-QC client in its own thread that answers from fixed lists, or stays silent, and records
// what it is asked.
class ScriptedColourQcClient : public SoapManager {
    Q_OBJECT

public:
    // One recorded upload call. The flag print tells which of the two upload slots was called, as
    // both take the same three strings.
    struct Upload {
        QString workflow, file, name;
        bool print;
    };
    // The answers are plain members without a lock. The tests set them, and silent, before they
    // enter the page, while no request has yet been made that would read them in the client's
    // thread.
    QStringList devices;
    TrackMap tracks;
    QList<NamePair> targets;
    bool silent = false;
    // Atomic because the slots count in the client's thread while the tests read and poll from
    // their own.
    std::atomic<int> trackRequests{0}, targetRequests{0}, aborts{0};
    QList<Upload> uploads; // guarded by mutex

public slots:
    // Opens the request and answers it in the same call. With silent set the request is opened but
    // never finished, which is what makes the page run into its waiting time.
    void getTrackList() override
    {
        ++trackRequests;
        beginListRequest();
        if (!silent)
            finishTrackList(devices, tracks);
    }
    void getInstrumentTargetList() override
    {
        ++targetRequests;
        beginListRequest();
        if (!silent)
            finishInstrumentTargetList(targets);
    }
    // Only counts. The request stays unanswered, so a test can tell one abort from several.
    void abortCurrentRequest() override { ++aborts; }
    void uploadMeasurementPrint(QString workflow, QString filePath, QString fileName) override { record({workflow, filePath, fileName, true}); }
    void uploadMeasurementInstrument(QString workflow, QString filePath, QString fileName) override
    {
        record({workflow, filePath, fileName, false});
    }

private:
    // Both upload slots end here, and each upload is reported as successful.
    void record(const Upload& upload)
    {
        {
            // The lock covers the append alone and is released before the signal goes out. A slot
            // connected directly to fileUploaded could read the uploads under the same mutex, and
            // would block for good if it were still held.
            QMutexLocker locker(&mutex);
            uploads << upload;
        }
        emit fileUploaded(true);
    }
};

// The main window with a usable cloud account and its colour-QC client.
class CloudWindow : public TestMainWindow {
public:
    // Null unless the fixture created a client; cloudStatusText follows the same pointer, so the
    // two agree about the connection.
    QObject* colourQcClient() const override { return client; }
    QString cloudStatusText() const override { return client ? QStringLiteral("Connected") : QStringLiteral("Disconnected"); }
    SoapManager* client = nullptr;
};

// A file that cannot be opened gives the same empty array as an empty file. Tests that must tell
// the two apart check existence or compare with known bytes.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Gives each test a wizard with a CMYK chart job of 50 patches whose measuring page already holds
// a complete record. Tests change the record or the job, call save(), and then look at the folder,
// the measurement log and the message boxes collected by the answerer.
class FileSettingsStepTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        QDir().mkpath(Utils::GetDataFolder());
        window = std::make_unique<CloudWindow>();
        // Read once here, so a derived fixture has to set withCloudClient before it calls this
        // SetUp.
        if (withCloudClient) {
            cloud = new ScriptedColourQcClient;
            // The client is moved before the thread starts, so its queued slots run there from the
            // first one on. It is deleted through the finished signal, in its own thread, and the
            // fixture must not delete it as well.
            cloud->moveToThread(&cloudThread);
            QObject::connect(&cloudThread, &QThread::finished, cloud, &QObject::deleteLater);
            cloudThread.start();
            // Set before the wizard is built, so the pages find the client from their construction
            // on.
            window->client = cloud;
        }
        wizard = new SaveWizard(window.get());
        window->stack->addWidget(wizard);
        wizard->jobKind = 3;
        auto* job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
        job->name = QStringLiteral("Press");
        job->kind = Utils::ChartKind;
        ZudiruvTarget* t = Job::allocateTarget();
        t->Zudiruv_xy_version = 2;
        // Ten by five patches on one page make the 50 of Number_of_Patches. The fill loops below
        // and the 50 rows of writeReference depend on the same numbers and have to change with
        // them.
        t->Patches_X = 10;
        t->Patches_Y = 5;
        t->Number_of_Pages = 1;
        t->Number_of_Patches = 50;
        t->Current_Page = 1;
        // The job asks for the Lab export, which is why the tests expect a .lab.txt beside the
        // native file.
        t->Save_Lab = 1;
        std::strcpy(t->File_Format, "QUENVARI - Horizontal (default)");
        // Names the file that writeReference creates. Tests about a missing or a shorter reference
        // change either this name or that file.
        std::strcpy(t->Reference_File_Name, "References/press.txt");
        job->setTarget(t);
        wizard->job = job;
        wizard->ownsJob = true;
        wizard->jobSelected = true;
        writeReference(false);

        // The measure page holds the measured record.
        wizard->measure->prepareMeasuringTarget();
        // The loops below write through this pointer, so a missing record has to end the setup
        // here.
        ASSERT_NE(wizard->measure->measuringRecord(), nullptr);
        ZudiruvTarget& measured = *wizard->measure->measuringRecord();
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 10; ++c) {
                // Row and column give the patch index r * 10 + c, from 0 to 49. Lab_L is therefore
                // different for every patch: the first gets 20, the third 22 and the last 69, so
                // an exported row shows which patch it came from.
                ZudiruvData& p = measured.Row_Table[r][c];
                p.Measured = 1;
                p.Lab_L = 20 + (r * 10 + c);
                // The spectrum differs by patch and by band as well: patch 12 has 0.125 at band 5,
                // from 0.12 + 0.005.
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    p.Spectrum[k] = 0.01 * (r * 10 + c) + 0.001 * k;
            }

        folder = home.filePath(QStringLiteral("measurements"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(activateMeasurementLog(QStringLiteral("run.log")));
        // Every prompt is answered at once with the current value of answer, so no test waits for
        // a user. Texts and kinds are appended in step and pile up over all saves of a test; a
        // test that looks only at a later save clears both lists first.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            kinds << m.kind;
            return answer;
        });
    }
    // The order matters. The answerers go first because their lambdas refer to this fixture or to
    // locals of a finished test; then the window goes with its pages, and only then the thread
    // whose end deletes the client they may still use.
    void TearDown() override
    {
        deactivateMeasurementLog();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        PromptService::setFileAnswerer({});
        window.reset();
        // Without a cloud client the thread was never started, and then both calls return at once.
        cloudThread.quit();
        cloudThread.wait();
    }

    // A CMYK (or RGB) reference of 50 rows.
    void writeReference(bool rgb)
    {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS " + QByteArray(rgb ? "5" : "6") + "\nBEGIN_DATA_FORMAT\nSAMPLE_ID\t"
            + (rgb ? "RGB_R\tRGB_G\tRGB_B" : "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K") + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 50\nBEGIN_DATA\n";
        // The first channel runs from 2 in row 1 to 100 in row 50 while the others stay constant,
        // so no two rows describe the same colour.
        for (int i = 1; i <= 50; ++i)
            text += QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20" + (rgb ? "" : "\t30") + '\n';
        text += "END_DATA\n";
        const QString references = Utils::GetReferencesFolder(3);
        // The references folder may not exist yet in the fresh home, and opening a file for
        // writing creates no folders.
        QDir().mkpath(references);
        QFile file(references + QStringLiteral("/press.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Enters the page, types the name and folder, and leaves it forward.
    bool save(const QString& name, const QString& inFolder)
    {
        // Entering comes first because the page fills its form then; a name or folder typed
        // earlier could be overwritten.
        wizard->files->enterStep();
        wizard->files->form()->lineEditJobName->setText(name);
        wizard->files->form()->lineEditMeasurementPath->setText(inFolder);
        // The direction decides what leaveStep does: forward saves the measurement, backward only
        // stores the form. It is set each time since a test may have gone back before.
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        return wizard->files->accepted;
    }
    QString log() const { return QString::fromLatin1(contents(measurementLogPath())); }

    // Has to be true before SetUp runs; changing it in a test body has no effect.
    bool withCloudClient = false;
    ScriptedColourQcClient* cloud = nullptr; // deleted when its thread ends
    QThread cloudThread;
    std::unique_ptr<CloudWindow> window;
    SaveWizard* wizard = nullptr; // owned by the window's page stack
    QString folder;
    QStringList boxes;
    QList<PromptService::Kind> kinds;
    // The button the answerer returns. A test may change it between two saves, as the lambda reads
    // it at each prompt.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

// A chart saved with a patch that holds no reading is logged as incomplete, never as OK.
TEST_F(FileSettingsStepTest, ASaveWithAnUnmeasuredPatchIsLoggedIncomplete)
{
    // A value-initialised patch has Measured at 0, which makes A2, the second patch of the first
    // row, the one without a reading.
    wizard->measure->measuringRecord()->Row_Table[0][1] = ZudiruvData{};
    ASSERT_TRUE(save(QStringLiteral("cut"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(wizard->files->lastSaveIncomplete);
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement=Incomplete"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement=OK"))) << log().toStdString();
    // The patch without a reading is in no export as a colour: the Lab file lists the 49 others
    // under their own ids, and a reference that names no patch pairs none of them by guess.
    QFile lab(folder + QStringLiteral("/cut.lab.txt"));
    ASSERT_TRUE(lab.open(QIODevice::ReadOnly));
    const QByteArray text = lab.readAll();
    // 50 patches less one. The rows around the gap keep their own values: A1 has 20 + 0 and A3 has
    // 20 + 2, so a list that closed the gap by renumbering would fail here.
    EXPECT_TRUE(text.contains("NUMBER_OF_SETS      49\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n1\tA1\t20.000\t")) << text.toStdString();
    EXPECT_FALSE(text.contains("\r\n2\tA2\t")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n3\tA3\t22.000\t")) << text.toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cut.CIE.txt")));
}

// The whole and simplest save: native file, Lab export and the two files made with the reference,
// from a plain name without folder or extension.
TEST_F(FileSettingsStepTest, SavesAPlainNameWithItsExportsAndLogsIt)
{
    ASSERT_TRUE(save(QStringLiteral("run"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    // The page reports the name with .txt although the default layout writes no file of that name,
    // so this value serves as a label and its stem leads to the real files.
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/run.txt"));
    for (const char* suffix : {".lab.txt", ".bin", ".cie", ".CIE.txt"})
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run") + QLatin1String(suffix))) << suffix << " in " << QDir(folder).entryList().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement=OK")));
    // The default layout writes no "run.txt": the log names the stem of the files it wrote.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/run.txt")));
    // The line break in the pattern is what makes this check sharp: without it the text would also
    // match a logged name such as run.txt. The folder is escaped because a path may hold
    // characters with a meaning in patterns.
    EXPECT_TRUE(log().contains(QRegularExpression(
        QStringLiteral("Output_File_Name=") + QRegularExpression::escape(folder + QStringLiteral("/run")) + QStringLiteral("\\r?\\n"))))
        << log().toStdString();
}

// Another program writes a job and a measurement into the kind's own folders, then a chart run's
// measurement is saved there before the watcher looks again: that look lists both. A save with
// nothing else changed reads no job anew.
TEST_F(FileSettingsStepTest, AnOutsideJobAndMeasurementWrittenBeforeTheSaveAreListedAtTheNextLook)
{
    WatchedOwnFolders watched(Utils::ChartKind, QStringLiteral("ChartNoxFoldersManager"));
    GJobsMeasurementsManager& local = watched.local();
    wizard->ownJobsManager = &local;
    wizard->hasOwnJobsManager = true;
    // A first look before anything is written, so what the outside program adds afterwards is new
    // to the second look.
    watched.look();
    ASSERT_NO_FATAL_FAILURE(watched.writeOutsideJobAndMeasurement());
    // The save falls between the outside write and the next look on purpose: it touches the same
    // folder, and the outside files must not be taken for part of the program's own change.
    ASSERT_TRUE(save(QStringLiteral("run"), watched.measurementsFolder())) << boxes.join(QLatin1Char('|')).toStdString();
    watched.look();
    EXPECT_TRUE(watched.outsideJobListed()) << local.jobs.keys().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(watched.outsideMeasurementListed());

    // The spy starts after the outside job was listed, so it counts only removals caused by the
    // second save. A job read anew would show up as one removed first.
    QSignalSpy removed(&local, &GJobsManager::jobToBeRemoved);
    ASSERT_TRUE(save(QStringLiteral("again"), watched.measurementsFolder())) << boxes.join(QLatin1Char('|')).toStdString();
    watched.look();
    EXPECT_EQ(removed.count(), 0) << "the program's own save reads no job anew";
    EXPECT_TRUE(watched.outsideJobListed());
    // Column 0 of the list holds the measurement's name, and the exact match keeps a longer name
    // from passing for it.
    EXPECT_FALSE(local.measurementsModel.findItems(QStringLiteral("again"), Qt::MatchExactly, 0).isEmpty())
        << "the saved measurement is listed";
}

// A transmission job calculates its lightbox while its measurement is saved: the busy window says
// so, with the wait cursor, for as long as the save takes, and neither outlasts it. A job without
// the lightbox, and a typed path, save without it.
TEST_F(FileSettingsStepTest, ATransmissionJobSavesUnderTheLightboxBusyWindow)
{
    const QString task = QStringLiteral("Saving measurements and calculating lightbox. Please wait.");
    // Each case gives the workflow flag, whether a full path is typed as the name, and whether the
    // busy window is expected. Only the first, a transmission job with a plain name, expects it.
    const struct {
        int transmissionWorkflow;
        bool typedPath;
        bool busy;
    } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
    int run = 0;
    for (const auto& c : cases) {
        // Set on the measured record, not on the job's own target.
        wizard->measure->measuringRecord()->Transmission_Workflow = c.transmissionWorkflow;
        // A new name for each case, light1 to light3, so no case runs into the files of the one
        // before and gets a numbered name.
        const QString name = QStringLiteral("light%1").arg(++run);
        ASSERT_TRUE(save(c.typedPath ? folder + QLatin1Char('/') + name : name, folder)) << boxes.join(QLatin1Char('|')).toStdString();
        // The task text was noted inside the native write, so this proves the window was up during
        // the save and not merely before or after it.
        EXPECT_EQ(wizard->measure->busyTasksWhileSaving.contains(task), c.busy)
            << run << ": " << wizard->measure->busyTasksWhileSaving.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(wizard->measure->waitCursorWhileSaving, c.busy) << run;
        if (!c.typedPath) {
            EXPECT_EQ(activeLoadWindow, nullptr) << run;
        }
        // An override cursor left behind would stay for the whole application, so it is checked
        // for the typed path too, where the window is not.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << run;
        // Closes a window that may still be up after a typed path, so the next case starts without
        // one.
        closeLoadWindow();
    }
}

// The proposed name carries the time of the save, never that of an earlier measurement (the stored
// "lastMeasurement" of a measurement before this one), and no save takes a name any file of the
// folder has: not the native file of another save, not the exports an earlier set left behind.
TEST_F(FileSettingsStepTest, EverySaveOfTheProposalGetsANameOfItsOwnWithTheTimeOfTheSave)
{
    // The stored measurement is an earlier one.
    GJobsManager jobs;
    jobs.setFolder(Utils::ChartKind, Utils::GetChartFolder() + QStringLiteral("/Template"), true);
    wizard->ownJobsManager = &jobs;
    wizard->hasOwnJobsManager = true;
    // Replaces the reading of stored measurements, so any file yields a record of a known, earlier
    // time. That time, written as digits, is the 202603050907 the proposal must not contain.
    GJobsManager::setMeasurementLoader([](const QString&, ZudiruvTarget* record) {
        std::strcpy(record->Created_Text, "March 5, 2026  09:07");
        return true;
    });
    QDir().mkpath(jobs.measurementsFolder(true));
    QFile stored(jobs.measurementsFolder(true) + QStringLiteral("/lastMeasurement.bin"));
    // An empty file is enough, as the replaced loader does not read it.
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.close();
    QStringList saved;
    // Three saves in quick succession can fall into the same second and then propose the same
    // stem, which is the case where a number has to keep the names apart.
    for (int k = 0; k < 3; ++k) {
        // Taken before the page is entered, since the proposal is made on entering and its time
        // may not lie before this one.
        const QDateTime before = QDateTime::currentDateTime();
        wizard->files->enterStep();
        const QString proposal = wizard->files->form()->lineEditJobName->text();
        EXPECT_FALSE(proposal.contains(QStringLiteral("202603050907"))) << proposal.toStdString();
        wizard->files->form()->lineEditMeasurementPath->setText(folder);
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        ASSERT_TRUE(wizard->files->accepted) << boxes.join(QLatin1Char('|')).toStdString();
        const QString name = QFileInfo(wizard->files->lastSavedFile).completeBaseName();
        // The name is the job's name, fourteen digits from year to second, two zeros, and a number
        // only if the name was taken: Press-2026030509071500-1 would be the second of its second.
        // Only the fourteen digits are captured.
        const QRegularExpressionMatch stamp = QRegularExpression(QStringLiteral("^Press-(\\d{14})00(-\\d+)?$")).match(name);
        ASSERT_TRUE(stamp.hasMatch()) << name.toStdString();
        const QDateTime at = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        // The stamp has whole seconds while the clock has fractions. A save begun at 10:00:05.900
        // is stamped 10:00:05, earlier than the time noted, so one second of slack is needed.
        EXPECT_GE(at, before.addSecs(-1)) << name.toStdString();
        EXPECT_LE(at, QDateTime::currentDateTime().addSecs(1)) << name.toStdString();
        EXPECT_FALSE(saved.contains(name)) << name.toStdString();
        saved << name;
    }
    for (const QString& name : saved)
        EXPECT_GT(QFileInfo(folder + '/' + name + QStringLiteral(".bin")).size(), 0) << name.toStdString();
    // The loader belongs to the class and not to an object, so it would stay in force for the
    // tests that follow.
    GJobsManager::setMeasurementLoader({});
    // The local jobs object ends with this test while the wizard lives until TearDown, so the
    // wizard has to let go of it here.
    wizard->ownJobsManager = nullptr;
    wizard->hasOwnJobsManager = false;
}

// What another save left under the typed name (exports whose native file is gone, or another
// program's files) keeps its content: the save takes the next free name.
TEST_F(FileSettingsStepTest, ANameThatAnyFileOfTheFolderHasIsNotTaken)
{
    // Two exports and deliberately no run.bin: a check that looked for the native file alone would
    // find the name free and overwrite them.
    for (const char* suffix : {".lab.txt", ".CIE.txt"}) {
        QFile other(folder + QStringLiteral("/run") + QLatin1String(suffix));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another measurement");
    }
    ASSERT_TRUE(save(QStringLiteral("run"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QFileInfo(wizard->files->lastSavedFile).completeBaseName(), QStringLiteral("run-1"));
    // A native file under the old stem would make the foreign exports look like its own.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/run.bin")));
    for (const char* suffix : {".lab.txt", ".CIE.txt"})
        EXPECT_EQ(contents(folder + QStringLiteral("/run") + QLatin1String(suffix)), QByteArray("another measurement")) << suffix;
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/run-1.bin")).size(), 0);
}

// A command-line run of a job that names no output file makes its name up: a made-up name that an
// earlier run took gets the next free number. A path the job names is the caller's to replace.
TEST_F(FileSettingsStepTest, ACommandLineRunNumbersTheNameItMadeUpAndReplacesThePathTheJobGives)
{
    wizard->commandLineRun = true;
    // A failed assertion returns from this lambda only, which therefore must return nothing. The
    // layout and reference come from the fixture; only folder and output name change between runs.
    const auto runOnce = [&](const QString& output) {
        // The save reads the job anew: its record is another one after each run.
        ZudiruvTarget* t = wizard->job->target;
        ASSERT_TRUE(Utils::WriteRecordText(t->Last_Storage_Path, folder));
        // With an empty name the page falls back to the job's name, here Press.
        ASSERT_TRUE(Utils::WriteRecordText(t->Output_File_Name, output));
        wizard->files->enterStep();
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        ASSERT_TRUE(wizard->files->accepted) << boxes.join(QLatin1Char('|')).toStdString();
    };
    // Two runs with no output name: the first takes Press, the second finds it in use and becomes
    // Press-1, with both sets of files kept.
    runOnce(QString());
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/Press.txt"));
    runOnce(QString());
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/Press-1.txt"));
    for (const char* file : {"Press.bin", "Press.lab.txt", "Press-1.bin", "Press-1.lab.txt"})
        EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + QLatin1String(file)).size(), 0) << file;
    // The same given path twice. The second run writes over the first, so no given-1 may appear.
    runOnce(folder + QStringLiteral("/given"));
    runOnce(folder + QStringLiteral("/given"));
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/given.txt"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/given-1.bin")));
}

// A name with a path in it overrules the folder field: the file goes to the typed folder, which
// does not exist beforehand, and the typed extension is kept.
TEST_F(FileSettingsStepTest, ATypedPathGivesFolderNameAndExtension)
{
    const QString other = home.filePath(QStringLiteral("other"));
    ASSERT_TRUE(save(other + QStringLiteral("/run.lab.txt"), folder));
    EXPECT_EQ(wizard->files->lastSavedFile, other + QStringLiteral("/run.lab.txt"));
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/run.lab.txt")));
    // The native file drops the whole typed extension .lab.txt, not just its last part, and so is
    // called run.bin.
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/run.bin")));
    // Here the log names the file in full, unlike the plain save, because a file of exactly this
    // name was written.
    EXPECT_TRUE(log().contains(QStringLiteral("Output_File_Name=") + other + QStringLiteral("/run.lab.txt"))) << log().toStdString();
}

// The second save of the same name must keep the first one and take run-1 for all its files.
TEST_F(FileSettingsStepTest, AnExistingNativeFileGivesTheNextFreeName)
{
    ASSERT_TRUE(save(QStringLiteral("run"), folder));
    ASSERT_TRUE(save(QStringLiteral("run"), folder));
    EXPECT_EQ(wizard->files->lastSavedFile, folder + QStringLiteral("/run-1.txt"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run-1.bin")));
}

// The layout has to be chosen between entering and leaving the page, so the steps of save() are
// written out here.
TEST_F(FileSettingsStepTest, AnOnyxLayoutWritesNoExport)
{
    wizard->files->enterStep();
    wizard->files->form()->comboBoxFileFormat->setCurrentIndex(
        wizard->files->form()->comboBoxFileFormat->findText(QStringLiteral("Onyx"), Qt::MatchContains));
    // A layout that is not found gives index -1, and setting that clears the box; without this
    // check the test would go on with no layout at all.
    ASSERT_NE(wizard->files->form()->comboBoxFileFormat->currentIndex(), -1);
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run.bin")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/run.cie")));
}

TEST_F(FileSettingsStepTest, AFolderThatCannotBeWrittenRefusesWithACriticalBoxAndLogsNoSuccess)
{
    // A plain file in the path makes the folder impossible to create for every user, root
    // included, which removed write permission would not.
    const QString blocked = home.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    // The crash backup of the measurement and its job mark, as the measuring thread leaves them.
    const QString backup = wizard->measure->measurementsFolder() + QStringLiteral("/currentMeasurement.bin");
    QDir().mkpath(QFileInfo(backup).path());
    QFile backupFile(backup);
    ASSERT_TRUE(backupFile.open(QIODevice::WriteOnly));
    backupFile.write("backup");
    backupFile.close();
    Settings::setValue(Settings::CurrentMeasureJob, QStringLiteral("Press"));
    EXPECT_FALSE(save(QStringLiteral("run"), blocked + QStringLiteral("/measurements")));
    EXPECT_EQ(contents(backup), QByteArray("backup"));
    EXPECT_EQ(Settings::value(Settings::CurrentMeasureJob).toString(), QStringLiteral("Press"));
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.last(), PromptService::Kind::Critical);
    EXPECT_FALSE(log().contains(QStringLiteral("Measurement=OK")));
    EXPECT_TRUE(wizard->files->lastSavedFile.isEmpty());
}

// A folder that fills up half way through a save (its exports written, its native file not): the
// user is told, no file of that save stays to pass for a measurement, and once there is room again
// the next save takes the name whole. The folder is a small file system of its own, which needs root.
TEST_F(FileSettingsStepTest, ASaveIntoAFolderThatFillsUpLeavesNoFileAndTheNextSaveTakesTheName)
{
    // How much the save writes besides its native file, learnt from a save with room.
    ASSERT_TRUE(save(QStringLiteral("probe"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    // The probe's files are divided by their last suffix: probe.bin counts as native and
    // everything else, such as probe.lab.txt, as exports.
    qint64 exports = 0;
    qint64 native = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("probe.*")}, QDir::Files))
        (file.suffix() == QLatin1String("bin") ? native : exports) += file.size();
    // With at least 200 KiB in the native file, half of it leaves a gap much larger than the
    // rounding to whole blocks.
    ASSERT_GT(native, 200 * 1024) << "the native file must be the one that no longer fits";
    // The log already holds the success of the probe, so the failed save is judged by an unchanged
    // count and not by the absence of the text.
    const qsizetype savedBefore = log().count(QStringLiteral("Measurement=OK"));

    const QString full = home.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    // Mounts a tmpfs of the given size, or with again resizes the mounted one and keeps its files.
    // The first size is rounded up to whole blocks of 4096 bytes: exports of 10000 and a native
    // file of 300000 ask for 160000, which becomes 40 blocks or 163840.
    const auto mountWithRoom = [&](qint64 bytes, bool again) {
        const QStringList arguments = again
            ? QStringList{QStringLiteral("-o"), QStringLiteral("remount,size=%1").arg(bytes), full}
            : QStringList{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                          QStringLiteral("size=%1").arg(bytes), QStringLiteral("tessora-full-folder"), full};
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    };
    // Room for the exports and half the native file.
    if (!mountWithRoom(((exports + native / 2) / 4096 + 1) * 4096, false))
        GTEST_SKIP() << "a small file system for a full folder cannot be mounted here (mounting needs root)";
    // Unmounts on every way out of the test, a failed assertion included, and before TearDown. It
    // is created only after the mount succeeded, so a skipped test unmounts nothing. The lazy
    // option detaches the folder even if something in it is still open.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{full};

    // Drops what the probe may have left, so the last box is one of the failing save.
    boxes.clear();
    kinds.clear();
    EXPECT_FALSE(save(QStringLiteral("run"), full));
    ASSERT_FALSE(kinds.isEmpty());
    EXPECT_EQ(kinds.last(), PromptService::Kind::Critical);
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("could not be saved"))) << boxes.last().toStdString();
    // Hidden files are listed too, so a temporary file with a leading dot would also be found.
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "")
        << "no file of the failed save stays";
    EXPECT_EQ(log().count(QStringLiteral("Measurement=OK")), savedBefore) << "the failure is logged as no success";

    // Four times the need leaves ample room; the folder's content survives the resize, so any
    // leftover of the failed save would still be there and would push the name to run-1.
    ASSERT_TRUE(mountWithRoom(4 * (exports + native), true));
    ASSERT_TRUE(save(QStringLiteral("run"), full)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(wizard->files->lastSavedFile, full + QStringLiteral("/run.txt"));
    for (const QFileInfo& probe : QDir(folder).entryInfoList({QStringLiteral("probe.*")}, QDir::Files)) {
        // The probe's full suffix carries over to the new stem: probe.lab.txt asks for
        // run.lab.txt. This works because the stem probe has no dot itself.
        const QFileInfo saved(full + QStringLiteral("/run.") + probe.completeSuffix());
        EXPECT_TRUE(saved.isFile()) << saved.fileName().toStdString();
        EXPECT_GT(saved.size(), 0) << saved.fileName().toStdString();
    }
    // The same record gives a native file of the same size, so a shortened one would be noticed.
    EXPECT_EQ(QFileInfo(full + QStringLiteral("/run.bin")).size(), native);
}

// A three-condition save that fails after its exports are written takes every file it began with it,
// the files of each condition included; the files of other measurements stay.
TEST_F(FileSettingsStepTest, AFailedThreeConditionSaveLeavesNoneOfItsFiles)
{
    wizard->measure->measuringRecord()->Three_Conditions = 1;
    // Names that come close to those of the failing save: one begins with run, the other has a
    // condition suffix. Removing by a loose pattern would take them along.
    const QStringList others = {QStringLiteral("run-1_M0.lab.txt"), QStringLiteral("other_M2.lab.txt")};
    for (const QString& name : others) {
        QFile other(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another measurement");
    }
    // The exports a whole save of three conditions writes.
    ASSERT_TRUE(save(QStringLiteral("whole"), folder)) << boxes.join(QLatin1Char('|')).toStdString();
    // Shows that this record really produces files per condition. Without them the failing save
    // below would have none to remove and the test would prove nothing.
    const QStringList whole = QDir(folder).entryList({QStringLiteral("whole_M*")}, QDir::Files);
    ASSERT_FALSE(whole.isEmpty()) << QDir(folder).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    // Taken after the whole save and before the failing one, and sorted by name, so the two
    // listings can be compared as text.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // The exports still succeed and only the last write fails, the point at which the most files
    // have to be taken back.
    wizard->measure->failNativeFile = true;
    boxes.clear();
    EXPECT_FALSE(save(QStringLiteral("run"), folder));
    EXPECT_TRUE(!boxes.isEmpty() && boxes.last().contains(QStringLiteral("could not be saved"))) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')).toStdString(),
        before.join(QLatin1Char(' ')).toStdString())
        << "no file of the failed save stays";
    for (const QString& name : others)
        EXPECT_EQ(contents(folder + QLatin1Char('/') + name), QByteArray("another measurement")) << name.toStdString();
}

// A job whose reference chart is gone stores its measurement, with the Lab export it asks for, and
// says which files it did not write: at the screen in a box, in the very words a command-line run's
// NOTE line gives, for the profiling files and for the file of an outside layout written after the
// reference.
TEST_F(FileSettingsStepTest, TheSaveOfAJobWhoseReferenceIsGoneTellsTheFilesNotWrittenAsACommandLineRunDoes)
{
    const QString gone = Utils::GetChartFolder() + QStringLiteral("/References/gone.txt");
    // The second layout writes one more file after the reference, a .clb, and that file has to be
    // named among the missing ones too.
    const struct {
        const char* layout;
        QStringList unwritten; // after the measurement's name
    } cases[] = {
        {"QUENVARI - Horizontal (default)", {".cie", ".CIE.txt", ".mxf"}},
        {"DuPont Cromanet CS", {".cie", ".CIE.txt", ".mxf", ".clb"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The job's target and the measured record both get the layout and the missing reference,
        // so the save meets the same values in either of them.
        for (ZudiruvTarget* t : {wizard->job->target, wizard->measure->measuringRecord()}) {
            std::strcpy(t->File_Format, c.layout);
            std::strcpy(t->Reference_File_Name, "References/gone.txt");
        }
        QStringList said;
        // At the screen first, then as a command-line run, so said holds the box text first and
        // the NOTE text last.
        for (const bool commandLine : {false, true}) {
            wizard->commandLineRun = commandLine;
            boxes.clear();
            kinds.clear();
            // The counter runs on over layouts and modes, giving gone1 to gone4, so no save is
            // renumbered because of an earlier one.
            const QString name = QStringLiteral("gone%1").arg(++run);
            // The capture ends right after the save and before any assertion can leave the test;
            // only one capture of stderr may be open at a time.
            testing::internal::CaptureStderr();
            const bool saved = save(name, folder);
            const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
            ASSERT_TRUE(saved) << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + name + QStringLiteral(".bin")).size(), 0);
            // The Lab export the job asks for is no file of the reference: every layout gets it.
            EXPECT_GT(QFileInfo(folder + QLatin1Char('/') + name + QStringLiteral(".lab.txt")).size(), 0);
            QStringList files;
            for (const QString& suffix : c.unwritten) {
                files << folder + QLatin1Char('/') + name + suffix;
                EXPECT_FALSE(QFile::exists(files.last())) << files.last().toStdString();
            }
            const QStringList notes = errors.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^NOTE\t")));
            QString text;
            if (commandLine) {
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
                ASSERT_EQ(notes.size(), 1) << errors.toStdString();
                // Skips the five characters of NOTE and its tab, leaving the sentence alone.
                text = notes.first().mid(5);
            } else {
                EXPECT_TRUE(notes.isEmpty()) << errors.toStdString();
                ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(kinds.first(), PromptService::Kind::Information);
                text = boxes.first();
            }
            EXPECT_TRUE(text.endsWith(QStringLiteral(" were not written: the reference chart %1 does not exist.").arg(gone)))
                << text.toStdString();
            for (const QString& file : files)
                EXPECT_TRUE(text.contains(file)) << text.toStdString();
            // The measurement's name is the one part that differs between the two runs, so it is
            // replaced before comparing. The reference path stays untouched, as gone.txt does not
            // contain gone1.
            said << text.replace(name, QStringLiteral("<name>"));
        }
        EXPECT_EQ(said.first().toStdString(), said.last().toStdString()) << "the box and the NOTE line say one thing";
    }
}

// The profiling files of a three-condition save are made condition by condition: a merge that fails
// at the first keeps all of them from being written, and the box names every file of every condition.
TEST_F(FileSettingsStepTest, AFailedMergeOfThreeConditionsNamesTheFilesOfEveryCondition)
{
    // Set on the job as well as on the record, so both describe a measurement of three conditions.
    wizard->job->target->Three_Conditions = 1;
    wizard->measure->measuringRecord()->Three_Conditions = 1;
    // A reference of fewer patches than the chart, which the merge refuses.
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 10\nBEGIN_DATA\n";
    for (int i = 1; i <= 10; ++i)
        text += QByteArray::number(i) + "\t1\t2\t3\t4\n";
    // Replaces the 50-row reference of the fixture under the same name, so the job still finds a
    // file, only one with 10 rows.
    QFile reference(Utils::GetReferencesFolder(3) + QStringLiteral("/press.txt"));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly | QIODevice::Truncate));
    reference.write(text + "END_DATA\n");
    reference.close();

    // The measurement is stored: the page goes on once the box is answered.
    EXPECT_TRUE(save(QStringLiteral("run"), folder));
    // One box for the whole save, not one for each of the three conditions.
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    const QString& box = boxes.first();
    EXPECT_TRUE(box.startsWith(QStringLiteral("The measurement %1/run.bin is stored, but ").arg(folder))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("holds 10 patches and the chart 50"))) << box.toStdString();
    // Three conditions with three suffixes make nine files, from run_M0.cie to run_M2.mxf; each
    // must be named in the box and be absent from the folder.
    for (const char* condition : {"_M0", "_M1", "_M2"})
        for (const char* suffix : {".cie", ".CIE.txt", ".mxf"}) {
            const QString file = folder + QStringLiteral("/run") + QLatin1String(condition) + QLatin1String(suffix);
            EXPECT_TRUE(box.contains(file)) << file.toStdString() << " in " << box.toStdString();
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
        }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run.bin")));
}

// A forbidden character in the folder and a name of blanks only are both refused with a warning of
// their own, and the page is not left.
TEST_F(FileSettingsStepTest, RefusesBadFoldersAndEmptyNames)
{
    EXPECT_FALSE(save(QStringLiteral("run"), folder + QStringLiteral("/a|b")));
    // value() gives an empty text when no box was shown, so a missing refusal fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(boxes.value(0), QStringLiteral("No special characters are allowed for measurement path."));
    EXPECT_TRUE(wizard->files->inputError);
    EXPECT_FALSE(save(QStringLiteral("  "), folder));
    EXPECT_EQ(boxes.value(1), QStringLiteral("Please type a job name."));
}

// Backward, the form is still written into the job, as Save_XYZ shows, but the name and folder
// lead to no file.
TEST_F(FileSettingsStepTest, GoingBackStoresTheFormAndSavesNothing)
{
    wizard->files->enterStep();
    wizard->files->form()->checkBoxSaveXYZValues->setChecked(true);
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = true;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_EQ(wizard->job->target->Save_XYZ, 1);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// The profiler stand-in's log: one line "<pid>\t<argument count>\t<arguments>" per run.
QStringList profilerRuns(const QString& log)
{
    // The line break after the last run would give an empty entry, which is skipped. A log that
    // does not exist yet gives no runs, so the caller can poll from the start.
    return QString::fromUtf8(contents(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Looks for the process in /proc, so it works on Linux only. An ended process keeps its entry
// until its parent has collected it, so callers wait for it to go; a pid of 0 counts as not
// running.
bool processRuns(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Two rounds through the page, each starting a profiler. The first is held open over the second
// round to show that neither entering the page again nor another start ends it.
TEST_F(FileSettingsStepTest, StartsTheProfilerOnACopyOfTheCieExportAndReenteringLeavesItRunning)
{
    const QString logged = home.filePath(QStringLiteral("profiler.log"));
    const QString release = home.filePath(QStringLiteral("profiler.release"));
    qputenv("PROFILER_STANDIN_LOG", logged.toUtf8());
    qputenv("PROFILER_STANDIN_HOLD", release.toUtf8());
    // The reference is CMYK: the four-colour program is the one started.
    Settings::setValue(Settings::CmykProfilerProgram, QStringLiteral(TESSORA_SOURCE_DIR "/simulator/profiler-standin"));
    // A path that cannot start: choosing the wrong program would leave the log without a run and
    // fail the wait below.
    Settings::setValue(Settings::RgbProfilerProgram, QStringLiteral("/nonexistent/rgb-profiler"));
    qint64 firstPid = 0;
    int runs = 0;
    // The second profile is named like its measurement: its .cie file is not removed or copied onto itself.
    const std::pair<QString, QString> cases[] = {{QStringLiteral("Press profile"), QStringLiteral("run")}, {QStringLiteral("second"), QStringLiteral("second")}};
    for (const auto& [profile, measurement] : cases) {
        wizard->files->enterStep();
        if (firstPid) {
            EXPECT_TRUE(processRuns(firstPid)) << "re-entering the page ends no profiler";
        }
        wizard->files->form()->groupBoxRunProfiler->setChecked(true);
        wizard->files->form()->lineEditProfileName->setText(profile);
        wizard->files->form()->lineEditJobName->setText(measurement);
        wizard->files->form()->lineEditMeasurementPath->setText(folder);
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        ASSERT_TRUE(wizard->files->accepted) << boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(QFileInfo(wizard->files->lastSavedFile).completeBaseName(), measurement);
        ++runs;
        // The program starts on its own time, so its line in the log is awaited and not expected
        // at once.
        ASSERT_TRUE(waitFor([&] { return profilerRuns(logged).size() == runs; }, 10000)) << profile.toStdString();
        const QStringList run = profilerRuns(logged).last().split(QLatin1Char('\t'));
        const QString name = QFileInfo(wizard->files->lastSavedFile).completeBaseName();
        // The copy is named after the profile, not the measurement. In the first round this is
        // Press profile.cie beside run.cie, in the second both names are second.cie.
        const QString copy = folder + QLatin1Char('/') + profile + QStringLiteral(".cie");
        ASSERT_EQ(run.size(), 3);
        EXPECT_EQ(run[1], QStringLiteral("1")) << "the path with a blank is one argument";
        EXPECT_EQ(run[2], copy);
        EXPECT_EQ(run[0].toLongLong(), wizard->files->profilerProcessId);
        // This check carries the second round, where copy and export are one file and the
        // comparison below compares it with itself: emptied or removed, it would fail here.
        EXPECT_GT(QFileInfo(copy).size(), 0);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {copy, folder + QLatin1Char('/') + name + QStringLiteral(".cie")}), 0);
        EXPECT_TRUE(log().contains(QStringLiteral("\"%1\" \"%2\"").arg(QStringLiteral(TESSORA_SOURCE_DIR "/simulator/profiler-standin"), copy)));
        // Keeps the first program's id, since the page's own field is overwritten by the next
        // start.
        if (!firstPid)
            firstPid = wizard->files->profilerProcessId;
    }
    // Creating the release file lets both held programs end; only then can their disappearance be
    // awaited.
    QFile released(release);
    ASSERT_TRUE(released.open(QIODevice::WriteOnly));
    released.close();
    EXPECT_TRUE(waitFor([&] { return !processRuns(firstPid) && !processRuns(wizard->files->profilerProcessId); }, 10000));
    // Taken out again because the environment belongs to the whole test process.
    qunsetenv("PROFILER_STANDIN_LOG");
    qunsetenv("PROFILER_STANDIN_HOLD");
}

// The page's own colour-QC client without a configured service: the list fails at once, saying so.
TEST_F(FileSettingsStepTest, WithoutAConfiguredServiceTheListFailsAtOnceAndNothingIsUploaded)
{
    // Set before the page is entered, as entering is when the page reads it.
    Settings::setValue(Settings::UseCloudConnection, true);
    wizard->files->enterStep();
    // Checking the box asks for the list, and the failure is already in boxes on the next line,
    // with no wait in between.
    wizard->files->form()->groupBoxEnableCloudConnection->setChecked(true);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.value(0), QStringLiteral("Unable to download tracklist: The colour-QC service is not configured."));
    EXPECT_EQ(wizard->files->form()->comboBoxDevice->count(), 0);
    // With the box checked the measurement is saved, nothing is uploaded, no choice is recorded.
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("run"));
    wizard->files->form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_EQ(wizard->files->form()->comboBoxTrackNames->count(), 0);
}

// A new job made from a template: the page saves the job itself, in the wizard's jobs folder.
class FileSettingsNewJobTest : public FileSettingsStepTest {
protected:
    // The base setup builds a wizard with a chosen job; this one turns it into a job not yet
    // stored, with a job list on the Template folder to receive it.
    void SetUp() override
    {
        FileSettingsStepTest::SetUp();
        jobs.setFolder(Utils::ChartKind, Utils::GetChartFolder() + QStringLiteral("/Template"), true);
        QDir().mkpath(jobs.folder);
        wizard->ownJobsManager = &jobs;
        wizard->hasOwnJobsManager = true;
        // Marks the job as new, which is what makes the page save the job as well as the
        // measurement.
        wizard->jobSelected = false;
        wizard->job->folder = jobs.folder;
    }
    void TearDown() override
    {
        // Lets go of the job list before the base class deletes the wizard.
        wizard->ownJobsManager = nullptr;
        wizard->hasOwnJobsManager = false;
        FileSettingsStepTest::TearDown();
    }
    // Types only a name and leaves the folder as the page proposes it, since these tests are about
    // the job file.
    bool leaveWithName(const QString& name)
    {
        wizard->files->enterStep();
        wizard->files->form()->lineEditJobName->setText(name);
        wizard->lastMoveBackward = false;
        wizard->files->leaveStep();
        return wizard->files->accepted;
    }
    QString jobFile(const QString& name) const { return jobs.folder + QLatin1Char('/') + name + QStringLiteral(".xml"); }

    GJobsManager jobs;
};

TEST_F(FileSettingsNewJobTest, EasyModeAsksForTheNameInTheSaveJobDialog)
{
    // In easy mode the name field does not decide: the dialog's answer does, as the missing file
    // for proposed shows.
    window->easy = true;
    QString shownFolder;
    int dialogs = 0;
    PromptService::setDialogAnswerer([&](QDialog& dialog) {
        ++dialogs;
        // Any other dialog is rejected, so only the save-job dialog can let the page go on. Both
        // returns are cast to int because a lambda needs one return type.
        auto* files = dynamic_cast<JobsFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        shownFolder = files->directory().absolutePath();
        files->selectFile(QStringLiteral("Press copy.xml"));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(leaveWithName(QStringLiteral("proposed"))) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs, 1);
    // Both sides are made absolute by QDir, so a difference in spelling of the same folder does
    // not count.
    EXPECT_EQ(shownFolder, QDir(Utils::GetChartFolder() + QStringLiteral("/Template")).absolutePath());
    // The job takes the chosen file's name without its .xml.
    EXPECT_EQ(wizard->job->name, QStringLiteral("Press copy"));
    EXPECT_TRUE(QFile::exists(jobFile(QStringLiteral("Press copy"))));
    EXPECT_FALSE(QFile::exists(jobFile(QStringLiteral("proposed"))));

    // Cancelled: the page stays and nothing more is saved.
    PromptService::setDialogAnswerer([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(leaveWithName(QStringLiteral("other")));
    EXPECT_FALSE(QFile::exists(jobFile(QStringLiteral("other"))));
}

TEST_F(FileSettingsNewJobTest, AnExistingJobIsOverwrittenOnlyAfterYes)
{
    ASSERT_TRUE(leaveWithName(QStringLiteral("Existing")));
    ASSERT_TRUE(QFile::exists(jobFile(QStringLiteral("Existing"))));
    EXPECT_TRUE(boxes.isEmpty()) << "a new name asks nothing";
    // The stored job is replaced by a text no job file would hold, so a later look at the content
    // tells whether it was written again.
    QFile marker(jobFile(QStringLiteral("Existing")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
    marker.write("kept");
    marker.close();

    answer = QMessageBox::No;
    // After No the page is not left and the file is untouched, so the user can type another name.
    EXPECT_FALSE(leaveWithName(QStringLiteral("Existing")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Job Existing already exists, do you want to overwrite?"));
    EXPECT_EQ(kinds[0], PromptService::Kind::Question);
    EXPECT_EQ(contents(jobFile(QStringLiteral("Existing"))), QByteArray("kept"));

    answer = QMessageBox::Yes;
    EXPECT_TRUE(leaveWithName(QStringLiteral("Existing")));
    // The second question came although the first was refused: the answer is not remembered.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_NE(contents(jobFile(QStringLiteral("Existing"))), QByteArray("kept"));
    EXPECT_NE(jobs.job(QStringLiteral("Existing")), nullptr) << "registered with the job list";
}

TEST_F(FileSettingsStepTest, BrowseSetsNameAndFolderAndCancelChangesNothing)
{
    QStringList captions, starts;
    // Captured by reference, so clearing it later turns the same answerer into a cancelled dialog.
    QString chosen = folder + QStringLiteral("/browsed/run.lab.txt");
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& r) {
        captions << r.caption;
        starts << r.folder;
        return chosen;
    });
    QDir().mkpath(folder + QStringLiteral("/browsed"));
    wizard->files->enterStep();
    // The dot is there to show the proposal made for the dialog: press.run would otherwise read as
    // a name with the extension run.
    wizard->files->form()->lineEditJobName->setText(QStringLiteral("press.run"));
    wizard->files->form()->btnBrowseMeasurement->click();
    EXPECT_EQ(captions.value(0), QStringLiteral("Select measurement file"));
    EXPECT_TRUE(starts.value(0).endsWith(QStringLiteral("/press_run"))) << "dots turned into underscores";
    // The chosen path is split in two: the file name with its whole extension goes to the name
    // field and the rest to the folder field. The folder also reaches the page's member and the
    // job's record at once, before the page is left.
    EXPECT_EQ(wizard->files->form()->lineEditJobName->text(), QStringLiteral("run.lab.txt"));
    EXPECT_EQ(wizard->files->form()->lineEditMeasurementPath->text(), folder + QStringLiteral("/browsed"));
    EXPECT_EQ(wizard->files->measurementFolder, folder + QStringLiteral("/browsed"));
    EXPECT_EQ(QString::fromLatin1(wizard->job->target->Last_Storage_Path), folder + QStringLiteral("/browsed"));

    chosen.clear();
    wizard->files->form()->btnBrowseMeasurement->click();
    // Shows that the dialog did open a second time, so the unchanged fields come from the cancel
    // and not from a click without effect.
    EXPECT_EQ(captions.size(), 2);
    EXPECT_EQ(wizard->files->form()->lineEditJobName->text(), QStringLiteral("run.lab.txt"));
    EXPECT_EQ(wizard->files->measurementFolder, folder + QStringLiteral("/browsed"));
}

TEST_F(FileSettingsStepTest, ATemplateMarksTheValuesItFixesAndFillsTheJob)
{
    QComboBox* layouts = wizard->files->form()->comboBoxFileFormat;
    const int onyx = layouts->findText(QStringLiteral("Onyx"), Qt::MatchContains);
    ASSERT_GE(onyx, 0);
    ChartTemplate fixed;
    // The keys are written in other cases than the record's field names and are still found. The x
    // for Save_Density is a fixed value that is no number: the box gets its mark but the job keeps
    // 0.
    fixed.values = {{QStringLiteral("file_format"), layouts->itemText(onyx)}, {QStringLiteral("SAVE_XYZ"), QStringLiteral("1")},
        {QStringLiteral("Save_Density"), QStringLiteral("x")}};
    wizard->jobTemplate = &fixed;
    wizard->files->loadFromTemplate();
    // The mark is appended behind a separator text, which lets a later load cut off exactly what
    // the template added and keep the widget's own style.
    EXPECT_TRUE(layouts->styleSheet().endsWith(QStringLiteral("\n<!---->\nQComboBox { border: 1px solid blue; }")));
    EXPECT_EQ(layouts->currentIndex(), onyx);
    EXPECT_EQ(layouts->itemData(onyx, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(wizard->job->target->Save_XYZ, 1);
    EXPECT_EQ(wizard->files->form()->checkBoxSaveXYZValues->styleSheet(), QStringLiteral("color: blue;"));
    EXPECT_EQ(wizard->job->target->Save_Density, 0) << "a value that is no number is not taken";
    EXPECT_EQ(wizard->files->form()->checkBoxSaveDensity->styleSheet(), QStringLiteral("color: blue;"));
    // A box the template does not mention is set to black, not left as it was.
    EXPECT_EQ(wizard->files->form()->checkBoxSaveLabValues->styleSheet(), QStringLiteral("color: black;"));

    // A template without a layout takes the marks away.
    ChartTemplate plain;
    wizard->jobTemplate = &plain;
    wizard->files->loadFromTemplate();
    EXPECT_FALSE(layouts->styleSheet().contains(QStringLiteral("<!---->")));
    EXPECT_EQ(layouts->itemData(onyx, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(wizard->files->form()->checkBoxSaveXYZValues->styleSheet(), QStringLiteral("color: black;"));
    // Both templates are locals of this test, so the wizard must not keep a pointer to one.
    wizard->jobTemplate = nullptr;
}

// The page with the main window's colour-QC client, which lives in a thread of its own.
class FileSettingsCloudTest : public FileSettingsStepTest {
protected:
    void SetUp() override
    {
        // Before the base setup, which creates the client only if this is already set.
        withCloudClient = true;
        FileSettingsStepTest::SetUp();
        Settings::setValue(Settings::UseCloudConnection, true);
        cloud->devices = {QStringLiteral("Press A"), QStringLiteral("Press B")};
        // Gloss stands twice with different workflows, so a name can mean two uploads. Matt is on
        // both devices with a workflow of its own on each, so the device matters as well as the
        // name.
        cloud->tracks[QStringLiteral("Press A")] = {{QStringLiteral("Gloss"), QStringLiteral("wf-gloss-1")},
            {QStringLiteral("Gloss"), QStringLiteral("wf-gloss-2")}, {QStringLiteral("Matt"), QStringLiteral("wf-matt")}};
        cloud->tracks[QStringLiteral("Press B")] = {{QStringLiteral("Matt"), QStringLiteral("wf-b-matt")},
            {QStringLiteral("Silk"), QStringLiteral("wf-b-silk")}};
        cloud->targets = {{QStringLiteral("Strip A"), QStringLiteral("wf-strip-a")}, {QStringLiteral("Strip B"), QStringLiteral("wf-strip-b")}};
        wizard->job->target->Cloud_Connection = 1; // entering the page asks for both lists
    }
    // Returns a copy made under the lock, as the client's thread may be adding to the list. Each
    // call sees the state of its own moment.
    QList<ScriptedColourQcClient::Upload> uploads()
    {
        QMutexLocker locker(&cloud->mutex);
        return cloud->uploads;
    }
    Ui_ChartStep_FileSettings* form() const { return wizard->files->form(); }
};

TEST_F(FileSettingsCloudTest, TheListsFillAndTheJobsTrackOrTargetIsChosen)
{
    CloudSettings print;
    print.device = QStringLiteral("Press B");
    // The stored name ends in a line break, yet the entry Silk has to be found.
    print.trackName = QStringLiteral("Silk\r\n");
    wizard->job->setCloudSettings(print);
    wizard->files->enterStep();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // The window is not shown, so isVisible would be false for every widget; isVisibleTo asks
    // whether it would appear once the page does.
    EXPECT_TRUE(form()->groupBoxEnableCloudConnection->isVisibleTo(wizard->files));
    EXPECT_EQ(form()->comboBoxDevice->count(), 2);
    EXPECT_EQ(form()->comboBoxDevice->currentText(), QStringLiteral("Press B"));
    EXPECT_EQ(form()->comboBoxTrackNames->currentText(), QStringLiteral("Silk"));
    EXPECT_EQ(form()->comboBoxTarget->count(), 2);
    EXPECT_EQ(form()->comboBoxInspector->currentText(), QStringLiteral("Print"));

    CloudSettings instrument;
    instrument.inspector = QStringLiteral("Instrument");
    instrument.printInspection = false;
    instrument.target = QStringLiteral("Strip B");
    wizard->job->setCloudSettings(instrument);
    // The box is unchecked so that entering again has to switch it on from the job; the counts at
    // the end show one request for each list per entry.
    form()->groupBoxEnableCloudConnection->setChecked(false);
    wizard->files->enterStep();
    EXPECT_EQ(form()->comboBoxInspector->currentText(), QStringLiteral("Instrument"));
    EXPECT_EQ(form()->comboBoxTarget->currentText(), QStringLiteral("Strip B"));
    // For the instrument, the choice of a target takes the place of the choice of a device.
    EXPECT_FALSE(form()->widgetCloudDevice->isVisibleTo(wizard->files));
    EXPECT_TRUE(form()->widgetCloudTarget->isVisibleTo(wizard->files));
    EXPECT_EQ(cloud->trackRequests, 2);
    EXPECT_EQ(cloud->targetRequests, 2);
}

TEST_F(FileSettingsCloudTest, ASilentServiceTimesOutOnceAndIsAbortedOnce)
{
    cloud->silent = true;
    // Shortens the waiting time so that the test does not sit through the page's usual one.
    wizard->files->listWaitMs = 150;
    QElapsedTimer timer;
    timer.start();
    wizard->files->enterStep();
    // The page waits inside enterStep, so the time has passed and the box has been shown when the
    // call returns.
    EXPECT_GE(timer.elapsed(), 150);
    ASSERT_EQ(boxes, QStringList{QStringLiteral("Timeout on retrieving track list. Files can not be uploaded.")});
    EXPECT_EQ(kinds.value(0), PromptService::Kind::Warning);
    // The abort is carried out in the client's thread and can come after the page has gone on, so
    // it is awaited.
    ASSERT_TRUE(waitFor([&] { return cloud->aborts.load() > 0; }, 20000));
    // The abort was sent once; the instrument list was never asked for and the lists are unchanged.
    QMetaObject::invokeMethod(cloud, [] {}, Qt::BlockingQueuedConnection);
    EXPECT_EQ(cloud->aborts, 1);
    EXPECT_EQ(cloud->targetRequests, 0);
    EXPECT_EQ(form()->comboBoxDevice->count(), 0);
    // The page stays usable: the measurement is saved without an upload.
    form()->lineEditJobName->setText(QStringLiteral("run"));
    form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    EXPECT_TRUE(wizard->files->accepted);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/run.CIE.txt")));
}

TEST_F(FileSettingsCloudTest, TwoTracksOfOneNameGetTwoUploadsAndTheSettingsOfTheLast)
{
    // Attached before the page is entered, so no answer can be missed.
    QSignalSpy answered(cloud, &SoapManager::fileUploaded);
    wizard->files->enterStep();
    // The device goes first, as the track names offered depend on it; only then can Gloss be
    // chosen.
    form()->comboBoxDevice->setCurrentText(QStringLiteral("Press A"));
    form()->comboBoxTrackNames->setCurrentText(QStringLiteral("Gloss"));
    form()->lineEditJobName->setText(QStringLiteral("run"));
    form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    ASSERT_TRUE(wizard->files->accepted) << boxes.join(QLatin1Char('|')).toStdString();
    // The uploads are handed to the client's thread and may finish after leaveStep has returned.
    ASSERT_TRUE(waitFor([&] { return uploads().size() == 2; }, 20000));
    const QString file = folder + QStringLiteral("/run.CIE.txt");
    ASSERT_TRUE(QFile::exists(file));
    for (int i = 0; i < 2; ++i) {
        // The two workflows are used in the order of the device's list, wf-gloss-1 and then
        // wf-gloss-2, with the same file and name.
        EXPECT_EQ(uploads()[i].workflow, QStringLiteral("wf-gloss-%1").arg(i + 1));
        EXPECT_EQ(uploads()[i].file, file);
        EXPECT_EQ(uploads()[i].name, QStringLiteral("run"));
        EXPECT_TRUE(uploads()[i].print);
    }
    ASSERT_TRUE(wizard->job->hasCloudSettings());
    EXPECT_EQ(wizard->job->cloudSettings().device, QStringLiteral("Press A"));
    EXPECT_EQ(wizard->job->cloudSettings().trackName, QStringLiteral("Gloss"));
    EXPECT_TRUE(wizard->job->cloudSettings().printInspection);
    EXPECT_TRUE(waitFor([&] { return answered.count() == 2; }, 20000));
}

TEST_F(FileSettingsCloudTest, PrintWithoutTracksSendsTheChosenTargetToTheInstrumentWorkflow)
{
    // Removed before the page is entered, so the client's answer lists the device with no tracks.
    cloud->tracks.remove(QStringLiteral("Press A"));
    wizard->files->enterStep();
    // The job has no stored choice here, so the first device of the list is the current one.
    ASSERT_EQ(form()->comboBoxDevice->currentText(), QStringLiteral("Press A"));
    ASSERT_EQ(form()->comboBoxTrackNames->count(), 0);
    form()->comboBoxTarget->setCurrentText(QStringLiteral("Strip A"));
    form()->lineEditJobName->setText(QStringLiteral("run"));
    form()->lineEditMeasurementPath->setText(folder);
    wizard->lastMoveBackward = false;
    wizard->files->leaveStep();
    ASSERT_TRUE(waitFor([&] { return uploads().size() == 1; }, 20000));
    // The chosen target replaces the missing track: its workflow is used, through the slot for
    // instruments.
    EXPECT_EQ(uploads()[0].workflow, QStringLiteral("wf-strip-a"));
    EXPECT_FALSE(uploads()[0].print);
    // The job records what was really done, so the next visit opens with Instrument although the
    // page stood on Print.
    EXPECT_EQ(wizard->job->cloudSettings().inspector, QStringLiteral("Instrument"));
}

#include "FileSettingsStepTest.moc"
