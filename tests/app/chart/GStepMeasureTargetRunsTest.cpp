// The measure-target page while it measures on the instrument simulator: the unit's head, table
// reset and status light, a cancel on a T40 with its key held, a measurement killed mid-page and
// offered again, the one-click run's busy window, the continuous modes and the handheld row keys.
#include "MeasureTargetFixture.h"

#include "analyzer/DualColorTable.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/Settings.h"
#include "foundation/ShutdownSignals.h"
#include "support/ChartTruth.h"
#include "support/SessionEndChild.h"
#include "support/SimulatorFixture.h"

#include <kandrel/errors.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using tessora::test::ConnectSimulatedTable;
using tessora::test::SimulatorProcess;

namespace {

// A main window that shows the device library's warnings in a box, as the program's does.
class WarningBoxWindow : public TestMainWindow {
    Q_OBJECT
public slots:
    void displayZudiruvWarningBox(const char* text, char**)
    {
        PromptService::warning(this, QStringLiteral("Kandrel"), QString::fromLocal8Bit(text ? text : ""));
    }
};

long countOf(const std::vector<std::string>& commands, const std::string& prefix)
{
    return std::count_if(commands.begin(), commands.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// The row after the last measured row of page 1 of a stored native measurement (the measured patch
// of the highest column, and of it the highest row), read with python3's struct from the file.
int rowAfterTheLastMeasured(const QString& path, int columns, int rows)
{
    const QString script = "import struct,sys\n"
                           "b=open(sys.argv[1],'rb').read()\n"
                           "c,r=int(sys.argv[2]),int(sys.argv[3])\n"
                           "t=lambda k: struct.unpack_from('<I',b,2000+20688+k*15120+5776)[0]\n"
                           "m=[(x,y) for y in range(r) for x in range(c) if t(y*c+x)!=0]\n"
                           "print(max(m)[1]+1 if m else 0)\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path, QString::number(columns), QString::number(rows)});
    if (!python.waitForFinished(30000))
        return -1;
    bool ok = false;
    const int n = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? n : -1;
}

TEST_F(GStepMeasureTargetTest, HeadTableResetAndStatusLightOfTheSimulatedUnit)
{
    SimulatorProcess sim("t40");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    struct Case {
        const char* command;
        int sent; // the library's result: the unit answered
        const char* state;
    };
    ASSERT_EQ(Zudiruv_moveabsxy(1200, 2400), 1);
    const Case cases[] = {
        {"D\r", 1, "head=down light=-1 x=1200 y=2400"},
        {"U\r", 1, "head=up light=-1 x=1200 y=2400"},
        {"RESET\r", 1, "head=up light=-1 x=1200 y=500"},
        {"LS=1\r", 1, "head=up light=1 x=1200 y=500"},
        {"LS=3\r", 1, "head=up light=3 x=1200 y=500"},
        {"LS=on\r", 1, "head=up light=3 x=1200 y=500"}, // answered "ERROR"; the program does not look
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zudiruv_SendCommand(c.command), c.sent) << c.command;
        EXPECT_EQ(sim.Control("mechanics"), c.state) << c.command;
    }
    // After the reset the sheet can be moved out by the 500 units the program takes for granted.
    EXPECT_EQ(Zudiruv_get_ypos(), 500);
    EXPECT_EQ(Zudiruv_moverelxy(0, -500), 1);
    EXPECT_EQ(sim.Control("mechanics"), "head=up light=3 x=1200 y=0");
    Zudiruv_CloseTcpConnection();
}

TEST_F(GStepMeasureTargetTest, CancelOnAT40WithItsKeyHeldMovesTheSheetBackAndClearsTheColumn)
{
    SimulatorProcess sim("t40");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    window->instrument.modelName = "Zudiruv T40";
    makeJob(1);
    page()->resize(1113, 789);
    page()->show();
    ASSERT_EQ(sim.Control("clear"), "ok");
    // Mid-page: two column scans go through; the third hangs until the STOP. Armed before the run,
    // so that the hang is that scan's however late the test sees it come.
    ASSERT_EQ(sim.Control("hold ML= 30000 2"), "ok");
    page()->enterStep(); // a single page starts by itself
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Starting measurement...");
    ASSERT_TRUE(waitFor([&] { return countOf(sim.Commands(), "ML=") >= 3; }, 60000));
    ASSERT_EQ(sim.Control("key 1"), "ok");
    page()->ui.pushButtonCancel->click();
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Canceling ... Please wait.");
    ASSERT_TRUE(waitForLabel("Measurement canceled.", 60000)) << page()->ui.labelProgressInfo->text().toStdString();

    const std::vector<std::string> sent = sim.Commands();
    EXPECT_EQ(countOf(sent, "STOP"), 1);
    const auto stop = std::find_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("STOP", 0) == 0; });
    const std::vector<std::string> after(stop, sent.end());
    // The key is read once, then once per round while it stays down: eleven rounds at most. The
    // first round moves the sheet back from where it stood; the later ones find it at the top, reset
    // the table and move it back by 500 wherever the library's known position allows.
    EXPECT_GE(countOf(after, "GK"), 12);
    EXPECT_EQ(countOf(after, "GL=PR0,0"), 11);
    EXPECT_EQ(countOf(after, "RESET"), 10);
    EXPECT_GE(countOf(after, "GL=PR0,-500"), 1);
    EXPECT_EQ(countOf(after, "GL=PR0,-"), countOf(after, "GL=PR0,-500") + 1);
    EXPECT_EQ(sim.Control("mechanics").substr(sim.Control("mechanics").rfind(' ') + 1), "y=0");
    EXPECT_FALSE(page()->targetPositioned);

