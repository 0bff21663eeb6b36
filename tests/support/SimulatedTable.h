// The device library's link to an instrument simulator over TCP, set up as the table the test chart
// (TableChart.h) lies on: the table's limits and the white tile that target measuring calibrates on.
// Header-only, for the measuring tests of every folder.
#pragma once

#include "support/SimulatorFixture.h"

#include <kandrel/link.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>

#include <gtest/gtest.h>

namespace tessora::test {

// Opens the link on the simulator's port (a process started elsewhere, too) and initialises the
// unit; the cancel flag starts cleared.
inline ::testing::AssertionResult ConnectSimulatedTable(int tcpPort)
{
    Zudiruv_Set_s_nEnableSocket(1);
    if (Zudiruv_OpenTcpConnection("127.0.0.1", tcpPort) != 1)
        return ::testing::AssertionFailure() << "no TCP link to the simulator on port " << tcpPort;
    if (Zudiruv_Init(0, 0) == 0)
        return ::testing::AssertionFailure() << "the simulator on port " << tcpPort << " does not initialise";
    Zudiruv_Set_s_bCancel(0);
    Zudiruv_Set_s_nXYTableMaxX(4000);
    Zudiruv_Set_s_nXYTableMaxY(3000);
    Zudiruv_Set_s_nXYTableWhiteRefX(3600);
    Zudiruv_Set_s_nXYTableWhiteRefY(200);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ConnectSimulatedTable(const SimulatorProcess& sim)
{
    if (!sim.Started())
        return ::testing::AssertionFailure() << "the simulator did not start";
    return ConnectSimulatedTable(sim.tcpPort);
}

} // namespace tessora::test
