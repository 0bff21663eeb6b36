// The calibration command sequence of each model family against the instrument simulator, compared
// with the golden transcripts in golden/.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "kandrel/calibration.h"
#include "kandrel/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

struct CalibrationCase {
    const char* persona;
    const char* model;
    int firmware;
    int modelCode;
    int measuringMode;
    bool tableCommands;
};

std::vector<std::string> Golden(const std::string& persona)
{
    std::ifstream in(std::string(TESSORA_SOURCE_DIR) + "/tests/device/control/golden/calibration_" + persona + ".txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CalibrationSequence : public ::testing::TestWithParam<CalibrationCase> {
protected:
    CalibrationSequence() : sim(GetParam().persona) {}

    void SetUp() override
    {
        const CalibrationCase& c = GetParam();
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, c.firmware));
        std::snprintf(device->s_pModel, sizeof device->s_pModel, "%s", c.model);
        device.protocol().nModelCode = c.modelCode;
        device.protocol().bTableCommands = c.tableCommands ? 1 : 0;
        device->MeasuringMode = c.measuringMode;
        device->s_nIntTime = 100;
        device->s_nXYTableMaxX = 4000;
        device->s_nXYTableMaxY = 3000;
        device->s_nXYTableWhiteRefX = 3600;
        device->s_nXYTableWhiteRefY = 200;
        device->s_ZudiruvData.Integration_Time = 100;
        kandrel::Clock::setScaleForTests(20.0);
    }

    SimulatorProcess sim;
    LinkTestDevice device;
};

TEST_P(CalibrationSequence, MatchesTheGoldenTranscript)
{
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    const auto sent = sim.Commands();
    std::string shown;
    for (const auto& s : sent)
        shown += s + "\n";
    EXPECT_EQ(sent, Golden(GetParam().persona)) << shown;
    EXPECT_EQ(device.protocol().bPortClosed, 0);
}

INSTANTIATE_TEST_SUITE_P(Personas, CalibrationSequence,
                         ::testing::Values(CalibrationCase{"t100", "Zudiruv T100", 695, 1000, 1, true},
                                           CalibrationCase{"t50", "Zudiruv T50", 319, 50, 1, true},
                                           CalibrationCase{"pivra", "Zudiruv Pivra", 372, 50, 0, true},
                                           CalibrationCase{"nox", "Zudiruv nox", 580, 50, 1, false}),
                         [](const auto& info) { return std::string(info.param.persona); });

// The handheld unit skips a calibration while its calibration tag (the condition set with "SMC=" and
// two check values) stays the same, and calibrates again once the unit changes it.
TEST(HandheldCalibration, UnchangedTagSkipsTheReadings)
{
    SimulatorProcess sim("nox");
    LinkTestDevice device;
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 580));
    std::snprintf(device->s_pModel, sizeof device->s_pModel, "Zudiruv nox");
    device->MeasuringMode = 1;
    kandrel::Clock::setScaleForTests(20.0);
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    EXPECT_STREQ(device.protocol().LastCalibrationTag, "GCT=0,2,3\r");
    EXPECT_EQ(device->s_ZudiruvData.White_Calibrated, 1);

    std::size_t first = sim.Commands().size();
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    auto sent = sim.Commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(first), sent.end()),
              (std::vector<std::string>{"SMC=0\\r", "GCT\\r"}));
    EXPECT_EQ(device->s_ZudiruvData.White_Calibrated, 0);

    ASSERT_EQ(sim.Control("calibrationtag 2,4"), "ok");
    first = sim.Commands().size();
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    sent = sim.Commands();
    EXPECT_GT(sent.size(), first + 2) << "a changed tag calibrates again";
    EXPECT_STREQ(device.protocol().LastCalibrationTag, "GCT=0,2,4\r");
    EXPECT_EQ(device->s_ZudiruvData.White_Calibrated, 1);
}

} // namespace