    // A T40's lines are columns: the start line's column is unmeasured in every row, and no column
    // is left half measured (line l fills column l).
    const ZudiruvTarget& t = *page()->chart->record();
    int measuredColumns = 0;
    for (int column = 0; column < t.Patches_X; ++column) {
        int measured = 0;
        for (int row = 0; row < t.Patches_Y; ++row)
            measured += t.Row_Table[row][column].Measured != 0 ? 1 : 0;
        EXPECT_TRUE(measured == 0 || measured == t.Patches_Y) << "column " << column << ": " << measured;
        measuredColumns += measured == t.Patches_Y ? 1 : 0;
        if (column == t.Current_Row) {
            EXPECT_EQ(measured, 0);
        }
    }
    EXPECT_GE(measuredColumns, 1);
    EXPECT_LT(measuredColumns, t.Patches_X) << "cancelled mid-page";
    EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
    EXPECT_FALSE(page()->ui.pushButtonCancel->isEnabled());
    shoot("measure-target-cancelled.png");
    Zudiruv_CloseTcpConnection();
}

// A T40 chart measured fast, cancelled mid-page and started again: the page goes on after the cut
// column, and every patch, measured before the cancel or after it, lies under its own name.
TEST_F(GStepMeasureTargetTest, AT40ChartCancelledAndResumedKeepsEveryPatchUnderItsOwnName)
{
    SimulatorProcess sim("t40");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    window->instrument.modelName = "Zudiruv T40";
    makeJob(1);
    ASSERT_EQ(sim.Control(tessora::test::TableChartControl(10, 10)), "ok");
    page()->resize(1113, 789);
    page()->show();
    page()->enterStep(); // a single page starts by itself
    ASSERT_TRUE(waitFor([&] { return countOf(sim.Commands(), "ML=") >= 3; }, 60000));
    page()->ui.pushButtonCancel->click();
    ASSERT_TRUE(waitForLabel("Measurement canceled.", 60000)) << page()->ui.labelProgressInfo->text().toStdString();
    const ZudiruvTarget& t = *page()->chart->record();
    const auto measuredColumns = [&] {
        int n = 0;
        for (int column = 0; column < t.Patches_X; ++column)
            n += t.Row_Table[0][column].Measured != 0 && t.Row_Table[t.Patches_Y - 1][column].Measured != 0 ? 1 : 0;
        return n;
    };
    const int before = measuredColumns();
    ASSERT_GE(before, 2);
    ASSERT_LT(before, t.Patches_X) << "cancelled mid-page";

    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    ASSERT_TRUE(waitForLabel("Measurement successfully completed.", 120000))
        << page()->ui.labelProgressInfo->text().toStdString();
    std::vector<tessora::test::Lab> truth;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            truth.push_back(tessora::test::ChartPatchLab(sim, column, row));
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            const ZudiruvData& p = t.Row_Table[row][column];
            ASSERT_NE(p.Measured, 0) << "row " << row << " column " << column;
            const tessora::test::Lab lab = tessora::test::LabOf(p);
            const auto nearest = std::min_element(truth.begin(), truth.end(), [&](const auto& a, const auto& b) {
                return tessora::test::DeltaEab(lab, a) < tessora::test::DeltaEab(lab, b);
            });
            EXPECT_EQ(nearest - truth.begin(), row * 10 + column) << "row " << row << " column " << column;
            EXPECT_LT(tessora::test::DeltaEab(lab, truth[static_cast<std::size_t>(row * 10 + column)]), 1.0)
                << "row " << row << " column " << column;
        }
    Zudiruv_CloseTcpConnection();
}

