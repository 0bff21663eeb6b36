// The measuring thread's XY-table routine on the instrument simulator: a chart laid over the
// simulator's virtual chart is measured line by line, backed up after every line, stored when the
// page ends, and cancelled with one STOP; the table commands of the routine's own placing (default
// corners, edge search, continuous passes) appear in the transcript as the routine sends them.
#include "MeasureThreadFixture.h"

#include <QFileInfo>

#include <algorithm>

using namespace measuretest;

namespace {

// Rows of page 1 the crash backup holds, read while a line is being measured.
int measuredRowsInBackup(const QString& path)
{
    ZudiruvTarget stored{};
    stored.Patches_X = 10;
    stored.Patches_Y = 10;
    stored.Number_of_Pages = 2;
    Zudiruv_InitTarget(&stored);
    int rows = -1;
    if (TargetUtil::loadMeasurement(path, &stored, false)) {
        rows = 0;
        for (int r = 0; r < 10; ++r)
            rows += stored.Row_Table[r][0].Measured != 0 ? 1 : 0;
    }
    Zudiruv_FreeTarget(&stored);
    return rows;
}

// A persona and how its table scans the chart: the T50 row by row (its lines are rows), the T40 and
// the Pivra in columns; all file the chart alike (see tests/support/TableChart.h).
enum class Lines { Rows, Columns };
struct Persona {
    const char* name;
    Lines lines;
};

class MeasureThreadOnSimulator : public MeasureOnSimulator, public ::testing::WithParamInterface<Persona> {
protected:
    MeasureThreadOnSimulator() : MeasureOnSimulator(GetParam().name) {}
};

// The routine's own table commands (the library's moves end with ";") and its searches.
std::vector<std::string> routineTableCommands(const std::vector<std::string>& all)
{
    std::vector<std::string> own;
    for (const auto& c : all)
        if ((c.rfind("GL=P", 0) == 0 && c.find(';') == std::string::npos) || c.rfind("FS=", 0) == 0 ||
            c.rfind("RESET", 0) == 0)
            own.push_back(c);
    return own;
}

} // namespace

TEST_P(MeasureThreadOnSimulator, TwoPagesMeasuredAndStored)
{
    layTarget(2);
    laySheet();
    MeasureThread thread;
    prepare(thread);
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);

    // Measured line by line (T50): the backup follows every line. At the first patch of each line
    // after the first, the backup holds the lines before it.
    std::vector<int> backupRowsAtLineStart;
    const QString backup = folder + "/currentMeasurement.bin";
    if (GetParam().lines == Lines::Rows)
        watch().onPatch = [&](int seen) {
            if (seen % 10 == 1 && seen > 1 && seen < 100)
                backupRowsAtLineStart.push_back(measuredRowsInBackup(backup));
        };
    runToEnd(thread);
    watch().onPatch = nullptr;
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);
    if (GetParam().lines == Lines::Rows) {
        EXPECT_EQ(backupRowsAtLineStart, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    EXPECT_EQ(sent("ML="), 10) << "one scan per line";
    EXPECT_TRUE(QFileInfo::exists(backup));
    QCoreApplication::processEvents();
    const QStringList shown = texts(progress);
    EXPECT_TRUE(shown.contains("Measuring Page 1 of 2. Please Wait..."));
    EXPECT_EQ(shown.last(), "Measurement of page 1 is complete. Press 'Start' to continue.");

    // The step starts the same thread again for the next page.
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 3);
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", chartPatches(10));
}

TEST_P(MeasureThreadOnSimulator, OnePageMeasuredAndStored)
{
    layTarget(1);
    laySheet();
    MeasureThread thread;
    prepare(thread);
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts(progress).contains("Measuring. Please Wait..."));
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", chartPatches(10));
}

TEST_P(MeasureThreadOnSimulator, WithoutAnInstrumentThePageIsAnErrorNotMeasured)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    thread.instrumentConnected = false;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    EXPECT_EQ(thread.errorText, "No instrument connected");
    EXPECT_EQ(target.Current_Page, 1);
    EXPECT_EQ(sent("ML="), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

TEST_P(MeasureThreadOnSimulator, CancelMidPageSendsOneStopAndEndsCancelled)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    watch().cancelAfter = 25;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled);
    EXPECT_TRUE(thread.errorText.isEmpty());
    // The simulator records what it received asynchronously.
    EXPECT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        return std::any_of(entries.begin(), entries.end(),
                           [](const auto& e) { return e.size() > 2 && e[0] == "cmd" && e[2].rfind("STOP", 0) == 0; });
    }));
    EXPECT_EQ(sent("STOP"), 1);
    EXPECT_EQ(target.Current_Page, 1) << "a cancelled page is not counted";
    // Two lines of ten patches were in: the start line names the third, the one the cancel cut.
    EXPECT_EQ(target.Current_Row, 2);
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

// Continuous measuring measures the page again and again until a cancel.
TEST_P(MeasureThreadOnSimulator, ContinuousModeRepeatsThePageUntilCancelled)
{
    layTarget(1);
    target.Continuous_Measurement_Mode = 1;
    MeasureThread thread;
    prepare(thread);
    watch().cancelAfter = 250;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled);
    EXPECT_GE(watch().seen, 250) << "the page was measured more than twice";
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

INSTANTIATE_TEST_SUITE_P(TableModels, MeasureThreadOnSimulator,
                         ::testing::Values(Persona{"t50", Lines::Rows},
                                           Persona{"t40", Lines::Columns},
                                           Persona{"pivra", Lines::Columns}));

class T50Table : public MeasureOnSimulator {
protected:
    T50Table() : MeasureOnSimulator("t50") {}
};

