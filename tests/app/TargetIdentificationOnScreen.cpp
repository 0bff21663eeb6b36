// One-click identification of the sheet on the table, under an X server against the simulator's
// pvq unit: the camera's picture carries a QR code made by qrencode, the job it names opens in its
// workflow and the wizard runs it; every failure ends in one box, a table move and the buttons
// back; a command-line run offers Retry or ends with 1.
// Usage (HOME an empty folder): TargetIdentificationOnScreen <screenshot folder>
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/TasklistWidget.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/JobSelectionThread.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/FileBytes.h"
#include "support/SimulatorFixture.h"
#include "wizard/GBaseWizard.h"

#include "kandrel/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <cstdio>
#include <deque>
#include <regex>

using tessora::test::SimulatorProcess;
using tessora::test::fileBytes;

namespace {

QString shots;

struct Shown {
    PromptService::Kind kind;
    QString title;
    QString text;
    QString detail;
    QMessageBox::StandardButtons buttons;
};

// The table moves of a transcript as (x, y).
std::vector<std::pair<int, int>> moves(const std::vector<std::string>& commands)
{
    std::vector<std::pair<int, int>> found;
    static const std::regex move("^GL=PA(-?\\d+),(-?\\d+)");
    for (const std::string& command : commands) {
        std::smatch m;
        if (std::regex_search(command, m, move))
            found.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
    }
    return found;
}

int countStarting(const std::vector<std::string>& commands, const std::string& start)
{
    return int(std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; }));
}

QStringList taskTexts()
{
    QStringList texts;
    if (!activeLoadWindow)
        return texts;
    const QAbstractItemModel* model = activeLoadWindow->ui.tasklist->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
    return texts;
}

class Identification : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "box: %s | %s | %s\n", qPrintable(m.title), qPrintable(m.text), qPrintable(m.detail));
            shown.push_back({m.kind, m.title, m.text, m.detail, m.buttons});
            if (onBox)
                onBox(m);
            if (answers.empty())
                return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
    }

    // A picture of a sheet whose QR code says `text` (none: a chart without code), served by the camera.
    QString picture(const QString& name, const QString& text = QString(), int band = 1)
    {
        const QString out = home.path() + QLatin1Char('/') + name + QStringLiteral(".jpg");
        QStringList arguments{QStringLiteral(TESSORA_SOURCE_DIR "/tests/support/camera_images.py")};
        if (text.isEmpty())
            arguments << QStringLiteral("chart") << out;
        else
            arguments << QStringLiteral("qr") << out << text << QString::number(band);
        QProcess tool;
        tool.start(QStringLiteral("/usr/bin/python3"), arguments);
        const bool made = tool.waitForFinished(120000) && tool.exitCode() == 0;
        EXPECT_TRUE(made) << tool.readAllStandardError().toStdString();
        return out;
    }
    void serve(SimulatorProcess& sim, const QString& path)
    {
        ASSERT_EQ(sim.Control("camera_image " + path.toStdString()), "ok");
    }

    // With `positions` the job keeps hand-set corners ("Pos1"), and a one-click run measures at once.
    static void saveJob(int kind, const QString& name, int pages, const QString& positions = QString())
    {
        const QString folder = Utils::GetTemplateFolder(kind);
        QDir().mkpath(folder);
        Job job(folder);
        job.kind = kind;
        job.name = name;
        job.createDefaultTarget();
        ZudiruvTarget& t = *job.target;
        t.Zudiruv_xy_version = 4;
        t.Patches_X = 10;
        t.Patches_Y = 5;
        t.Number_of_Pages = pages;
        t.Number_of_Patches = 50 * pages;
        t.Target_Size_X = 100;
        t.Target_Size_Y = 50;
        t.Patch_Size_X_mm = 10;
        t.Patch_Size_Y_mm = 10;
        if (!positions.isEmpty()) {
            t.Pos_Number = 1;
            job.setValue(QStringLiteral("Pos1"), positions);
        }
        ASSERT_TRUE(job.save(folder + QLatin1Char('/') + name + QStringLiteral(".xml")));
    }

    Tessora& open(SimulatorProcess& sim, bool identificationRun = false)
    {
        CommandLine commandLine;
        commandLine.ipAddress = QStringLiteral("127.0.0.1");
        commandLine.ipPort = QString::number(sim.tcpPort);
        commandLine.targetIdentification = identificationRun;
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        window->resize(1366, 740);
        if (!identificationRun) {
            window->dataInitialized();
            window->show();
        }
        return *window;
    }
    bool connect()
    {
        startInstrumentConnection(false);
        // The window has taken the connection once its status poll runs.
        return waitFor([this] { return window->statusTimer().isActive(); }, 60000);
    }
    // The identification has ended in one of the window's ends: thread over, load window gone, buttons back.
    bool ended(Tessora& w, int timeoutMs = 120000)
    {
        return waitFor([&] { return !w.jobSelectionThread()->isRunning() && !activeLoadWindow && w.ui.buttonOneClick->isEnabled(); },
                       timeoutMs);
    }
    // Runs the command-line program's event loop: the start-up end and the connection, as main()
    // starts them; the loop's exit code, -4 when the run does not end within the bound.
    int runCommandLine(Tessora& w, int boundMs)
    {
        QTimer::singleShot(0, &w, [&w] {
            w.dataInitialized();
            startInstrumentConnection(false);
        });
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-4); });
        bound.start(boundMs);
        return ProgramEnd::runMainLoop();
    }
    GBaseWizard* wizard(Tessora& w, const QString& key) { return qobject_cast<GBaseWizard*>(w.page(key)); }

    void shoot(QWidget* widget, const QString& name)
    {
        waitFor([] { return false; }, 200);
        EXPECT_TRUE(widget->grab().save(shots + QLatin1Char('/') + name));
    }

    std::unique_ptr<Tessora> window;
    std::vector<Shown> shown;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(const PromptService::Message&)> onBox;
};

} // namespace