// A cancel on page 2 of a T40 chart while a column scan is half stored: line l fills column l, so
// the cut third scan is column 2 of page 2. Exactly that column is measured again; page 1 and the
// two columns scanned before it keep their readings.
TEST_F(GStepMeasureTargetTest, CancelOnAT40ClearsTheCutColumnOfThePageBeingMeasuredOnly)
{
    SimulatorProcess sim("t40");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    window->instrument.modelName = "Zudiruv T40";
    makeJob(2);
    page()->resize(1113, 789);
    page()->show();
    page()->enterStep();
    page()->ui.pushButtonStart->click();
    ASSERT_TRUE(waitForLabel("Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue."))
        << page()->ui.labelProgressInfo->text().toStdString();

    // Page 2: two whole scans, then one whose last reading never comes, nor in its next attempts.
    for (const char* lost : {"lose 0", "lose 0", "lose 10", "lose 1", "lose 1", "lose 1", "lose 1"})
        ASSERT_EQ(sim.Control(lost), "ok");
    ASSERT_EQ(sim.Control("clear"), "ok");
    page()->targetPositioned = true;
    page()->ui.pushButtonStart->click();
    const ZudiruvTarget& t = *page()->chart->record();
    const auto at = [&](int page, int row, int column) -> const ZudiruvData& {
        return t.Row_Table[(page - 1) * t.Patches_Y + row][column];
    };
    const auto storedOfTheCutColumn = [&] {
        int n = 0;
        for (int row = 0; row < t.Patches_Y; ++row)
            n += at(2, row, 2).Measured != 0 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return !sim.Entries("lost").empty() && storedOfTheCutColumn() == 9; }, 90000));
    struct Kept {
        int page, row, column;
        double L, a, b;
    };
    std::vector<Kept> kept;
    for (int page = 1; page <= 2; ++page)
        for (int row = 0; row < t.Patches_Y; ++row)
            for (int column = 0; column < t.Patches_X; ++column) {
                const ZudiruvData& p = at(page, row, column);
                if (p.Measured != 0 && !(page == 2 && column == 2))
                    kept.push_back({page, row, column, p.Lab_L, p.Lab_a, p.Lab_b});
            }
    EXPECT_EQ(kept.size(), 120u) << "page 1 and the columns 0 and 1 of page 2";

    page()->ui.tabWidgetMain->setCurrentIndex(0); // the page shown is not the page measured
    page()->ui.pushButtonCancel->click();
    ASSERT_TRUE(waitForLabel("Measurement canceled.", 60000)) << page()->ui.labelProgressInfo->text().toStdString();
    EXPECT_EQ(countOf(sim.Commands(), "STOP"), 1);

    EXPECT_EQ(t.Current_Page, 2);
    EXPECT_EQ(t.Current_Row, 2) << "the third line was cut";
    const DualColorTable* shown = page()->chart->pageTable(1);
    ASSERT_NE(shown, nullptr);
    for (int row = 0; row < t.Patches_Y; ++row) {
        EXPECT_EQ(at(2, row, 2).Measured, 0) << "row " << row;
        // The chart has no reference: the cut column is shown unmeasured again (as its row 0, whose
        // reading never came), the one before it keeps its measured colours.
        EXPECT_EQ(shown->cell(2, row)->reference, shown->cell(2, 0)->reference) << "row " << row;
        EXPECT_NE(shown->cell(1, row)->reference, shown->cell(2, 0)->reference) << "row " << row;
    }
    for (const Kept& k : kept) {
        const ZudiruvData& p = at(k.page, k.row, k.column);
        EXPECT_NE(p.Measured, 0) << "page " << k.page << " row " << k.row << " column " << k.column;
        EXPECT_EQ(std::make_tuple(p.Lab_L, p.Lab_a, p.Lab_b), std::make_tuple(k.L, k.a, k.b))
            << "page " << k.page << " row " << k.row << " column " << k.column;
    }
    shoot("measure-target-t40-cut-page1.png");
    page()->ui.tabWidgetMain->setCurrentIndex(1);
    shoot("measure-target-t40-cut-page2.png");
    Zudiruv_CloseTcpConnection();
}

