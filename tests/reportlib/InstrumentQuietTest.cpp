// A report run never talks to an instrument: neither to one the program has linked nor to one
// the USB driver offers. Its own program, so the device library starts uninitialised.
#include "../support/SimulatorFixture.h"
#include "ReportFixture.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrelvlt/kandrelvlt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using tessora::test::SimulatorProcess;
using tessora::test::VltFolder;

namespace {

// A complete job up to the evaluation: the run reads the job and the tolerance set.
std::string jobThatLoads(const VltFolder& vlt)
{
    return vlt.xmlJob("press.xml", tessora::test::vltJobKeys());
}

TEST(ReportRunInstrument, NothingLinkedOpensNoLinkToAnOfferedUsbDevice)
{
    SimulatorProcess sim("t100");
    ASSERT_TRUE(sim.Started());
    const std::string record = sim.usbSocket + ".record";
    ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
    ::setenv("KANDREL_SIMFTDI_SOCKET", sim.usbSocket.c_str(), 1);
    ::setenv("KANDREL_SIMFTDI_RECORD", record.c_str(), 1);
    ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T100", 1);
    ASSERT_EQ(Zudiruv_Get_s_bLibraryInitialized(), 0);

    VltFolder vlt;
    Zudiruv_Generate_Xml_VltReport(jobThatLoads(vlt).c_str(), (vlt.folder + "/Measurements/m").c_str(), vlt.folder.c_str());
    EXPECT_EQ(Zudiruv_Get_s_bLibraryInitialized(), 1) << "the run made the library object";
    std::ifstream opened(record);
    std::string bytes((std::istreambuf_iterator<char>(opened)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes.empty()) << "the stand-in driver saw: " << bytes;
    EXPECT_TRUE(sim.Entries("cmd").empty());
    ::unlink(record.c_str());
}

TEST(ReportRunInstrument, ALinkedInstrumentHearsNothing)
{
    SimulatorProcess sim("t100");
    ASSERT_TRUE(sim.Started());
    Zudiruv_InitLibrary_d(1);
    ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
    // The simulator records the connection on its own time; let it arrive before clearing.
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
        return std::any_of(t.begin(), t.end(), [](const auto& e) { return !e.empty() && e[0] == "connect"; });
    }));
    ASSERT_EQ(sim.Control("clear"), "ok");

    VltFolder vlt;
    Zudiruv_Generate_Xml_VltReport(jobThatLoads(vlt).c_str(), (vlt.folder + "/Measurements/m").c_str(), vlt.folder.c_str());
    EXPECT_EQ(Zudiruv_CheckTcpConnection(), 1) << "the link is still open";
    for (const auto& entry : sim.Transcript()) {
        std::string line;
        for (const std::string& field : entry)
            line += field + " | ";
        ADD_FAILURE() << "the instrument heard: " << line;
    }
}

} // namespace
