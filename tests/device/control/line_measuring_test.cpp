// Line and target measuring against the instrument simulator: readings streamed from its virtual
// chart must land in the right patches with the chart's colours.
#include "LineMeasuringRig.h"
#include "link/AutoPosBuffer.h"
#include "../../support/SimulatorFixture.h"
#include "control/LineMeasuring.h"
#include "formats/TargetRecord.h"
#include "kandrel/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::Numbers;
using tessora::test::Python;
using tessora::test::SimulatorProcess;

namespace {

std::vector<std::pair<int, int>>& Progress()
{
    static std::vector<std::pair<int, int>> calls;
    return calls;
}

CZudiruvOperations* Cancelling = nullptr;
int CancelAfter = 0;

void RecordProgress(int row, int column)
{
    Progress().emplace_back(row, column);
    if (Cancelling && static_cast<int>(Progress().size()) == CancelAfter)
        Cancelling->run.s_bCancel = 1;
}

class LineMeasuring : public ::testing::Test {
protected:
    explicit LineMeasuring(const char* persona = "t100") : sim(persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        // The target presets.
        ASSERT_EQ(device->ParseFile(&target, nullptr), 1);
        GlobalDeviceInstance = &*device;
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 695));
        // Slow enough that a loaded machine still streams every reading within the scan's time-outs:
        // a command's acknowledgement (two clock seconds) keeps a real second.
        kandrel::Clock::setScaleForTests(2.0);
        ASSERT_TRUE(tessora::test::PrepareTable(device));
        device->handlers.Progressor = RecordProgress;
        Progress().clear();
        Cancelling = nullptr;

        ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
    }

    void TearDown() override { kandrel::FreeTarget(&target); }

    // L*a*b* of the chart's spectrum at each table position.
    std::vector<std::array<double, 3>> Truth(const std::vector<std::pair<int, int>>& positions)
    {
        std::string list;
        for (auto [x, y] : positions)
            list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
        return Lab("from kandrelsim.chart import Chart; ch=Chart((1000,500),(3000,500),(3000,2500),10,10)\n"
                   "for x,y in [" + list + "]: print(*ch.spectrum_at(x,y))");
    }

    // L*a*b* of the chart's own patches (column, row).
    std::vector<std::array<double, 3>> PatchTruth(const std::vector<std::pair<int, int>>& patches)
    {
        std::string list;
        for (auto [c, r] : patches)
            list += "(" + std::to_string(c) + "," + std::to_string(r) + "),";
        return Lab("from kandrelsim.chart import patch_spectrum\nfor c,r in [" + list + "]: print(*patch_spectrum(c,r))");
    }

    // Colour values, under the illuminant and observer the target set on the device, of the
    // 41-value spectra a python snippet prints.
    std::vector<std::array<double, 3>> Lab(const std::string& code)
    {
        const std::vector<double> v = Numbers(Python(code));
        std::vector<std::array<double, 3>> out;
        auto truth = std::make_unique<CZudiruvOperations>(nullptr);
        truth->conditions.s_nIlluminant = device->conditions.s_nIlluminant;
        truth->conditions.s_nObserver = device->conditions.s_nObserver;
        for (std::size_t k = 0; k + 41 <= v.size(); k += 41) {
            std::copy(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(k) + 41,
                      truth->measuring.s_ZudiruvData.Spectrum);
            truth->CalculateColorVal(truth->conditions.s_nIlluminant, truth->conditions.s_nObserver);
            out.push_back({truth->measuring.s_ZudiruvData.Lab_L, truth->measuring.s_ZudiruvData.Lab_a, truth->measuring.s_ZudiruvData.Lab_b});
        }
        return out;
    }

    std::vector<std::string> Sent(const char* prefix)
    {
        std::vector<std::string> found;
        for (auto& e : sim.Entries("cmd"))
            if (e.size() > 2 && e[2].rfind(prefix, 0) == 0)
                found.push_back(e[2]);
        return found;
    }

    SimulatorProcess sim;
    LinkTestDevice device;
    ZudiruvTarget target{};
};

