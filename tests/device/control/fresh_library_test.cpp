// A target parsed on a library nothing has initialised yet, after the program connected its device:
// the parse must not initialise the library on the way (which would close the global device's link).
// A program of its own, so that the library starts uninitialised.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "formats/TargetRecord.h"
#include "kandrel/calibration.h"
#include "kandrel/library.h"
#include "kandrel/target.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

TEST(FreshLibrary, ParsingATargetKeepsTheConnectedLink)
{
    ASSERT_EQ(Zudiruv_Get_s_bLibraryInitialized(), 0) << "needs a library nothing has initialised yet";
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 695));
    device.Identify({.model = "Zudiruv T100", .modelCode = 1000});

    ZudiruvTarget target{};
    EXPECT_EQ(Zudiruv_ParseFile(&target, nullptr), 1);
    EXPECT_NE(std::string(target.Originator_Line).find(kandrel::LibraryVersionText()), std::string::npos);
    kandrel::FreeTarget(&target);

    EXPECT_EQ(GlobalDeviceInstance, &*device);
    EXPECT_EQ(device.protocol().bPortClosed, 0);
    EXPECT_EQ(Zudiruv_GetDark(), 1) << "the link still answers";
}

} // namespace