// The measuring process of the tests below: measures page 1 until it is killed, or until the
// session ends (SIGTERM), when its event loop ends with 0 and the page stops its worker.
TEST_F(GStepMeasureTargetTest, MeasuresUntilKilled)
{
    const int port = qEnvironmentVariableIntValue("TESSORA_MEASURE_CHILD_PORT");
    if (port == 0)
        GTEST_SKIP() << "started by KilledMidPageIsOfferedAgainOnTheNextEntry";
    const bool sessionEnd = qEnvironmentVariableIsSet("TESSORA_MEASURE_CHILD_SESSION_END");
    if (sessionEnd)
        quitOnTerminationSignals();
    if (qEnvironmentVariableIsSet("TESSORA_MEASURE_CHILD_WARNING_BOXES")) {
        wizard.reset();
        auto boxes = std::make_unique<WarningBoxWindow>();
        boxes->instrument = window->instrument;
        window = std::move(boxes);
        wizard = std::make_unique<MeasureWizard>(window.get());
    }
    ASSERT_TRUE(ConnectSimulatedTable(port));
    makeJob(1, "Killed job");
    // Colours under D50, 2 degrees: the simulator's truth is given so.
    wizard->job->target->Illuminant = 3;
    wizard->job->target->Observer = 0;
    page()->enterStep();
    ASSERT_EQ(page()->ui.labelProgressInfo->text(), "Starting measurement...");
    if (sessionEnd) {
        EXPECT_EQ(QCoreApplication::exec(), 0);
        return;
    }
    waitForLabel("never", 120000);
    FAIL() << "was not killed";
}

// A desktop session that ends sends SIGTERM mid-page: the process ends with 0, without a crash,
// and the lines measured so far stay in the backup, which the next entry offers.
TEST_F(GStepMeasureTargetTest, EndedSessionMidPageKeepsItsBackupAndEndsWithZero)
{
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(measureInChildAndEndIt(child, true));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(QFileInfo::exists(backup()));
    EXPECT_EQ(Settings::value(Settings::CurrentMeasureJob).toString(), "Killed job");
    const int rows = rowAfterTheLastMeasured(backup(), 10, 10);
    EXPECT_GT(rows, 0);

    ASSERT_NO_FATAL_FAILURE(resumeIsOffered(rows));
}