double DeltaE(const ZudiruvData& r, const std::array<double, 3>& t)
{
    return std::sqrt((r.Lab_L - t[0]) * (r.Lab_L - t[0]) + (r.Lab_a - t[1]) * (r.Lab_a - t[1]) +
                     (r.Lab_b - t[2]) * (r.Lab_b - t[2]));
}

// Index of the colour nearest to the reading. The model-code-50 personas' sensor is not the one the
// fixture calibrates for, so their readings lie a few delta E off; the chart's patches lie further apart.
int Nearest(const ZudiruvData& r, const std::vector<std::array<double, 3>>& colours)
{
    int nearest = 0;
    for (std::size_t k = 0; k < colours.size(); ++k)
        if (DeltaE(r, colours[k]) < DeltaE(r, colours[static_cast<std::size_t>(nearest)]))
            nearest = static_cast<int>(k);
    return nearest;
}

// Patches of the page that hold a measurement, by record column.
std::vector<int> MeasuredPerColumn(const ZudiruvTarget& target)
{
    std::vector<int> counts(static_cast<std::size_t>(target.Patches_X), 0);
    for (int row = 0; row < target.Patches_Y; ++row)
        for (int column = 0; column < target.Patches_X; ++column)
            if (kandrel::TargetPatch(target, row, column)->Measured != 0)
                ++counts[static_cast<std::size_t>(column)];
    return counts;
}

TEST_F(LineMeasuring, RowScanOfATargetMatchesTheChart)
{
    EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 1);
    std::vector<std::pair<int, int>> positions;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            int x = 0, y = 0;
            ASSERT_EQ(device->GetPatchPosition(&target, 9 - column, row, &x, &y), 1);
            positions.emplace_back(x, y);
        }
    const auto truth = Truth(positions);
    ASSERT_EQ(truth.size(), 100u);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            const ZudiruvData* patch = kandrel::TargetPatch(target, row, column);
            ASSERT_NE(patch, nullptr);
            // Any two patches of the chart lie over 5 delta E apart: the patch must be nearest to its own
            // truth, and close to it (the sensor's pixels blur the spectra a little).
            const std::size_t own = static_cast<std::size_t>(row * 10 + column);
            std::size_t nearest = 0;
            for (std::size_t k = 0; k < truth.size(); ++k)
                if (DeltaE(*patch, truth[k]) < DeltaE(*patch, truth[nearest]))
                    nearest = k;
            EXPECT_LE(DeltaE(*patch, truth[own]), DeltaE(*patch, truth[nearest]) + 1e-9)
                << "row " << row << " column " << column << " nearest to " << nearest;
            EXPECT_LT(DeltaE(*patch, truth[own]), 1.0)
                << "row " << row << " column " << column << " dE " << DeltaE(*patch, truth[own]);
        }
    ASSERT_EQ(Progress().size(), 100u) << "one progressor call per patch";
    EXPECT_EQ(Progress()[0], std::make_pair(0, 0));
    EXPECT_EQ(Progress()[10], std::make_pair(1, 9)) << "odd rows scan back";
    EXPECT_EQ(Sent("ML=").size(), 10u);
}

TEST_F(LineMeasuring, LostReadingsAreScannedAgainFromTheFirstMissing)
{
    EXPECT_EQ(sim.Control("lose 7 8 9 10"), "ok");
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 1);
    const auto scans = Sent("ML=");
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[1].substr(0, 5), "ML=4,");
    std::vector<int> columns;
    for (auto [row, column] : Progress())
        columns.push_back(column);
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const ZudiruvData* first = kandrel::TargetPatch(target, 0, 6);
    const ZudiruvData* neighbour = kandrel::TargetPatch(target, 0, 5);
    EXPECT_NE(first->Lab_L, neighbour->Lab_L);
}

