// The measure-target page after a crash and on a frozen instrument, on the instrument simulator: a
// measuring process killed at several points of the page, resumed by a new session, reads every
// patch right; a cancel ends the run on an instrument that no longer answers.
#include "MeasureTargetFixture.h"

#include "support/SimulatorFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>
#include <QRegularExpression>
#include <QToolButton>

#include <chrono>
#include <cstdio>

#include <signal.h>

using tessora::test::ConnectSimulatedTable;
using tessora::test::SimulatorProcess;
using tessora::test::TableChartControl;

namespace {

constexpr int Columns = 10;
constexpr int Rows = 10;

// Measured patches of page 1 in a stored native measurement (its integration-time words).
int measuredPatchesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int measured = 0;
    for (int k = 0; k < Columns * Rows; ++k) {
        const qsizetype at = 2000 + 20688 + k * 15120 + 5776;
        if (bytes.size() >= at + 4 && bytes.mid(at, 4) != QByteArray(4, '\0'))
            ++measured;
    }
    return measured;
}

// Every patch of page 1 nearest its own truth within 1.0 delta E, by the same reader the saved files
// are checked with.
void expectEveryPatchNearestItsOwnTruth(const ZudiruvTarget& t)
{
    QTemporaryFile labs;
    ASSERT_TRUE(labs.open());
    {
        QTextStream out(&labs);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c) {
                const ZudiruvData& p = t.Row_Table[r][c];
                ASSERT_NE(p.Measured, 0) << "row " << r << " column " << c;
                out << QString::asprintf("%.6f %.6f %.6f\n", p.Lab_L, p.Lab_a, p.Lab_b);
            }
    }
    labs.close();
    const QString script = "import sys\n"
                           "sys.path.insert(0, sys.argv[2])\n"
                           "import check_chart_measurement as c\n"
                           "labs = [tuple(map(float, l.split())) for l in open(sys.argv[1])]\n"
                           "truths = [c.true_lab(x, y) for y in range(10) for x in range(10)]\n"
                           "c.check_patches('page 1', labs, truths)\n"
                           "sys.exit(1 if c.failures else 0)\n";
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedChannels);
    check.start("/usr/bin/python3", {"-c", script, labs.fileName(), TESSORA_SOURCE_DIR "/tests/app/chart"});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0);
}

// A stopped process resumes when the test ends, however it ends.
struct Frozen {
    explicit Frozen(pid_t pid) : pid(pid) { ::kill(pid, SIGSTOP); }
    ~Frozen() { thaw(); }
    void thaw()
    {
        if (pid > 0)
            ::kill(pid, SIGCONT);
        pid = 0;
    }
    pid_t pid;
};

} // namespace

// The number of rows the crash backup holds when the measuring process is killed: before the first
// row is read, a few readings into the second row, a middle row, and the last row.
class ResumedMeasurement : public GStepMeasureTargetTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResumedMeasurement, ANewSessionReadsEveryPatchNearestItsOwnTruth)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(sim.Started());
    ASSERT_EQ(sim.Control(TableChartControl(Columns, Rows)), "ok");
    makeJob(1, "Killed job");
    wizard->job->target->Illuminant = 3; // D50, 2 degrees, as the measuring process and the truth
    wizard->job->target->Observer = 0;
    QProcess child;
    startMeasuringChild(child, sim.tcpPort);
    ASSERT_TRUE(child.waitForStarted(60000));
    // The backup is written before the first row and after every row; the next row is being read
    // as soon as it holds the rows wanted.
    const int rowsKept = GetParam();
    ASSERT_TRUE(waitFor([&] { return measuredPatchesIn(backup()) >= rowsKept * Columns || child.state() == QProcess::NotRunning; },
                        120000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    const int kept = measuredPatchesIn(backup());
    ASSERT_GE(kept, rowsKept * Columns);
    ASSERT_LT(kept, Columns * Rows) << "killed before the page was complete";

    // Started again: a new session on the same instrument, the interrupted measurement continued.
    // A backup of a run killed before its first reading holds nothing to go on with or keep: it
    // goes unasked, and the new session measures afresh.
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    answer = QMessageBox::Yes;
    page()->enterStep();
    ASSERT_EQ(asked.contains(Question), kept > 0) << kept << " patches in the backup";
    EXPECT_FALSE(QFileInfo::exists(folder() + "/AbortedMeasurements"));
    ASSERT_TRUE(waitForLabel("Measurement successfully completed.", 180000))
        << page()->ui.labelProgressInfo->text().toStdString();
    Zudiruv_CloseTcpConnection();

    expectEveryPatchNearestItsOwnTruth(*page()->chart->record());
}

INSTANTIATE_TEST_SUITE_P(KillPoints, ResumedMeasurement, ::testing::Values(0, 1, 5, 9));

// The instrument stops answering mid-page (its process stopped) while the next row calibrates
// (after row 2) or scans (after row 3): Cancel ends the run within a few seconds, gives the controls
// back and keeps the rows measured before in the backup.
class FrozenInstrument : public GStepMeasureTargetTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrozenInstrument, CancelEndsTheRunWithinAFewSeconds)
{
    const int rowsKept = GetParam();
    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    ASSERT_EQ(sim.Control(TableChartControl(Columns, Rows)), "ok");
    makeJob(1, "Frozen job");
    page()->enterStep();
    ASSERT_EQ(page()->ui.labelProgressInfo->text(), "Starting measurement...");
    ASSERT_TRUE(waitFor([&] { return measuredPatchesIn(backup()) >= rowsKept * Columns; }, 120000));