// The sheet names Job1 page 2; Job1 (three pages) is a chart job and a spot job: the chart workflow
// opens with Job1, the code's parameters are the wizard's, the camera data are kept with the job
// and the wizard moves on by itself.
TEST_F(Identification, OneClickOpensTheChartJobOfTheSheetAndTheWizardRunsIt)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    const QString served = picture(QStringLiteral("sheet"), QStringLiteral("JN=Job1%PN=2"));
    serve(sim, served);
    saveJob(Utils::ChartKind, QStringLiteral("Job1"), 3);
    saveJob(Utils::SpotKind, QStringLiteral("Job1"), 1);
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());
    ASSERT_FALSE(w.ui.buttonOneClick->isHidden()) << "shown for a pvq unit";

    QStringList tasksAtHandOver;
    GBaseWizard* chart = wizard(w, Constants::ChartWizardKey);
    ASSERT_NE(chart, nullptr);
    w.ui.buttonOneClick->click();
    EXPECT_FALSE(w.ui.buttonOneClick->isEnabled());
    EXPECT_FALSE(w.ui.buttonSpotMeasurement->isEnabled());
    EXPECT_TRUE(activeLoadWindow && activeLoadWindow->isModal());
    ASSERT_TRUE(waitFor([&] { return chart->currentIndex != 0 || chart->targetIndex > 0; }, 120000))
        << "the wizard advances";
    tasksAtHandOver = taskTexts();
    if (activeLoadWindow)
        shoot(activeLoadWindow, QStringLiteral("identified-load-window.png"));
    shoot(&w, QStringLiteral("identified-main-window.png"));

    EXPECT_EQ(w.activeWizard(), chart) << "the chart folder comes first";
    EXPECT_TRUE(tasksAtHandOver.contains(QStringLiteral("Job in QR-code detected: Job1"))) << tasksAtHandOver.join('|').toStdString();
    EXPECT_TRUE(chart->oneClickRun);
    ASSERT_NE(chart->selectedJob, nullptr);
    EXPECT_EQ(chart->selectedJob->name, QStringLiteral("Job1"));
    ASSERT_TRUE(chart->stepValues.contains(Constants::QrCodeParametersKey));
    const auto parameters = chart->stepValues.value(Constants::QrCodeParametersKey).value<QrCodeParameters>();
    EXPECT_EQ(parameters.value(QStringLiteral("JN=")).toString(), QStringLiteral("Job1"));
    EXPECT_EQ(parameters.value(QStringLiteral("PN=")).toInt(), 2);
    ASSERT_NE(chart->job, nullptr);
    ASSERT_NE(chart->job->target, nullptr);
    EXPECT_EQ(Utils::ReadRecordText(chart->job->target->QR_Code_Text), QStringLiteral("JN=Job1%PN=2"));
    EXPECT_EQ(Utils::ReadRecordText(chart->job->target->Image_QR_Text), QStringLiteral("JN=Job1%PN=2"));
    const QString kept = Utils::GetDataFolder() + QStringLiteral("/Chart/RecognizedTargets/Job1");
    EXPECT_EQ(Utils::ReadRecordText(w.identificationTarget().ImageSection.inputFolder), kept + QStringLiteral("/Input"));
    EXPECT_EQ(fileBytes(kept + QStringLiteral("/Input/image.jpg")), fileBytes(served)) << "the served picture, kept";
    for (const Shown& box : shown)
        ADD_FAILURE() << "no box expected: " << box.text.toStdString();

    // The run is the wizard's now: the load window's cancel reaches the wizard.
    ASSERT_NE(activeLoadWindow, nullptr);
    activeLoadWindow->ui.buttonCancel->click();
    EXPECT_TRUE(taskTexts().contains(QStringLiteral("Canceling. Please wait."))) << taskTexts().join('|').toStdString();
    EXPECT_FALSE(taskTexts().contains(QStringLiteral("Canceling ... Please wait."))) << "no longer the identification's";
}