TEST_F(LineMeasuring, LineIndexOutOfRangeSendsNothing)
{
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 10, &*device), 2);
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, -1, &*device), 2);
    EXPECT_TRUE(sim.Entries("cmd").empty());
}

TEST_F(LineMeasuring, CancelMidLineSendsOneStop)
{
    Cancelling = &*device;
    CancelAfter = 3;
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 0);
    EXPECT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        for (auto& e : entries)
            if (e.size() > 2 && e[2] == "STOP\\r")
                return true;
        return false;
    }));
    EXPECT_EQ(Sent("STOP").size(), 1u);
}

// A whole target keeps the line it is measuring as the target's start line, so that a client that
// cancels can measure exactly the cut line again: after two rows of ten, the third.
TEST_F(LineMeasuring, ACancelledWholeTargetNamesTheCutLine)
{
    for (int fast : {1, 0}) {
        SCOPED_TRACE(fast);
        ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
        target.Fast_Measuring_Mode = fast;
        Progress().clear();
        device->run.s_bCancel = 0;
        Cancelling = &*device;
        CancelAfter = 25;
        EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 0);
        EXPECT_EQ(target.Current_Row, 2);
        Cancelling = nullptr;
    }
    device->run.s_bCancel = 0;
}

// Every patch is the average of the raw counts of its own 3 x 2 readings, each taken at its own
// sub-position; the chart is finer than the patches, so the readings of one patch differ.
TEST_F(LineMeasuring, StepModeAveragesEveryReadingOfAPatch)
{
    kandrel::Clock::setScaleForTests(1.0); // every spot reading arrives within its real wait
    EXPECT_EQ(sim.Control("chart 1000 500 3000 500 3000 2500 100 100"), "ok");
    target.Fast_Measuring_Mode = 0;
    target.Patches_X = 3;
    target.Number_of_Measurements_per_Patch_x = 3;
    target.Number_of_Measurements_per_Patch_y = 2;
    target.Distance_of_Measurements_per_Patch_x = 300;
    target.Distance_of_Measurements_per_Patch_y = 300;
    ASSERT_EQ(device->InitTarget(&target), 1);
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 1);
    EXPECT_EQ(Sent("M1").size(), 18u) << "3 patches x 3 x 2 readings";
    EXPECT_EQ(Progress().size(), 3u);

    // Raw counts of each spot reading, by the table position it was taken at.
    std::map<std::pair<int, int>, std::vector<std::vector<std::uint64_t>>> readings;
    std::pair<int, int> head{-1, -1};
    for (const auto& e : sim.Transcript()) {
        if (e.size() > 2 && e[0] == "cmd") {
            const auto at = e[2].find("PA");
            if (at != std::string::npos)
                std::sscanf(e[2].c_str() + at, "PA%i,%i", &head.first, &head.second);
        } else if (e.size() > 4 && e[0] == "reading" && e[1] == "M1") {
            std::vector<std::uint64_t> counts;
            for (double c : Numbers(e[4]))
                counts.push_back(static_cast<std::uint64_t>(c));
            readings[head].push_back(counts);
        }
    }
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        std::vector<std::uint64_t> sum(ZUDIRUV_PIXELS, 0);
        std::set<std::vector<std::uint64_t>> distinct;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k) {
                int x = 0, y = 0;
                ASSERT_EQ(device->MeasurementPosition(&target, 0, 2 - column, j, k, &x, &y), 1);
                const auto found = readings.find({x, y});
                ASSERT_NE(found, readings.end()) << "no reading at " << x << "," << y;
                ASSERT_EQ(found->second.size(), 1u) << "one reading per sub-position";
                ASSERT_EQ(found->second[0].size(), sum.size());
                distinct.insert(found->second[0]);
                for (std::size_t px = 0; px < sum.size(); ++px)
                    sum[px] += found->second[0][px];
            }
        EXPECT_GT(distinct.size(), 1u) << "the sub-positions lie on different chart patches";
        const ZudiruvData* patch = kandrel::TargetPatch(target, 0, column);
        for (std::size_t px = 0; px < sum.size(); ++px)
            ASSERT_EQ(patch->Raw_Counts[px], sum[px] / 6) << "pixel " << px;
    }
}

