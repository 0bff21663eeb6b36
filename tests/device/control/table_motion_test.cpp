// Table moves and the position query against the instrument simulator's table.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "kandrel/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

// Runs the table functions over a TCP link to the simulator, with travel limits of 4000 by 3000
// and firmware 695. The simulator has to be started before the connection is made; since device is
// declared after sim, it is destroyed first, while the simulator object still exists.
class TableMotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 695));
        device->table.s_nXYTableMaxX = 4000;
        device->table.s_nXYTableMaxY = 3000;
        device.protocol().bTableCommands = 1; // set by the identification of a table model
    }


    SimulatorProcess sim;
    LinkTestDevice device;
};

TEST_F(TableMotion, AbsoluteMoveIsSentUnchangedAndStoredLimited)
{
    EXPECT_EQ(Zudiruv_moveabsxy_d(5000, 100, &*device), 1);
    EXPECT_EQ(device.protocol().nTablePosX, 4000);
    EXPECT_EQ(device.protocol().nTablePosY, 100);
    EXPECT_EQ(Zudiruv_get_xpos_d(&*device), 4000) << "the simulated table stops at its travel too";
    EXPECT_EQ(device.protocol().nTablePosY, 100);
    const auto sent = sim.Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "GL=PA5000,100;\\n\\r");
}

// From x = 10 a step of -20 would end at -10 and is refused. From 3980 a step of 20 ends exactly
// on the limit of 4000 and is allowed, while y = 3001 is one past its limit.
TEST_F(TableMotion, RelativeMoveBeyondTheTableIsRefused)
{
    ASSERT_EQ(Zudiruv_moveabsxy_d(10, 0, &*device), 1);
    EXPECT_EQ(Zudiruv_moverelxy_d(-20, 0, &*device), 0);
    EXPECT_EQ(device.protocol().nTablePosX, 10);
    ASSERT_EQ(Zudiruv_moveabsxy_d(3980, 0, &*device), 1);
    EXPECT_EQ(Zudiruv_moverelxy_d(20, 0, &*device), 1);
    EXPECT_EQ(Zudiruv_moverelxy_d(0, 3001, &*device), 0);
    EXPECT_EQ(Zudiruv_get_xpos_d(&*device), 4000);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"GL=PA10,0;\\n\\r", "GL=PA3980,0;\\n\\r", "GL=PR20,0;\\n\\r",
                                                    "GXY\\r"}))
        << "refused moves send nothing";
}

// At firmware 349 the query sends nothing and returns the stored x, so the 1234 put there directly
// comes back.
TEST_F(TableMotion, OldFirmwareAnswersFromTheStoredPosition)
{
    device.Identify({.firmware = 349});
    device.protocol().nTablePosX = 1234;
    EXPECT_EQ(Zudiruv_get_xpos_d(&*device), 1234);
    EXPECT_TRUE(sim.Commands().empty());
}

} // namespace