// Without auto positioning and without corners a T50 places the target at its default corners and
// scans each row between the positions those corners give; the table goes home afterwards.
TEST_F(T50Table, DefaultCornersPlaceTheScans)
{
    layTarget(1);
    for (int k = 0; k < 4; ++k)
        target.Corner_X[k] = target.Corner_Y[k] = 0;
    MeasureThread thread;
    prepare(thread);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done);
    EXPECT_EQ(std::vector<int>(target.Corner_X, target.Corner_X + 4), (std::vector<int>{483, 197, 197, 483}));
    EXPECT_EQ(std::vector<int>(target.Corner_Y, target.Corner_Y + 4), (std::vector<int>{47, 47, 332, 332}));
    std::vector<std::string> scans;
    for (const auto& c : commands())
        if (c.rfind("ML=", 0) == 0)
            scans.push_back(c);
    ASSERT_EQ(scans.size(), 10u);
    // Row 0 runs along the corners' first edge, from the far column.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetPatchPosition(&target, 9, 0, &x1, &y1);
    GetPatchPosition(&target, 0, 0, &x2, &y2);
    const std::string first = scans.front().substr(0, scans.front().find("\\r"));
    EXPECT_TRUE(first == "ML=10," + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                             std::to_string(y2) ||
                first == "ML=10," + std::to_string(x2) + "," + std::to_string(y2) + "," + std::to_string(x1) + "," +
                             std::to_string(y1))
        << first;
    EXPECT_EQ(routineTableCommands(commands()), std::vector<std::string>{}) << "no search, no reset";
}

class T40Table : public MeasureOnSimulator {
protected:
    T40Table() : MeasureOnSimulator("t40") {}

    void autoPositionWithEdgeSearch(double firmware)
    {
        layTarget(2);
        target.Use_AutoPositioning = 1;
        target.AutoPositioning_Mode = 103;
        target.Target_Border_Size_X = 10.0;
        target.Target_Border_Distance_X = 20.0;
        thread.firmwareVersion = firmware;
        // Home as set here: no measuring-mode switch reloads the instrument's parameters.
        thread.measuringModeSet = true;
        thread.calibrateFirst = false;
        // The operator inserts the target and holds the key while the head walks from home onto the
        // chart's first edge.
        Zudiruv_Set_s_nXYTableHomeX(1500);
        Zudiruv_Set_s_nXYTableHomeY(400);
        ASSERT_EQ(sim.Control("keyafter 1"), "ok");
        // The target's edges along y, as the y search finds them.
        ASSERT_EQ(sim.Control("strip 600 200 10 10"), "ok");
    }

    MeasureThread thread;
};

// Mode 103 on a two-page target: both edges are searched on page 1, page 1 is measured, page 2 is
// measured from the same edges moved by the border distance, and the table returns three times to
// its far end before "RESET".
TEST_F(T40Table, EdgeSearchMeasuresTwoPagesFromTheEdgesOfPageOne)
{
    prepare(thread);
    autoPositionWithEdgeSearch(4.19);
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(progress).last(), "Measurement of page 1 is complete. Press 'Start' to continue.");
    // The insertion's "RESET" leaves the head on the chart's first edge, where the y search starts and
    // finds the next edge of the target (600, 10 units wide); the x search answers where the head
    // stands.
    EXPECT_EQ(routineTableCommands(commands()),
              (std::vector<std::string>{"RESET\\r", "GL=PR0,0\\r", "GL=PA159,500\\r", "FS=2,500\\r", "GL=PA0,600\\r",
                                        "FS=1,500\\r", "RESET\\r"}));
    // Page 2 lies the border distance (159 units) further along x.
    EXPECT_EQ(target.Corner_X[1], 58 + 159);
    EXPECT_EQ(target.Corner_Y[1], 595);
    EXPECT_EQ(target.Corner_Y[0], 595 + 646);
    EXPECT_EQ(target.Corner_X[3], 58 + 159 + 796);
}

// An edge of width 0 is no edge: the page fails without being measured.
TEST_F(T40Table, EdgeOfWidthZeroFailsThePage)
{
    prepare(thread);
    autoPositionWithEdgeSearch(4.19);
    ASSERT_EQ(sim.Control("strip 600 200 10 0"), "ok");
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    EXPECT_EQ(target.Current_Page, 1) << "the page it did not measure is not lowered below the record's pages";
    EXPECT_EQ(sent("FS=1,500"), 0) << "no x search after a failed y search";
    EXPECT_EQ(sent("ML="), 0);
}

TEST_F(T40Table, EdgeSearchNeedsFirmware417)
{
    prepare(thread);
    autoPositionWithEdgeSearch(4.16);
    QSignalSpy messages(&thread, &MeasureThread::measureMessage);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    EXPECT_TRUE(thread.errorText.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(messages), QStringList{"Error Autopositioning Mode 103: Please upgrade your firmware"});
    EXPECT_EQ(sent("FS="), 0);
}

TEST(MeasureThreadRoutine, ChosenByModelTextInOrder)
{
    using R = MeasureThread::Routine;
    const std::vector<std::pair<const char*, R>> cases = {
        {"Zudiruv Pivra QMX", R::Pivra}, {"PIVRA-VQ", R::Pivra},    {"Zudiruv QMX nox", R::Qmx},
        {"Zudiruv nox", R::Nox},          {"Zudiruv vq", R::Vq},      {"Zudiruv-vq", R::XYTable},
        {"Zudiruv T50 RT", R::XYTable},   {"Zudiruv T40", R::XYTable}, {"Zudiruv pivra", R::XYTable},
    };
    for (const auto& [model, routine] : cases)
        EXPECT_EQ(MeasureThread::routineForModel(model), routine) << model;
}