// Whole targets calibrate on even rows once the readings since the last calibration are due: a
// row target when they have reached the frequency, step mode only when they exceed it. With two
// readings per row and a frequency of four, the count stands at exactly four on row 2.
TEST_F(LineMeasuring, WholeTargetCalibrationEdgeDiffersByMode)
{
    // The white reference and the parking corner next to the chart: short moves keep the run quick.
    device->table.s_nXYTableWhiteRefX = 1000;
    device->table.s_nXYTableWhiteRefY = 400;
    device->table.s_nXYTableMaxX = 1100;
    device->table.s_nXYTableMaxY = 300;
    EXPECT_EQ(sim.Control("chart 1000 500 3000 500 3000 2500 100 100"), "ok");
    struct Case {
        const char* mode;
        int fastMode;
        std::vector<int> calibratedRows;
    };
    const Case cases[] = {{"row target", 1, {0, 2, 4}}, {"step mode", 0, {0, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        target.Patches_X = 2;
        target.Patches_Y = 5;
        target.Fast_Measuring_Mode = c.fastMode;
        target.Calibration_Frequency = 2; // x Patches_X readings
        ASSERT_EQ(device->InitTarget(&target), 1);
        Progress().clear();
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 1);
        // A calibration's dark reading ("D0") comes before the readings of its row: a row scan
        // ("ML=2,...") takes two, a step-mode reading ("M1") one.
        std::vector<int> calibrated;
        int readings = 0;
        for (const auto& command : sim.Commands()) {
            if (command == "D0\\r")
                calibrated.push_back(readings / 2);
            else if (command.rfind("ML=", 0) == 0)
                readings += std::atoi(command.c_str() + 3);
            else if (command == "M1\\r")
                ++readings;
        }
        EXPECT_EQ(calibrated, c.calibratedRows);
        EXPECT_EQ(readings, 10);
    }
}

// A whole target of rows, scanned or in step mode, whose first calibration fails reads no row
// against that missing white and fails.
TEST_F(LineMeasuring, AWholeTargetWhoseCalibrationFailsReadsNoRow)
{
    for (int fast : {1, 0}) {
        SCOPED_TRACE(fast ? "row target" : "step mode");
        ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
        target.Fast_Measuring_Mode = fast;
        ASSERT_EQ(device->InitTarget(&target), 1);
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(sim.Control("refuse M0 1000"), "ok");
        device->run.nLastError = 0;
        EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 0);
        EXPECT_TRUE(Sent("ML=").empty());
        EXPECT_TRUE(Sent("M1").empty());
        EXPECT_EQ(MeasuredPerColumn(target), std::vector<int>(10, 0));
        EXPECT_NE(device->run.nLastError, 0);
    }
    EXPECT_EQ(sim.Control("clear"), "ok");
}

class HandheldLine : public LineMeasuring {
protected:
    HandheldLine() : LineMeasuring("nox") {}
};

TEST_F(HandheldLine, LineCommandAndAcknowledgementsFollowTheFirmware)
{
    device.Identify({.model = "Zudiruv nox", .modelCode = 50});
    for (int firmware : {626, 627}) {
        SCOPED_TRACE(firmware);
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(sim.Control("firmware " + std::to_string(firmware)), "ok");
        device.Identify({.firmware = firmware});
        EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 2, &*device), 1);
        const char* word = firmware > 626 ? "ML6=" : "ML3=";
        ASSERT_EQ(Sent(word).size(), 1u);
        EXPECT_EQ(Sent(word)[0], std::string(word) + "10,10,1,100,100.0,100.0,1,2,0\\r");
        EXPECT_EQ(Sent("OK").size(), firmware > 626 ? 10u : 0u);
    }
}

