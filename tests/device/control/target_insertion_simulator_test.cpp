// Inserting a target on a table unit against the instrument simulator: the command sequence up to the
// operator's key and the unit finding the target, compared with the golden transcripts in golden/.
#include "SimulatedTableUnit.h"
#include "TestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "kandrel/calibration.h"
#include "kandrel/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessora::test::GoldenTranscript;
using tessora::test::LinkTestDevice;
using tessora::test::SetUpTableUnit;
using tessora::test::SimulatorProcess;

namespace {

struct InsertionCase {
    const char* name;
    const char* persona;
    const char* model;
    int firmware;
    int modelCode;
    int whiteInserted; // what "GWI" reports
};

class TargetInsertion : public ::testing::TestWithParam<InsertionCase> {
protected:
    TargetInsertion() : sim(GetParam().persona) {}

    void SetUp() override
    {
        const InsertionCase& c = GetParam();
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("firmware " + std::to_string(c.firmware)), "ok");
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, c.firmware));
        SetUpTableUnit(device, c.model, c.modelCode);
        device->table.s_nXYTableHomeX = 100;
        device->table.s_nXYTableHomeY = 50;
        // The head stands somewhere on the table when the operator is asked for the target.
        ASSERT_EQ(device.protocol().moveabsxy(1500, 800), 1);
        ASSERT_EQ(sim.Control("clear"), "ok");
        ASSERT_EQ(sim.Control("whiteinserted " + std::to_string(c.whiteInserted)), "ok");
    }

    std::string Shown()
    {
        std::string shown;
        for (const auto& s : sim.Commands())
            shown += s + "\n";
        return shown;
    }

    SimulatorProcess sim;
    LinkTestDevice device;
};

TEST_P(TargetInsertion, WaitsForTheKeyThenFindsTheTarget)
{
    ASSERT_EQ(sim.Control("keyafter 2"), "ok");
    EXPECT_EQ(Zudiruv_InsertTarget_d(300, &*device), 1);
    EXPECT_EQ(sim.Commands(), GoldenTranscript(std::string("insert_") + GetParam().name)) << Shown();
}

TEST_P(TargetInsertion, NoKeyWithinTheTimeOutIsNoTarget)
{
    ASSERT_EQ(sim.Control("key 0"), "ok");
    EXPECT_EQ(Zudiruv_InsertTarget_d(1, &*device), 0);
    for (const auto& s : sim.Commands())
        EXPECT_EQ(s.rfind("FT=", 0), std::string::npos) << "the target is not looked for";
}

INSTANTIATE_TEST_SUITE_P(Tables, TargetInsertion,
                         ::testing::Values(InsertionCase{"t100", "t100", "Zudiruv T100", 695, 1000, 1},
                                           InsertionCase{"pivra_vq_white_in", "pivra-vq", "Zudiruv PIVRA-VQ RT", 720,
                                                         50, 1},
                                           InsertionCase{"pivra_vq_white_out", "pivra-vq", "Zudiruv PIVRA-VQ RT",
                                                         720, 50, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the operator `scripts/run` seats at the table, the insertion takes the sheet in without a hand
// on the key: the key comes after each reset.
struct OperatorCase {
    const char* name;
    const char* persona;
    const char* model;
    int firmware;
    int modelCode;
};

class OperatorAtTheTable : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorAtTheTable, TakesEverySheetIn)
{
    const OperatorCase& c = GetParam();
    SimulatorProcess sim(c.persona);
    ASSERT_TRUE(sim.Started());
    LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, c.firmware));
    SetUpTableUnit(device, c.model, c.modelCode);
    device->table.s_nXYTableHomeX = 100;
    device->table.s_nXYTableHomeY = 100;
    ASSERT_EQ(sim.Control("operator 1"), "ok");
    // The unit as a session leaves it (its white standard read, calibrated): old firmware finds the
    // sheet by reading it against the dark table above it.
    CZudiruvOperations& d = *device;
    d.measuring.MeasuringMode = 1;
    d.measuring.s_nIntTime = 100;
    d.corrections.s_nStraylightOn = 0;
    d.table.s_nXYTableWhiteRefX = 3600;
    d.table.s_nXYTableWhiteRefY = 200;
    d.measuring.s_ZudiruvData.Slope_Factor = 1.0;
    d.measuring.s_ZudiruvData.Integration_Time = 100;
    for (double& w : d.measuring.s_ZudiruvData.White_Standard)
        w = 0.95;
    SetSimulatedWavelengthScale(d, c.modelCode);
    d.Protocol.ResetSpectralCache();
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    EXPECT_EQ(Zudiruv_InsertTarget_d(30, &*device), 1);
    EXPECT_EQ(Zudiruv_InsertTarget_d(30, &*device), 1) << "the next sheet too";
}

INSTANTIATE_TEST_SUITE_P(Firmware, OperatorAtTheTable,
                         ::testing::Values(OperatorCase{"t100", "t100", "Zudiruv T100", 695, 1000},
                                           OperatorCase{"t50", "t50", "Zudiruv T50 RT", 360, 50},
                                           // Old firmware: the unit walks from home until it sees the sheet's edge.
                                           OperatorCase{"t50_edge_search", "t50", "Zudiruv T50 RT", 319, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