// One-Click, the job runs and measures the sheet's page; Home leaves the job; One-Click again: each
// time the sheet is identified and its job runs, whatever the run left the instrument in.
TEST_F(Identification, OneClickAfterLeavingAJobIdentifiesTheSheetAgain)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    serve(sim, picture(QStringLiteral("sheet"), QStringLiteral("JN=Job1%PN=2")));
    saveJob(Utils::ChartKind, QStringLiteral("Job1"), 3, QStringLiteral("754,73,100,73,100,250"));
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());
    GBaseWizard* chart = wizard(w, Constants::ChartWizardKey);
    ASSERT_NE(chart, nullptr);
    const auto title = [&] { return chart->stepAt(chart->currentIndex) ? chart->stepAt(chart->currentIndex)->title : QString(); };
    // Questions on the way (the backup of the page left measured) are declined; a failure ends in a critical box.
    const auto failures = [&] {
        return std::any_of(shown.begin(), shown.end(), [](const Shown& box) { return box.kind == PromptService::Kind::Critical; });
    };

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(sim.Control("clear"), "ok");
        shown.clear();
        w.ui.buttonOneClick->click();
        // The run measures page 2 and waits for the next sheet on the measuring page.
        const bool measured = waitFor([&] {
            if (failures())
                return true;
            return chart->stepValues.value(Constants::MeasuredPagesKey).toList().contains(QVariant(2)) && !chart->stepBusy
                && chart->targetIndex == -1 && !activeLoadWindow;
        }, 240000);
        for (const Shown& box : shown)
            if (box.kind == PromptService::Kind::Critical)
                ADD_FAILURE() << "no failure expected: " << box.title.toStdString() << ": " << box.text.toStdString();
        ASSERT_TRUE(measured && !failures()) << "on " << title().toStdString();
        ASSERT_NE(chart->selectedJob, nullptr);
        EXPECT_EQ(chart->selectedJob->name, QStringLiteral("Job1"));

        answers = {QMessageBox::Yes, QMessageBox::No};
        w.ui.buttonHome->click();
        ASSERT_TRUE(waitFor([&] { return chart->currentIndex == 0 && chart->targetIndex == -1 && w.ui.buttonOneClick->isEnabled(); }, 60000))
            << "on " << title().toStdString();
        answers.clear();
    }
}