TEST_F(HandheldLine, StrayReadingNumbersAreDroppedAndCounted)
{
    device.Identify({.model = "Zudiruv nox", .firmware = 627, .modelCode = 50});
    EXPECT_EQ(sim.Control("firmware 627"), "ok");
    // Numbers before, past and far past the line's ten patches, ahead of the line's own readings.
    EXPECT_EQ(sim.Control("extra 0 11 40000"), "ok");
    const int errorsBefore = device.protocol().nReceiveErrorCount;
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 2, &*device), 1);
    EXPECT_EQ(device.protocol().nReceiveErrorCount - errorsBefore, 3);
    std::vector<std::pair<int, int>> patches;
    for (int column = 0; column < 10; ++column)
        patches.emplace_back(column, 2);
    const auto truth = PatchTruth(patches);
    ASSERT_EQ(truth.size(), 10u);
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(Nearest(*kandrel::TargetPatch(target, 2, column), truth), column);
    EXPECT_EQ(Progress().size(), 10u);
}

class NetworkUnitLine : public LineMeasuring {
protected:
    NetworkUnitLine() : LineMeasuring("vq") {}
};

// The unit starts its scan `offset` patches into the row; raw count 7 of every reading says by how
// many, and reading i belongs to patch i + offset.
TEST_F(NetworkUnitLine, ReadingsLandAfterTheUnitsOffset)
{
    device.Identify({.model = "Zudiruv vq spectral unit", .modelCode = 50});
    for (int offset : {3, 0}) { // the offset first, while the row is still unmeasured
        SCOPED_TRACE(offset);
        ASSERT_EQ(device->InitTarget(&target), 1);
        Progress().clear();
        EXPECT_EQ(sim.Control("vqoffset " + std::to_string(offset)), "ok");
        EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 1);
        std::vector<std::pair<int, int>> patches;
        for (int column = 0; column < 10; ++column)
            patches.emplace_back(column, 0);
        const auto truth = PatchTruth(patches);
        ASSERT_EQ(truth.size(), 10u);
        for (int column = 0; column < 10; ++column) {
            const ZudiruvData* patch = kandrel::TargetPatch(target, 0, column);
            if (column < offset)
                EXPECT_EQ(patch->Lab_L, 0.0) << "column " << column << " lies before the scan";
            else
                EXPECT_EQ(Nearest(*patch, truth), column);
        }
        ASSERT_EQ(Progress().size(), static_cast<std::size_t>(10 - offset));
        EXPECT_EQ(Progress().front(), std::make_pair(0, offset));
    }
}

class ColumnScanLine : public LineMeasuring {
protected:
    ColumnScanLine() : LineMeasuring("t40") {}
};

// The edge search finds the column's first patch where the chart really lies; the corners follow,
// so the scan and every later position move by the difference.
TEST_F(ColumnScanLine, EdgeOffsetShiftsLaterPositions)
{
    device.Identify({.model = "Zudiruv T40", .firmware = 419, .modelCode = 50});
    device->measuring.s_nCFOption = 1;
    target.Target_Size_X = 50.0; // 5 mm columns: edge correction runs
    for (int shift : {0, 60}) {
        SCOPED_TRACE(shift);
        ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
        target.Target_Size_X = 50.0;
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(sim.Control("chart " + std::to_string(1000 + shift) + " 500 " + std::to_string(3000 + shift) +
                              " 500 " + std::to_string(3000 + shift) + " 2500 10 10"), "ok");
        int planned[2][2] = {};
        ASSERT_EQ(device->GetPatchPosition(&target, 8, 0, &planned[0][0], &planned[0][1]), 1);
        ASSERT_EQ(device->GetPatchPosition(&target, 7, 9, &planned[1][0], &planned[1][1]), 1);
        const int correctionsBefore = kandrel::lines::PositionCorrections(target, 1);
        // Line 1 is column 8, scanned from row 0 down the chart.
        EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 1, &*device), 1);
        const auto scans = Sent("ML=");
        ASSERT_EQ(scans.size(), 1u);
        int n = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(std::sscanf(scans[0].c_str(), "ML=%i,%i,%i,%i,%i", &n, &x1, &y1, &x2, &y2), 5);
        EXPECT_EQ(n, 10);
        EXPECT_NEAR(x1, planned[0][0] + shift, 1);
        EXPECT_EQ(y1, planned[0][1]);
        EXPECT_NEAR(x2, planned[0][0] + shift, 1);
        int later[2] = {};
        ASSERT_EQ(device->GetPatchPosition(&target, 7, 9, &later[0], &later[1]), 1);
        EXPECT_NEAR(later[0], planned[1][0] + shift, 1) << "the next column follows the corrected corners";
        EXPECT_NEAR(later[1], planned[1][1], 1);
        EXPECT_EQ(kandrel::lines::PositionCorrections(target, 1) - correctionsBefore, shift != 0 ? 1 : 0);
    }
}