    Frozen frozen(sim.Pid());
    const auto start = std::chrono::steady_clock::now();
    page()->ui.pushButtonCancel->click();
    EXPECT_EQ(page()->ui.labelProgressInfo->text(), "Canceling ... Please wait.");
    ASSERT_TRUE(waitForLabel("Measurement canceled.", 60000)) << page()->ui.labelProgressInfo->text().toStdString();
    const auto took = std::chrono::steady_clock::now() - start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_LT(ms, 5000);
    std::printf("cancelled in %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());
    EXPECT_TRUE(page()->ui.pushButtonLoad->isEnabled());
    EXPECT_FALSE(page()->ui.pushButtonCancel->isEnabled());
    EXPECT_GE(measuredPatchesIn(backup()), rowsKept * Columns);
    frozen.thaw();
    Zudiruv_CloseTcpConnection();
}

INSTANTIATE_TEST_SUITE_P(FreezePoints, FrozenInstrument, ::testing::Values(2, 3));

// A scan reading with every count at the converter's ceiling, in a block that still parses: the line
// fails with a message, nothing of it is stored, the rows before stay in the record and the backup,
// and measuring the line again completes the page with every patch right.
TEST_F(GStepMeasureTargetTest, ImpossibleReadingsFailTheLineAndStoreNothingOfIt)
{
    SimulatorProcess sim("t50");
    ASSERT_TRUE(ConnectSimulatedTable(sim));
    ASSERT_EQ(sim.Control(TableChartControl(Columns, Rows)), "ok");
    makeJob(1, "Wild job");
    wizard->job->target->Illuminant = 3;
    wizard->job->target->Observer = 0;
    page()->enterStep();
    ASSERT_EQ(page()->ui.labelProgressInfo->text(), "Starting measurement...");
    ASSERT_TRUE(waitFor([&] { return measuredPatchesIn(backup()) >= 2 * Columns; }, 120000));
    sim.Inject("wildblock");
    const auto label = [&] { return page()->ui.labelProgressInfo->text(); };
    ASSERT_TRUE(waitFor([&] { return label().contains("impossible") || label().startsWith("Measurement successfully"); }, 120000));
    EXPECT_TRUE(QRegularExpression("^Line [C-J] of page 1 read impossible values \\(L\\* \\d+\\.\\d\\)\\. Nothing of the "
                                   "line was stored; please measure it again\\.$")
                    .match(label())
                    .hasMatch())
        << label().toStdString();
    EXPECT_TRUE(page()->ui.pushButtonStart->isEnabled());

    const ZudiruvTarget& t = *page()->chart->record();
    const int failed = t.Current_Row;
    ASSERT_GE(failed, 2);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            EXPECT_EQ(t.Row_Table[r][c].Measured != 0, r < failed) << "row " << r << " column " << c;
    EXPECT_EQ(measuredPatchesIn(backup()), failed * Columns);
    shoot("measure-target-impossible-line.png");

    // Start again, "Continue measurement": the line is measured again and the page completes.
    page()->ui.pushButtonStart->click();
    ASSERT_TRUE(waitForLabel("Measurement successfully completed.", 180000)) << label().toStdString();
    expectEveryPatchNearestItsOwnTruth(t);
    Zudiruv_CloseTcpConnection();
}