// The session ends while the instrument is slow to acknowledge a reading: the failed command's
// warning comes after the event loop has ended, while the page waits for its worker. It is only
// logged, and the process ends by itself.
TEST_F(GStepMeasureTargetTest, EndedSessionWhileAWarningIsDueEndsBySelf)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(sim.Started());
    makeJob(1, "Killed job");
    QProcess child;
    QProcessEnvironment boxes;
    boxes.insert("TESSORA_MEASURE_CHILD_WARNING_BOXES", "1");
    startMeasuringChild(child, sim.tcpPort, true, boxes);
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] { return backupHoldsAMeasuredLine() || child.state() == QProcess::NotRunning; }, 90000));
    ASSERT_EQ(child.state(), QProcess::Running);
    ASSERT_EQ(sim.Control("clear"), "ok");
    ASSERT_EQ(sim.Control("lateack S1 8000"), "ok");
    ASSERT_TRUE(sim.WaitForTranscript([](const std::vector<std::vector<std::string>>& events) {
        return std::any_of(events.begin(), events.end(), [](const std::vector<std::string>& e) {
            return e.size() > 2 && e[0] == "cmd" && e[2].rfind("S1", 0) == 0;
        });
    }, 60000));
    QElapsedTimer took;
    took.start();
    const bool ended = tessora::test::terminateChild(child, 60000);
    ASSERT_TRUE(ended) << "the process waited for a warning box that was never shown";
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(GStepMeasureTargetTest, KilledMidPageIsOfferedAgainOnTheNextEntry)
{
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(measureInChildAndEndIt(child, false));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(backup()));
    EXPECT_EQ(Settings::value(Settings::CurrentMeasureJob).toString(), "Killed job");
    const int rows = rowAfterTheLastMeasured(backup(), 10, 10);
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 10) << "killed mid-page";
    const QString kept = home.path() + "/backup-as-killed.bin";
    ASSERT_TRUE(QFile::copy(backup(), kept));

    // Yes: the measurement goes on after the last measured row, its first line calibrated.
    ASSERT_NO_FATAL_FAILURE(resumeIsOffered(rows));
    EXPECT_EQ(page()->chart->record()->Positions_Valid, 1);
    EXPECT_TRUE(QFileInfo::exists(backup()));

    // No, on the next entry: an equal copy under "AbortedMeasurements", the backup gone.
    asked.clear();
    answer = QMessageBox::No;
    page()->needsRebuild = true;
    page()->enterStep();
    ASSERT_TRUE(asked.contains(Question));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    const QStringList copies = QDir(folder() + "/AbortedMeasurements").entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].startsWith("aborted measurement-Killed job-20")) << copies[0].toStdString();
    EXPECT_EQ(QProcess::execute("cmp", {kept, folder() + "/AbortedMeasurements/" + copies[0]}), 0);
}

TEST_F(GStepMeasureTargetTest, OneClickRunSaysHowTheChartIsFoundAndItsBusyWindowCancels)
{
    struct Case {
        int recognition, positioning, lines;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 1, "Starting measurement"},           {0, 0, 1, "Using saved coordinates"},
        {0, 1, 1, "Searching autopositioning lines"}, {0, 1, 0, "Detecting chart position"},
        {0, 2, 1, ""},
    };
    for (const Case& c : cases) {
        ZudiruvTarget t{};
        t.Use_AutoRecognition = c.recognition;
        t.Use_AutoPositioning = c.positioning;
        t.Use_AutoPositioning_Lines = c.lines;
        EXPECT_EQ(GStepMeasureTarget::oneClickSplashText(t), c.text) << c.recognition << c.positioning << c.lines;
    }

    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    makeJob(1);
    window->show();
    wizard->oneClickRun = true;
    page()->enterStep();
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Using saved coordinates");
    ASSERT_NE(activeLoadWindow, nullptr);
    const QAbstractItemModel* tasks = activeLoadWindow->ui.tasklist->model();
    QStringList shown;
    for (int r = 0; r < tasks->rowCount(); ++r)
        for (int c = 0; c < tasks->columnCount(); ++c)
            shown << tasks->index(r, c).data().toString();
    EXPECT_TRUE(shown.contains("Using saved coordinates")) << shown.join('|').toStdString();
    shoot("measure-target-one-click.png");
    if (const QString shots = qEnvironmentVariable("TESSORA_SCREENSHOTS"); !shots.isEmpty())
        activeLoadWindow->grab().save(shots + "/measure-target-one-click-busy-window.png");
    activeLoadWindow->ui.buttonCancel->click();
    ASSERT_TRUE(waitFor([&] { return !page()->measureThread; }, 60000));
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Measurement canceled.");
    EXPECT_EQ(activeLoadWindow, nullptr) << "the busy window goes with the cancel";
    Zudiruv_CloseTcpConnection();
}

