// Line and target measuring against the instrument simulator: readings streamed from its virtual
// chart must land in the right patches with the chart's colours.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "formats/TargetRecord.h"
#include "kandrel/lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

std::string Python(const std::string& code)
{
    const std::string command = "PYTHONPATH=" TESSORA_SOURCE_DIR "/simulator /usr/bin/python3 -c '" + code + "'";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::vector<double> Numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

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
        Cancelling->s_bCancel = 1;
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
        kandrel::Clock::setScaleForTests(10.0);
        std::snprintf(device->s_pModel, sizeof device->s_pModel, "Zudiruv T100");
        device.protocol().nModelCode = 1000;
        device.protocol().bTableCommands = 1;
        device->s_nXYTableMaxX = 4000;
        device->s_nXYTableMaxY = 3000;
        // Target measuring calibrates on the simulator's white tile between lines.
        device->s_nXYTableWhiteRefX = 3600;
        device->s_nXYTableWhiteRefY = 200;
        device->MeasuringMode = 1;
        device->s_nStraylightOn = 0;
        device->s_fA0 = 300.0;
        device->s_fA1 = 2.1;
        device->s_fA2 = -0.0006;
        device.protocol().ResetSpectralCache();
        Calibrate();
        device->Progressor = RecordProgress;
        Progress().clear();
        Cancelling = nullptr;

        target.Patches_X = 10;
        target.Patches_Y = 10;
        target.Number_of_Pages = 1;
        target.Number_of_Patches = 100;
        target.Target_Size_X = 100.0;
        target.Target_Size_Y = 100.0;
        const int xs[4] = {1000, 3000, 3000, 1000}, ys[4] = {500, 500, 2500, 2500};
        for (int k = 0; k < 4; ++k) {
            target.Corner_X[k] = xs[k];
            target.Corner_Y[k] = ys[k];
        }
        target.Fast_Measuring_Mode = 1;
        ASSERT_EQ(device->InitTarget(&target), 1);
    }

    void TearDown() override { kandrel::FreeTarget(&target); }

    // White and dark counts of the simulator's sensor, as a white calibration would leave them.
    void Calibrate()
    {
        const std::string code = "from kandrelsim import sensor; c=(300.0,2.1,-0.0006); w=[0.95]*41; "
                                 "print(*sensor.counts(w,1000,c,100,False)); print(*sensor.counts(w,1000,c))";
        const std::vector<double> v = Numbers(Python(code));
        ASSERT_EQ(v.size(), 512u);
        ZudiruvData& r = device->s_ZudiruvData;
        r.Slope_Factor = 1.0;
        for (int i = 0; i < ZUDIRUV_BANDS; ++i)
            r.White_Standard[i] = 0.95;
        for (int p = 0; p < 256; ++p) {
            r.Dark_Counts[p] = static_cast<std::uint32_t>(v[p]);
            r.Raw_Counts[p] = static_cast<std::uint32_t>(v[256 + p]);
        }
        device.protocol().Saveref();
    }

    // L*a*b* of the chart's spectrum at each table position.
    std::vector<std::array<double, 3>> Truth(const std::vector<std::pair<int, int>>& positions)
    {
        std::string list;
        for (auto [x, y] : positions)
            list += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
        const std::vector<double> v = Numbers(Python(
            "from kandrelsim.chart import Chart; ch=Chart((1000,500),(3000,500),(3000,2500),10,10)\n"
            "for x,y in [" + list + "]: print(*ch.spectrum_at(x,y))"));
        std::vector<std::array<double, 3>> out;
        // Colour values under the illuminant and observer the target set on the device.
        auto truth = std::make_unique<CZudiruvOperations>(nullptr);
        truth->s_nIlluminant = device->s_nIlluminant;
        truth->s_nObserver = device->s_nObserver;
        for (std::size_t k = 0; k + 41 <= v.size(); k += 41) {
            std::copy(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(k) + 41,
                      truth->s_ZudiruvData.Spectrum);
            truth->CalculateColorVal(truth->s_nIlluminant, truth->s_nObserver);
            out.push_back({truth->s_ZudiruvData.Lab_L, truth->s_ZudiruvData.Lab_a, truth->s_ZudiruvData.Lab_b});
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

TEST_F(LineMeasuring, StepModeAveragesEveryReadingOfAPatch)
{
    kandrel::Clock::setScaleForTests(1.0); // every spot reading arrives within its real wait
    target.Fast_Measuring_Mode = 0;
    target.Patches_X = 3;
    target.Number_of_Measurements_per_Patch_x = 3;
    target.Number_of_Measurements_per_Patch_y = 2;
    ASSERT_EQ(device->InitTarget(&target), 1);
    EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 0, &*device), 1);
    EXPECT_EQ(Sent("M1").size(), 18u) << "3 patches x 3 x 2 readings";
    EXPECT_EQ(Progress().size(), 3u);
}

class HandheldLine : public LineMeasuring {
protected:
    HandheldLine() : LineMeasuring("nox") {}
};

TEST_F(HandheldLine, LineCommandAndAcknowledgementsFollowTheFirmware)
{
    std::snprintf(device->s_pModel, sizeof device->s_pModel, "Zudiruv nox");
    device.protocol().nModelCode = 50;
    for (int firmware : {626, 627}) {
        SCOPED_TRACE(firmware);
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(sim.Control("firmware " + std::to_string(firmware)), "ok");
        device.protocol().nFirmwareVersion = firmware;
        EXPECT_EQ(Zudiruv_MeasureLine_d(&target, 2, &*device), 1);
        const char* word = firmware > 626 ? "ML6=" : "ML3=";
        ASSERT_EQ(Sent(word).size(), 1u);
        EXPECT_EQ(Sent(word)[0], std::string(word) + "10,10,1,100,100.0,100.0,1,2,0\\r");
        EXPECT_EQ(Sent("OK").size(), firmware > 626 ? 10u : 0u);
    }
}

} // namespace