// After the instrument's auto-positioning found the lines, the column scan searches each line from
// the nearer of the two mark positions its reply gave, kept as int32 in the protocol's buffer.
TEST_F(ColumnScanLine, LineSearchStartsAtTheAutoPositioningMarks)
{
    device.Identify({.model = "Zudiruv T40", .firmware = 419, .modelCode = 50});
    device->measuring.s_nCFOption = 1;
    ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
    target.Target_Size_X = 50.0; // 5 mm columns: edge correction runs
    CMeasuringProtocol& p = device.protocol();
    // Table positions beyond a byte's range.
    kandrel::SetApValue(p, kandrel::ApX0, 1300);
    kandrel::SetApValue(p, kandrel::ApX1, 1290);
    p.nLineState = 1;
    int sx = 0, sy = 0;
    ASSERT_EQ(device->GetPatchPosition(&target, 8, 0, &sx, &sy), 1);
    ASSERT_GT(sx, 1290);
    EXPECT_EQ(sim.Control("clear"), "ok");
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 1, &*device), 1);
    EXPECT_EQ(Sent("FS="), std::vector<std::string>{"FS=1," + std::to_string(sx - 1290) + "\\r"});
    const std::string start = "GL=PA" + std::to_string(1290 - (sx - 1290) / 2) + "," + std::to_string(sy) + ";";
    bool moved = false;
    for (const auto& move : Sent("GL=PA"))
        moved = moved || move.rfind(start, 0) == 0;
    EXPECT_TRUE(moved) << "the head starts before the marks by half the distance";
}

// Commands the instrument received before the first scan of a target.
std::vector<std::string> BeforeFirstScan(const std::vector<std::string>& commands)
{
    std::vector<std::string> before;
    for (const auto& c : commands) {
        if (c.rfind("ML=", 0) == 0)
            break;
        before.push_back(c);
    }
    return before;
}

// A "T40" transmission target takes its white reference on its first page only, before the first
// column: with "GC4" in calibration mode 1, else below the last column.
TEST_F(ColumnScanLine, TransmissionTargetTakesItsReferenceOnPageOne)
{
    device.Identify({.model = "Zudiruv T40", .firmware = 419, .modelCode = 50});
    device->table.s_nXYTableWhiteRefXT = 3700;
    int below[2] = {};
    ASSERT_EQ(device->GetPatchPosition(&target, 9, 10, &below[0], &below[1]), 1);
    const std::string move = "PA" + std::to_string(below[0]) + "," + std::to_string(below[1]) + ";";
    struct Case {
        int calibrationMode, page;
        std::vector<std::string> expected; // in order, before the first scan
    };
    const Case cases[] = {
        {1, 1, {"V51=3700\\r", "GC4\\r"}},
        {0, 1, {move, "V51=" + std::to_string(below[0]) + "\\r"}},
        {1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "calibration mode " << c.calibrationMode << " page " << c.page);
        EXPECT_EQ(sim.Control("clear"), "ok");
        target.AutoPositioning_Mode = 2;
        target.Calibration_Mode = c.calibrationMode;
        target.Current_Page = c.page;
        device->measuring.MeasuringMode = 0;
        EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 1);
        const auto before = BeforeFirstScan(sim.Commands());
        std::vector<std::string> seen;
        for (const auto& command : before)
            if (command.rfind("V51=", 0) == 0 || command == "GC4\\r" || command.find(move) != std::string::npos)
                seen.push_back(command.find(move) != std::string::npos ? move : command);
        // The white calibration of the first column follows with its own moves and "GC4".
        if (c.expected.empty())
            EXPECT_TRUE(seen.empty());
        else
            EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + std::min(seen.size(), c.expected.size())),
                      c.expected);
        EXPECT_EQ(Sent("ML=").size(), 10u);
    }
}