// Each failure ends the same way: one box with its text, the load window gone, a move to 0,0 and
// the buttons back. The transcript shows where the table went before the picture.
TEST_F(Identification, EveryFailureEndsInOneBoxAMoveAndEnabledButtons)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    saveJob(Utils::ChartKind, QStringLiteral("Job1"), 3);
    saveJob(Utils::SpotKind, QStringLiteral("Spot1"), 1); // no command list: cannot run by itself
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());
    QSignalSpy failed(w.jobSelectionThread(), &JobSelectionThread::jobnameDetectionFailed);

    struct Case {
        const char* name;
        const char* code; // nullptr: a sheet without code; "-": no picture at all
        const char* title;
        const char* text; // the start of the box's text
        const char* detail;
        int band = 1;           // where the code lies: 1 the lowest third, 5 the highest
        const char* cp = "2 0 1"; // the camera's "CP=": status, value, code
    };
    const Case cases[] = {
        {"unknown", "JN=X", "Job selection", "Job 'X' not found. Please create a job with this name.", ""},
        {"page0", "JN=Job1%PN=0", "Invalid page number", "The page number detected in the QR-code is invalid.\nJob 'Job1' has no page number 0.", ""},
        {"page4", "JN=Job1%PN=4", "Invalid page number", "The page number detected in the QR-code is invalid.\nJob 'Job1' has no page number 4.", ""},
        {"nocode", nullptr, "Tessora", "No QR-code found.", ""},
        {"nojobname", "PN=2", "Tessora", "Jobname not found in QR-code.", ""},
        {"noimage", "-", "Tessora", "Image could not be acquired. Please make sure the sensing unit is attached and ready.", ""},
        // Without a page number no page is checked: the job's own check speaks.
        {"invalidjob", "JN=Spot1", "Job settings not complete", "The detected job 'Spot1' can not be measured automatically.", ""},
        {"updir", "JN=../../x", "Job selection", "Job '../../x' not found.", ""},
        {"subfolder", "JN=a/b", "Job selection", "Job 'a/b' not found.", ""},
        // The lowest third holds no code, the whole picture does: that code counts.
        {"wholepicture", "JN=Y", "Job selection", "Job 'Y' not found.", "", 5},
        // An uncalibrated picture without a code says why it may be unreadable.
        {"markers", nullptr, "Tessora", "No QR-code found.",
         "Calibration points not detected. Please make sure the calibration points are not covered.", 1, "0 0 1"},
        {"uncalibrated", nullptr, "Tessora", "No QR-code found.",
         "Calibration points not set.\tSensing unit calibration required.", 1, "2 0 0"},
    };
    const int maxX = Zudiruv_Get_s_nXYTableMaxX();
    const int maxY = Zudiruv_Get_s_nXYTableMaxY();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.code ? c.code : "") == "-")
            ASSERT_EQ(sim.Control("camera_image none"), "ok");
        else
            serve(sim, picture(QString::fromLatin1(c.name), QString::fromLatin1(c.code ? c.code : ""), c.band));
        ASSERT_EQ(sim.Control(std::string("camera_cp ") + c.cp), "ok");
        ASSERT_EQ(sim.Control("clear"), "ok");
        shown.clear();
        if (QByteArray(c.name) == "page4")
            onBox = [&](const PromptService::Message& m) {
                QMessageBox box(QMessageBox::Critical, m.title, m.text, m.buttons);
                box.show();
                shoot(&box, QStringLiteral("invalid-page-number.png"));
            };
        w.ui.buttonOneClick->click();
        ASSERT_TRUE(ended(w));
        onBox = {};
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, PromptService::Kind::Critical);
        EXPECT_EQ(shown[0].title, QString::fromLatin1(c.title));
        EXPECT_TRUE(shown[0].text.startsWith(QString::fromLatin1(c.text))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].detail, QString::fromLatin1(c.detail));
        EXPECT_TRUE(w.ui.buttonOneClick->isEnabled());
        EXPECT_TRUE(w.ui.buttonTools->isEnabled());
        const auto moved = moves(sim.Commands());
        ASSERT_GE(moved.size(), 2u);
        EXPECT_EQ(moved.front(), std::make_pair(maxX + 50, maxY + 50)) << "out of the camera's view";
        EXPECT_EQ(moved.back(), std::make_pair(0, 0)) << "back after the failure";
        EXPECT_EQ(countStarting(sim.Commands(), "GI="), 1);
    }
    EXPECT_GE(failed.count(), 3);

    ASSERT_EQ(sim.Control("camera_cp 2 0 1"), "ok");

    // A table of model 1 parks beside its home, in three moves.
    Zudiruv_Set_s_nModelID(1);
    const int homeX = Zudiruv_Get_s_nXYTableHomeX();
    ASSERT_EQ(sim.Control("camera_image none"), "ok");
    ASSERT_EQ(sim.Control("clear"), "ok");
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(ended(w));
    const auto moved = moves(sim.Commands());
    const std::vector<std::pair<int, int>> expected{
        {homeX + 50, maxY}, {homeX - 50, maxY + 50}, {homeX + 50, maxY}, {0, 0}};
    EXPECT_EQ(moved, expected);
}