TEST_F(GStepMeasureTargetTest, ContinuousModesWaitGoOnWithoutAskingAndCancelTheWait)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    for (const int mode : {4, 5, 6}) {
        SCOPED_TRACE(mode);
        makeJob(2);
        ZudiruvTarget& job = *wizard->job->target;
        job.Continuous_Measurement_Mode = mode;
        job.Continuous_Measurement_Page = 1;
        job.Continuous_Measurement_Delay = 1;
        job.Use_AutoPositioning = 0;
        page()->needsRebuild = true;
        page()->prepareMeasuringTarget();
        page()->targetPositioned = true;
        ZudiruvTarget& t = *page()->chart->record();
        // A run of page 1 has just ended: every patch measured, the record on the next page.
        for (int r = 0; r < t.Patches_Y; ++r)
            for (int c = 0; c < t.Patches_X; ++c)
                t.Row_Table[r][c].Measured = 1;
        t.Current_Page = 2;
        page()->measureThread = new MeasureThread(page());
        page()->measureThread->target = &t;
        page()->measureThread->result = MeasureThread::Done;
        QObject::connect(page()->measureThread, &QThread::finished, page(), &GStepMeasureTarget::measureTargetThreadFinished);
        ASSERT_EQ(sim.Control("clear"), "ok");
        asked.clear();
        page()->measureTargetThreadFinished();

        EXPECT_EQ(page()->ui.labelProgressInfo->text(),
                  "Measurement of page 1 is completed. Insert Page 1 and press \"Start\" to continue");
        EXPECT_EQ(page()->targetPositioned, mode == 6);
        if (mode != 6) {
            EXPECT_EQ(page()->ui.tabWidgetMain->currentIndex(), 1);
        }
        // The wait repaints and keeps Start and Load off; Cancel ends it.
        EXPECT_FALSE(page()->ui.pushButtonStart->isEnabled());
        EXPECT_FALSE(page()->ui.pushButtonLoad->isEnabled());
        EXPECT_TRUE(page()->ui.pushButtonCancel->isEnabled());
        if (mode == 6)
            shoot("measure-target-continuous-wait.png");
        if (mode == 5) {
            page()->ui.pushButtonCancel->click();
            EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Measurement canceled.");
            EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
            EXPECT_FALSE(waitFor([&] { return !sim.Commands().empty(); }, 1500)) << "nothing starts after a cancelled wait";
            delete page()->measureThread;
            page()->measureThread = nullptr;
            continue;
        }
        if (mode == 4) {
            // Not positioned: the unit's status light goes to 1 and then 3, the insert page is next.
            ASSERT_TRUE(waitFor([&] { return countOf(sim.Commands(), "LS=3") == 1; }, 10000));
            const std::vector<std::string> sent = sim.Commands();
            EXPECT_EQ(countOf(sent, "LS=1"), 1);
            EXPECT_LT(std::find(sent.begin(), sent.end(), "LS=1\\r"), std::find(sent.begin(), sent.end(), "LS=3\\r"));
            EXPECT_EQ(sim.Control("mechanics").substr(0, 17), "head=up light=3 x");
            EXPECT_FALSE(page()->measureThread->isRunning());
            delete page()->measureThread;
            page()->measureThread = nullptr;
            continue;
        }
        // Mode 6 starts the same page again by itself, without the overwrite question.
        page()->measureThread->instrumentConnected = false;
        ASSERT_TRUE(waitFor([&] { return page()->ui.labelProgressInfo->text() == "No instrument connected"; }, 10000))
            << page()->ui.labelProgressInfo->text().toStdString();
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    }
    Zudiruv_CloseTcpConnection();
}