// The progressor's call after which the simulator refuses every white reading ("M0"), so that each
// calibration from then on fails.
int RefuseWhitesAfter = -1;
tessora::test::SimulatorProcess* RefusingSim = nullptr;

void RefuseWhitesOnCue(int row, int column)
{
    RecordProgress(row, column);
    if (RefusingSim && static_cast<int>(Progress().size()) == RefuseWhitesAfter)
        RefusingSim->Control("refuse M0 1000");
}

// A column read against a white that failed would store colours measured against no valid white as
// measured patches. A failed calibration fails the column before its scan, with the library's
// error; a whole target stops there, and a line measured after it calibrates again first.
TEST_F(ColumnScanLine, AFailedCalibrationScansNoColumnAfterIt)
{
    device.Identify({.model = "Zudiruv T40", .firmware = 419, .modelCode = 50});
    device->handlers.Progressor = RefuseWhitesOnCue;
    RefusingSim = &sim;
    struct Case {
        const char* what;
        bool wholeTarget;
        int line;          // of a single line
        int refuseAfter;   // readings before the whites are refused
        std::size_t scans; // "ML=" sent
        std::vector<int> measured;
    };
    const std::vector<int> none(10, 0);
    std::vector<int> eightColumns(10, 10);
    eightColumns[8] = eightColumns[9] = 0;
    const Case cases[] = {
        {"line 0 calibrates and fails", false, 0, 0, 0, none},
        {"line 1 after it calibrates again and fails", false, 1, 0, 0, none},
        {"a whole target fails at its first column", true, 0, 0, 0, none},
        // 10 rows: the whole target calibrates again at line 8.
        {"a whole target fails at its second calibration", true, 0, 80, 8, eightColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tessora::test::LayTarget(device, target, 10, 10));
        device->measuring.MeasuringMode = 1;
        device->calibration.s_nCalibrationFrequency = 0;
        Progress().clear();
        EXPECT_EQ(sim.Control("clear"), "ok"); // and the refusals of the case before
        RefuseWhitesAfter = c.refuseAfter;
        if (c.refuseAfter == 0) {
            EXPECT_EQ(sim.Control("refuse M0 1000"), "ok");
        }
        device->run.nLastError = 0;

        if (c.wholeTarget) {
            EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 0);
        } else {
            EXPECT_EQ(Zudiruv_MeasureLine_d(&target, c.line, &*device), 0);
        }
        const auto sent = sim.Commands();
        EXPECT_GT(std::count(sent.begin(), sent.end(), "M0\\r"), 0) << "a white was asked";
        EXPECT_EQ(Sent("ML=").size(), c.scans);
        EXPECT_EQ(MeasuredPerColumn(target), c.measured);
        EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 0);
        EXPECT_NE(device->run.nLastError, 0) << "the calibration's error reaches the client";
    }
    RefusingSim = nullptr;
    EXPECT_EQ(sim.Control("clear"), "ok");
}

class PivraColumnScan : public LineMeasuring {
protected:
    PivraColumnScan() : LineMeasuring("pivra") {}
};