// A name read from paper names a job, never a path: a folder outside "RecognizedTargets" survives;
// a second identification of a job replaces that job's folder.
TEST_F(Identification, TheJobsFolderIsReplacedOnlyInsideTheRecognizedTargets)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    saveJob(Utils::ChartKind, QStringLiteral("Job1"), 3);
    const QString canary = Utils::GetDataFolder() + QStringLiteral("/Chart/x");
    ASSERT_TRUE(QDir().mkpath(canary));
    ASSERT_TRUE(QFile(canary + QStringLiteral("/keep.txt")).open(QIODevice::WriteOnly));
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());

    serve(sim, picture(QStringLiteral("updir"), QStringLiteral("JN=../x")));
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(ended(w));
    EXPECT_TRUE(QFileInfo::exists(canary + QStringLiteral("/keep.txt")));

    // Page 4 of a three-page job fails after the camera data were kept: twice.
    const QString kept = Utils::GetDataFolder() + QStringLiteral("/Chart/RecognizedTargets/Job1");
    serve(sim, picture(QStringLiteral("first"), QStringLiteral("JN=Job1%PN=4")));
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(ended(w));
    ASSERT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Input/image.jpg")));
    ASSERT_TRUE(QFile(kept + QStringLiteral("/earlier.txt")).open(QIODevice::WriteOnly));
    const QString second = picture(QStringLiteral("second"), QStringLiteral("JN=Job1%PN=4"));
    serve(sim, second);
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(ended(w));
    EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/earlier.txt"))) << "the folder was replaced";
    EXPECT_EQ(fileBytes(kept + QStringLiteral("/Input/image.jpg")), fileBytes(second));
    EXPECT_FALSE(QFileInfo::exists(Utils::GetDataFolder() + QStringLiteral("/TargetIdentification")))
        << "the working folder became the job's";

    // The job's folder is a link to a folder elsewhere: it is not replaced, and what it shows survives.
    ASSERT_TRUE(QDir(kept).removeRecursively());
    ASSERT_TRUE(QFile::link(canary, kept));
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(ended(w));
    EXPECT_TRUE(QFileInfo::exists(canary + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo(kept).isSymLink());
}

// A sensing unit reported "NC" ends at once: its box, no load window, no picture taken.
TEST_F(Identification, ASensingUnitNotConnectedEndsBeforeAnyLoadWindow)
{
    SimulatorProcess sim("qmx-pvq-nosensing");
    ASSERT_TRUE(sim.Started());
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());
    bool loadWindowAtBox = true;
    onBox = [&](const PromptService::Message&) { loadWindowAtBox = activeLoadWindow != nullptr; };
    w.ui.buttonOneClick->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Sensing unit not attached"));
    EXPECT_EQ(shown[0].text, QStringLiteral("The sensing unit is not attached or not ready.\nPlease attach the sensing unit to use this feature."));
    EXPECT_FALSE(loadWindowAtBox);
    EXPECT_FALSE(w.jobSelectionThread()->isRunning());
    EXPECT_TRUE(w.ui.buttonOneClick->isEnabled());
    EXPECT_EQ(countStarting(sim.Commands(), "GI="), 0);
}