// A run that ended without an error but left patches of the page it measured without a reading
// (a calibration that gave no usable white) failed: the page says so, and Start measures that page
// again. A page measured whole is completed and the next page is asked for.
TEST_F(GStepMeasureTargetTest, APageLeftWithUnmeasuredPatchesFailsInsteadOfCompleting)
{
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "page measured whole" : "a patch not measured");
        makeJob(2);
        wizard->job->target->Use_AutoPositioning = 0;
        page()->needsRebuild = true;
        page()->prepareMeasuringTarget();
        page()->targetPositioned = true;
        ZudiruvTarget& t = *page()->chart->record();
        for (int r = 0; r < t.Patches_Y; ++r)
            for (int c = 0; c < t.Patches_X; ++c)
                t.Row_Table[r][c].Measured = whole || r != 0 || c != 0 ? 1 : 0;
        t.Current_Page = 2;
        page()->measureThread = new MeasureThread(page());
        page()->measureThread->target = &t;
        page()->measureThread->result = MeasureThread::Done;
        page()->measureTargetThreadFinished();

        EXPECT_EQ(page()->ui.labelProgressInfo->text(),
                  whole ? "Measurement of page 1 is completed. Insert Page 2 and press \"Start\" to continue."
                        : "Measurement of page 1 failed: not every patch was measured.");
        EXPECT_EQ(t.Current_Page, whole ? 2 : 1);
        EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
        delete page()->measureThread;
        page()->measureThread = nullptr;
    }
}

TEST_F(GStepMeasureTargetTest, AutopositioningBoxHoldsForOneMeasurementOnly)
{
    makeJob(1);
    wizard->job->target->Use_AutoPositioning = 0;
    page()->needsRebuild = true;
    page()->prepareMeasuringTarget();
    QCheckBox& box = *page()->ui.checkBoxUseAutopos;
    ASSERT_FALSE(box.isChecked());

    // During a measurement a click is taken back.
    page()->measureThread = new MeasureThread(page());
    box.click();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(wizard->job->target->Use_AutoPositioning, 0);
    EXPECT_TRUE(wizard->stepMasks.isEmpty());

    // Before one it changes the job and passes over positioning by hand...
    delete page()->measureThread;
    page()->measureThread = nullptr;
    page()->targetPositioned = false;
    box.click();
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(page()->targetPositioned);
    EXPECT_EQ(wizard->job->target->Use_AutoPositioning, 1);
    EXPECT_EQ(page()->chart->record()->Use_AutoPositioning, 1);
    EXPECT_EQ(wizard->stepMasks.value(StepKind::ManualPositioning, -1), 0);

    // ... until the measurement has finished: then the job's own choice is back.
    page()->measureThread = new MeasureThread(page());
    page()->measureThread->result = MeasureThread::Done;
    page()->measureTargetThreadFinished();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(wizard->job->target->Use_AutoPositioning, 0);
    EXPECT_EQ(page()->chart->record()->Use_AutoPositioning, 0);
    EXPECT_EQ(wizard->stepMasks.value(StepKind::ManualPositioning, -1), wizard->currentModeBit());
    EXPECT_EQ(page()->savedAutoPositioning, -1);
}

TEST_F(GStepMeasureTargetTest, HandheldRowKeysWrapAndOtherUnitsIgnoreThem)
{
    makeJob(1);
    window->instrument.nox = true;
    page()->needsRebuild = true;
    page()->prepareMeasuringTarget();
    ASSERT_TRUE(page()->noxInstrument);
    struct Step {
        int key;
        int row;
    };
    // Ten rows: from no selection, 2 goes to row 0 and 1 to the last row; both wrap.
    const Step steps[] = {{2, 0}, {2, 1}, {1, 0}, {1, 9}, {2, 0}, {3, 0}, {1, 9}, {2, 0}};
    for (const Step& s : steps) {
        page()->processKey(s.key);
        EXPECT_EQ(page()->chart->selectedRow(), s.row) << s.key;
    }
    page()->chart->selectRow(1, -1);
    page()->processKey(1);
    EXPECT_EQ(page()->chart->selectedRow(), 9);

    // Not while a measurement object exists, and never on other units.
    page()->measureThread = new MeasureThread(page());
    page()->processKey(2);
    EXPECT_EQ(page()->chart->selectedRow(), 9);
    delete page()->measureThread;
    page()->measureThread = nullptr;
    window->instrument.nox = false;
    page()->needsRebuild = true;
    page()->prepareMeasuringTarget();
    page()->processKey(2);
    EXPECT_EQ(page()->chart->selectedRow(), -1);
}

} // namespace

#include "GStepMeasureTargetRunsTest.moc"