// The unit restarted in the middle of a page (its link lost, the library connected to it again):
// the new session holds no white of the unit, only its placeholder. A column measured then on a
// line the column scan does not calibrate before takes the unit's white first, and reads as it does
// against a white taken on purpose (read against the placeholder it lay 3 to 12 delta E off, each
// patch nearest another one).
TEST_F(PivraColumnScan, AColumnMeasuredInANewSessionTakesTheUnitsWhiteFirst)
{
    device.Identify({.model = "Zudiruv Pivra", .firmware = 372, .modelCode = 50});
    device->measuring.MeasuringMode = 1;
    ASSERT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 1) << "line 0 calibrates";
    ASSERT_EQ(Zudiruv_MeasureLine_d(&target, 1, &*device), 1);

    // The session's files go beside the simulator's socket, which the simulator removes.
    const std::string folder = sim.usbSocket.substr(0, sim.usbSocket.rfind('/'));
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() { std::remove(path.c_str()); }
    } const parameters{folder + "/Zudiruv_ini.txt"};
    ASSERT_EQ(device->Init(0, 0), 1) << "a new session";
    ASSERT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 0);
    device->measuring.MeasuringMode = 1;
    ASSERT_EQ(sim.Control("clear"), "ok");
    ASSERT_EQ(Zudiruv_MeasureLine_d(&target, 2, &*device), 1);
    const auto sent = sim.Commands();
    const auto white = std::find(sent.begin(), sent.end(), "M0\\r");
    const auto scan = std::find_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("ML=", 0) == 0; });
    ASSERT_NE(scan, sent.end());
    EXPECT_LT(white, scan) << "a white before the scan: " << ::testing::PrintToString(sent);
    std::vector<ZudiruvData> continued;
    for (int row = 0; row < 10; ++row)
        continued.push_back(*kandrel::TargetPatch(target, row, 2));

    ASSERT_EQ(device->Calibrate(), 1);
    ASSERT_EQ(Zudiruv_MeasureLine_d(&target, 2, &*device), 1);
    for (int row = 0; row < 10; ++row) {
        const ZudiruvData& r = *kandrel::TargetPatch(target, row, 2);
        EXPECT_LT(DeltaE(continued[static_cast<std::size_t>(row)], {r.Lab_L, r.Lab_a, r.Lab_b}), 0.5) << "row " << row;
    }
}

class VqColumnTarget : public LineMeasuring {
protected:
    VqColumnTarget() : LineMeasuring("pivra-vq") {}
};

// In a whole target the "-vq" scanners calibrate ("L1" twice) once per page width; the other
// column scanners at their own interval (every 8th column for 10 rows).
TEST_F(VqColumnTarget, WholeTargetCalibratesOncePerPageWidth)
{
    device.Identify({.firmware = 695, .modelCode = 50});
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"Zudiruv PIVRA-VQ RT", {2, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {"Zudiruv Pivra", {2, 0, 1, 0, 1, 0, 1, 0, 2, 0}},
    };
    for (const auto& [model, expected] : cases) {
        SCOPED_TRACE(model);
        device.Identify({.model = model});
        EXPECT_EQ(sim.Control("clear"), "ok");
        device->measuring.MeasuringMode = 1;
        EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 1);
        // "L1" commands before each column's scan.
        std::vector<int> lamps;
        int count = 0;
        for (const auto& command : sim.Commands()) {
            if (command == "L1\\r")
                ++count;
            else if (command.rfind("ML=", 0) == 0) {
                lamps.push_back(count);
                count = 0;
            }
        }
        EXPECT_EQ(lamps, expected);
    }
}

// A strip of one patch has no step between patches.
TEST_F(LineMeasuring, OneColumnDensityStripMeasuresItsPatch)
{
    std::snprintf(target.File_Format, sizeof target.File_Format, "QUENVARI Density");
    ASSERT_TRUE(tessora::test::LayTarget(device, target, 1, 1));
    EXPECT_EQ(Zudiruv_MeasureTarget_d(&target, &*device), 1);
    EXPECT_EQ(Progress().size(), 1u);
    EXPECT_GT(kandrel::TargetPatch(target, 0, 0)->Lab_L, 0.0);
}

} // namespace