// Cancel from the load window: before the picture nothing is shown; during a slow picture the run
// still ends within 5 s.
TEST_F(Identification, CancelEndsTheIdentificationWithoutABox)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    serve(sim, picture(QStringLiteral("sheet"), QStringLiteral("JN=Job1")));
    Tessora& w = open(sim);
    ASSERT_TRUE(connect());
    QSignalSpy canceled(w.jobSelectionThread(), &JobSelectionThread::jobnameDetectionCanceled);

    w.ui.buttonOneClick->click();
    ASSERT_NE(activeLoadWindow, nullptr);
    activeLoadWindow->ui.buttonCancel->click();
    ASSERT_TRUE(ended(w));
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(w.ui.buttonChartMeasurement->isEnabled());

    ASSERT_EQ(sim.Control("camera_delay 60000"), "ok");
    ASSERT_EQ(sim.Control("clear"), "ok");
    w.ui.buttonOneClick->click();
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        for (const auto& e : entries)
            if (e.size() > 2 && e[0] == "cmd" && e[2].rfind("GI=", 0) == 0)
                return true;
        return false;
    }));
    QElapsedTimer clock;
    clock.start();
    ASSERT_NE(activeLoadWindow, nullptr);
    activeLoadWindow->ui.buttonCancel->click();
    ASSERT_TRUE(ended(w, 5000)) << sim.TranscriptTail();
    EXPECT_LT(clock.elapsed(), 5000) << sim.TranscriptTail();
    EXPECT_EQ(canceled.count(), 2);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(moves(sim.Commands()).back() == std::make_pair(0, 0));
}

// "Tessora -targetidentification": after connecting it asks for the sheet; a failure offers Retry
// (which starts again) and Cancel (which ends the program with 1); a success runs the job.
TEST_F(Identification, ACommandLineRunOffersRetryOrEndsWithOne)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    serve(sim, picture(QStringLiteral("nocode")));
    saveJob(Utils::ChartKind, QStringLiteral("Job1"), 3);
    Tessora& w = open(sim, true);
    answers = {QMessageBox::Ok, QMessageBox::Retry, QMessageBox::Ok, QMessageBox::Cancel};
    EXPECT_EQ(runCommandLine(w, 240000), 1);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Please insert target and click Ok."));
    EXPECT_EQ(shown[1].text, QStringLiteral("No QR-code found."));
    EXPECT_EQ(shown[1].buttons, QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_EQ(shown[2].text, QStringLiteral("Please insert target and click Ok.")) << "Retry starts again";
    EXPECT_EQ(shown[3].text, QStringLiteral("No QR-code found."));
    EXPECT_EQ(countStarting(sim.Commands(), "GI="), 2);

    // The sheet is right now: the job opens and its wizard runs by itself.
    window.reset();
    shown.clear();
    answers.clear();
    serve(sim, picture(QStringLiteral("sheet"), QStringLiteral("JN=Job1%PN=1")));
    Tessora& again = open(sim, true);
    GBaseWizard* chart = nullptr;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &again, [&] {
        chart = wizard(again, Constants::ChartWizardKey);
        if (chart && chart->oneClickRun && chart->currentIndex != 0)
            QCoreApplication::exit(0);
    });
    check.start(20);
    EXPECT_EQ(runCommandLine(again, 240000), 0);
    check.stop();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->selectedJob ? chart->selectedJob->name : QString(), QStringLiteral("Job1"));
    chart->cancelEnhancedEasyModeExecution();
}

// A command-line identification on a unit without camera ends with 1 and says why.
TEST_F(Identification, ACommandLineRunOnAT50EndsWithOne)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(sim.Started());
    Tessora& w = open(sim, true);
    EXPECT_EQ(runCommandLine(w, 120000), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("The connected instrument does not support target identification."));
    EXPECT_EQ(countStarting(sim.Commands(), "GI="), 0);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        shots = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}
