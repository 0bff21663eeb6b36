// The service report: its checks on the white readings, and the three report variants written
// against the instrument simulator and compared with golden texts (creation date masked).
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "control/ServiceReport.h"
#include "object/Library.h"

#include "kandrel/errors.h"
#include "kandrel/library.h"
#include "kandrel/service.h"
#include "kandrel/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

// ---- the checks of one white reading ----

struct WhiteCheckCase {
    const char* name;
    kandrel::CheckResult (*check)(double, long);
    double deltaE;
    long integrationTime;
    const char* line;
    int level;
};

kandrel::CheckResult ModularReflection(double dE, long)
{
    return kandrel::CheckModularReflectionWhite(dE);
}
kandrel::CheckResult ReflectionRepeat(double dE, long)
{
    return kandrel::CheckReflectionRepeat(dE, kandrel::kReflectionRepeatOk);
}
kandrel::CheckResult TransmissionRepeat(double dE, long)
{
    return kandrel::CheckTransmissionRepeat(dE, kandrel::kVerifyTransmissionOk);
}

class WhiteChecks : public ::testing::TestWithParam<WhiteCheckCase> {};

TEST_P(WhiteChecks, WriteTheirLineAndRaiseTheVerdict)
{
    const WhiteCheckCase& c = GetParam();
    const kandrel::CheckResult result = c.check(c.deltaE, c.integrationTime);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.level, c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhiteChecks,
    ::testing::Values(
        WhiteCheckCase{"LowDeltaE", kandrel::CheckReflectionWhite, 2.5, 120,
                       "Warning: Check Reflection Reference White, 2.5\n", 2},
        WhiteCheckCase{"LongTimeOnly", kandrel::CheckReflectionWhite, 5.0, 160,
                       "Error: Integration Time too long. Check Measuring Lamp and Reflection Reference White\n", 3},
        WhiteCheckCase{"TimeLimit", kandrel::CheckReflectionWhite, 5.0, 151,
                       "Error: Integration Time too long. Check Measuring Lamp and Reflection Reference White\n", 3},
        WhiteCheckCase{"ReflectionPasses", kandrel::CheckReflectionWhite, 5.0, 150, "", 1},
        WhiteCheckCase{"HighDeltaE", kandrel::CheckReflectionWhite, 20.5, 100,
                       "Warning: Check Reflection Reference White, 20.5\n", 2},
        WhiteCheckCase{"ModularBelowOne", ModularReflection, 0.8, 0, "Warning: Check Reflection Reference White, 0.8\n",
                       2},
        WhiteCheckCase{"ModularPasses", ModularReflection, 2.0, 0, "", 1},
        WhiteCheckCase{"RepeatOk", ReflectionRepeat, 0.4, 0,
                       "Repeat Measurement on Reflection Reference White: 0.4\tOK\n", 1},
        WhiteCheckCase{"RepeatTooFar", ReflectionRepeat, 1.2, 0, "Error: Check Reflection Reference White, 1.2\n", 3},
        WhiteCheckCase{"TransmissionTimeOnly", kandrel::CheckTransmissionWhite, 9.0, 700,
                       "Error: Integration Time too long. Check/Replace Transmission Measuring Lamp\n", 3},
        WhiteCheckCase{"TransmissionLamp", kandrel::CheckTransmissionWhite, 3.5, 650,
                       "Warning: Check/Replace Transmission Measuring Lamp\n", 2},
        WhiteCheckCase{"TransmissionRepeatOk", TransmissionRepeat, 0.25, 0, "Verify Transmission Calibration: 0.250\tOK\n",
                       1},
        WhiteCheckCase{"TransmissionRepeatFails", TransmissionRepeat, 1.5, 0, "Error on Transmission Calibration: 1.5\n",
                       3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceReportPath, FolderIsTakenAfterTheDrive)
{
    EXPECT_EQ(kandrel::ReportFolderOf("/home/a/report.txt"), "/home/a/");
    EXPECT_EQ(kandrel::ReportFolderOf("C:\\Reports\\r.txt"), "\\Reports\\");
    EXPECT_EQ(kandrel::ReportFolderOf("report.txt"), "");
}

// ---- the report against the simulator ----

namespace {

std::vector<std::string> prompts;
SimulatorProcess* promptedSimulator = nullptr;

// The operator: answers each prompt, moving the reference-white slider where the unit asks for it.
// Set by a test: the operator cancels the report when asked to move the head.
bool cancelAtHead = false;

int Operator(const char* text, const char** parameters, void* device)
{
    prompts.emplace_back(std::string(text) + (parameters && parameters[0] ? parameters[0] : ""));
    const std::string t = text;
    if (promptedSimulator && t.find("Insert the Reference White Slider") != std::string::npos)
        promptedSimulator->Control("slider calibration");
    if (promptedSimulator && t.find("Slider to the Home position") != std::string::npos)
        promptedSimulator->Control("slider home");
    if (cancelAtHead && t.find("Please move the Head") != std::string::npos)
        static_cast<CZudiruvOperations*>(device)->run.s_bCancel = 1;
    return 0;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report with its creation time and the library's version masked, and the measured values
// reduced to their format: the golden texts hold the report's lines and numbers' shapes, not the
// simulated sensor's exact colours.
std::string Masked(std::string text)
{
    const std::string version = kandrel::LibraryVersionText();
    for (std::size_t at; (at = text.find(version)) != std::string::npos;)
        text.replace(at, version.size(), "<library>");
    const std::string key = "CREATED             \"";
    const std::size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at + key.size(), text.find('"', at + key.size()) - at - key.size(), "<date>");
    // Decimals keep their count of places; the signal of a factor-table row becomes "#".
    const std::size_t body = text.find('\n', text.find("VERSION")) + 1; // the header stays as written
    std::string shaped = text.substr(0, body);
    const std::regex decimal(R"(-?\d+\.(\d+))");
    auto last = text.cbegin() + static_cast<long>(body);
    for (std::sregex_iterator m(last, text.cend(), decimal), end; m != end; ++m) {
        shaped.append(last, (*m)[0].first);
        shaped += "#." + std::string(static_cast<std::size_t>((*m)[1].length()), '#');
        last = (*m)[0].second;
    }
    shaped.append(last, text.cend());
    return std::regex_replace(shaped, std::regex(R"((\n\d{3} #\.####) +\d+\r)"), "$1 #\r");
}

std::string Golden(const std::string& name)
{
    return ReadFile(fs::path(TESSORA_SOURCE_DIR) / "tests/device/control/golden" / ("service_report_" + name + ".txt"));
}

class ServiceReport : public ::testing::Test {
protected:
    void Start(const char* persona, int firmware = 0)
    {
        sim = std::make_unique<SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        if (firmware) {
            ASSERT_EQ(sim->Control("firmware " + std::to_string(firmware)), "ok");
        }
        device = std::make_unique<LinkTestDevice>();
        // The clock runs in real time: a faster one shortens the link's own waits too (the 2 s for a
        // command frame's acknowledgement), and a loaded machine's simulator misses them.
        ASSERT_TRUE(device->ConnectTcp(sim->tcpPort, 600));
        folder = fs::temp_directory_path() / ("kandrel-servicereport-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "library");
        std::snprintf((*device)->paths.s_pZudiruvPath, sizeof (*device)->paths.s_pZudiruvPath, "%s",
                      (folder / "library").c_str());
        ASSERT_GT((*device).protocol().IdentifyModel(), 0);
        // Parameter 80 off: the library folder has no straylight matrix of the simulated units.
        ASSERT_EQ((*device).protocol().SendCommand("V80=0\r"), 1);
        ASSERT_GT((*device)->LoadParameters(), 0);
        // The pixel scale of the simulator's sensor.
        CZudiruvOperations& d = Device();
        if (d.Protocol.nModelCode == 50) {
            d.corrections.s_nFitOrder = 1;
            d.corrections.s_fA0 = 1.95;
            d.corrections.s_fA1 = 318.0;
            d.corrections.s_fA2 = 0.0;
            d.Protocol.ResetSpectralCache();
        }
        Zudiruv_Set_s_pProgrammVersion("Tessora 1.0");
        prompts.clear();
        promptedSimulator = sim.get();
        Device().Protocol.WarningBoxHandler = Operator;
        Device().Protocol.WarningBoxUserValue = &Device();
        cancelAtHead = false;
    }

    void TearDown() override
    {
        promptedSimulator = nullptr;
        device.reset();
        if (!folder.empty())
            fs::remove_all(folder);
    }

    CZudiruvOperations& Device() { return **device; }

    // Runs the report and compares it with its golden text.
    void ExpectGolden(const std::string& name, int verdict, int flag = 1)
    {
        const fs::path report = folder / "report.txt";
        EXPECT_EQ(Zudiruv_GetServiceReport_d(report.c_str(), flag, &Device()), verdict);
        const std::string text = Masked(ReadFile(report));
        EXPECT_EQ(text, Golden(name)) << text;
        std::ofstream(folder.parent_path() / ("service_report_" + name + ".actual"), std::ios::binary) << text;
    }

    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<LinkTestDevice> device;
    fs::path folder;
};

} // namespace

TEST_F(ServiceReport, GeneralReportOfATableUnit)
{
    Start("t100");
    ExpectGolden("t100", 2);
}

TEST_F(ServiceReport, GeneralReportOfTheHandheldUnit)
{
    Start("nox");
    ASSERT_EQ(sim->Control("debugfiles"), "ok");
    ExpectGolden("nox", 3);
    // The operator was asked for the slider, the calibration's end and the head, in that order.
    std::vector<std::string> numbers;
    for (const auto& p : prompts)
        numbers.push_back(p.substr(0, p.find(' ')));
    EXPECT_EQ(numbers, (std::vector<std::string>{"0x1402", "0x1403", "0x1403", "0x1404"})) << prompts.front();
    EXPECT_TRUE(fs::exists(folder / "DEBUG1.BIN"));
    EXPECT_FALSE(fs::exists(folder / "DEBUGINFO.BIN")) << "DEBUGINFO names no debug file";
}

// A slider away from home asks the operator once and is read on the second try; a wheel test whose
// blocks stop coming ends at its deadline with "STOP", and the report goes on.
TEST_F(ServiceReport, HandheldSliderAwayFromHomeAndAWheelThatStops)
{
    Start("nox");
    ASSERT_EQ(sim->Control("slider out"), "ok");
    ASSERT_EQ(sim->Control("wheelblocks 10"), "ok");
    // The wheel test's minute passes in half the time; the acknowledgement wait still lasts a second.
    kandrel::Clock::setScaleForTests(2.0);
    const fs::path report = folder / "report.txt";
    EXPECT_EQ(Zudiruv_GetServiceReport_d(report.c_str(), 0, &Device()), 3);
    std::vector<std::string> numbers;
    for (const auto& p : prompts)
        numbers.push_back(p.substr(0, p.find(' ')));
    EXPECT_EQ(numbers, (std::vector<std::string>{"0x1400", "0x1402", "0x1403", "0x1403", "0x1404"}));
    const std::string text = ReadFile(report);
    EXPECT_NE(text.find("Reference White Slider\r\nReference White Calibration Position Hall1: 131\r\n"),
              std::string::npos)
        << "a reply without a slider position gives no home hall values";
    EXPECT_NE(text.find("Wheel Hall1 max: 591\r\nWheel Hall1 min: 503\r\n"), std::string::npos) << text;
    const auto sent = sim->Commands();
    const auto wheel = std::find(sent.begin(), sent.end(), "L2=100,50\\r");
    ASSERT_NE(wheel, sent.end());
    EXPECT_EQ(*(wheel + 1), "STOP\\r");
}

TEST_F(ServiceReport, CancelDuringTheWheelTestEndsTheReport)
{
    Start("nox");
    cancelAtHead = true;
    EXPECT_EQ(Zudiruv_GetServiceReport_d((folder / "report.txt").c_str(), 0, &Device()), 0);
    const auto sent = sim->Commands();
    const auto wheel = std::find(sent.begin(), sent.end(), "L2=100,50\\r");
    ASSERT_NE(wheel, sent.end());
    EXPECT_NE(std::find(wheel, sent.end(), "STOP\\r"), sent.end());
    EXPECT_EQ(std::find(wheel, sent.end(), "C1\\r"), sent.end()) << "no parameter blocks after a cancel";
}

TEST_F(ServiceReport, ModularUnitReport)
{
    Start("pivra-vq", 740);
    ExpectGolden("pivra_vq", 1);
    const auto sent = sim->Commands();
    EXPECT_EQ(sent.back(), "GC3\\r") << "the unit parks its head at the end";
}

TEST_F(ServiceReport, NetworkUnitReportOfOldFirmware)
{
    Start("qmx-pvq");
    ExpectGolden("qmx_pvq", 2, 0);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front().rfind("0x301 Warning: Please remove the sample holder", 0), 0u);
}

// A unit that acknowledges its integration-time query late, though within the link's wait, still
// reports the integration time its calibration reads: the query goes out once and its answer is kept.
TEST_F(ServiceReport, NetworkUnitThatAcknowledgesLate)
{
    Start("qmx-pvq");
    ASSERT_EQ(sim->Control("lateack I1 500"), "ok");
    ExpectGolden("qmx_pvq", 2, 0);
    int queries = 0;
    for (const auto& e : sim->Entries("frame")) {
        if (e.size() > 4 && e[4] == "&I1") {
            ++queries;
            EXPECT_EQ(e[3], "0") << "the query was sent again";
        }
    }
    EXPECT_EQ(queries, 3) << "one query per measurement condition";
}

// The extended report's outcome replaces the verdict; its file lands beside the report under the
// report's name.
TEST_F(ServiceReport, NetworkUnitFetchesTheExtendedReport)
{
    Start("qmx-pvq-730");
    ExpectGolden("qmx_pvq_730", 1, 0);
    EXPECT_EQ(ReadFile(folder / "report.ZIP").substr(0, 4), std::string("PK\x05\x06", 4));
}

TEST_F(ServiceReport, ExtendedReportThatEndsInErrorFailsTheReport)
{
    Start("qmx-pvq-730");
    ASSERT_EQ(sim->Control("extendedfail error"), "ok");
    EXPECT_EQ(Zudiruv_GetServiceReport_d((folder / "report.txt").c_str(), 0, &Device()), 0);
    ASSERT_EQ(sim->Control("extendedfail ok"), "ok");
    EXPECT_EQ(Zudiruv_GetServiceReport_d((folder / "report.txt").c_str(), 1, &Device()), 2)
        << "any other flag leaves the extended report out";
}

TEST_F(ServiceReport, CancelInTheNetworkUnitsReflectionLoop)
{
    Start("qmx-pvq");
    std::thread client([&] {
        // The client cancels while the first condition is being tested.
        sim->WaitForTranscript([](const auto& entries) {
            return std::any_of(entries.begin(), entries.end(),
                               [](const auto& e) { return e.size() > 2 && e[0] == "cmd" && e[2] == "SMC=0\\r"; });
        });
        Zudiruv_Set_s_bCancel_d(1, &Device());
    });
    const int result = Zudiruv_GetServiceReport_d((folder / "report.txt").c_str(), 0, &Device());
    client.join();
    EXPECT_EQ(result, 0);
    const std::string text = ReadFile(folder / "report.txt");
    const std::string ending = "Service report creation canceled.\r\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(Device().linkSettings.s_nEnableEvents, 1) << "events are on again";
}

TEST(ServiceReportFile, UnopenableFileGivesMinusOneAndAReport)
{
    LinkTestDevice device;
    device.Identify({.model = "Zudiruv T100 ver: 6.95"});
    static std::vector<std::string> errors;
    errors.clear();
    device.protocol().ErrorHandler = [](const char* text) {
        errors.emplace_back(text);
        return 1;
    };
    EXPECT_EQ(Zudiruv_GetServiceReport_d("/nonexistent-folder/report.txt", 0, &*device), -1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("0x1102 Error: Unable to open file </nonexistent-folder/report.txt>.", 0), 0u) << errors[0];
    errors.clear();
    const std::string tooLong = "/tmp/" + std::string(260, 'r') + ".txt";
    EXPECT_EQ(Zudiruv_GetServiceReport_d(tooLong.c_str(), 0, &*device), -1) << "a path is used whole or not at all";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("0x1102 ", 0), 0u) << errors[0];
    EXPECT_EQ(Zudiruv_GetServiceReport_d(nullptr, 0, nullptr), 0) << "a null handle";
}

// Former reports and debug copies are removed from the library's own folder only; a folder the user
// chose keeps its "DEBUG" files.
TEST(ServiceReportFile, CleansOnlyTheLibraryFolder)
{
    const fs::path root = fs::temp_directory_path() / ("kandrel-reportclean-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "library");
    fs::create_directories(root / "user");
    for (const char* name : {"library/DEBUG1.BIN", "library/Zudiruv_ServiceReport.txt", "library/keep.txt",
                             "user/DEBUG_notes.txt", "user/Zudiruv_ServiceReport.txt"})
        std::ofstream(root / name) << "x";
    LinkTestDevice device;
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", (root / "library").c_str());
    device->CleanReportFolder((root / "library/").c_str());
    device->CleanReportFolder((root / "user/").c_str());
    EXPECT_FALSE(fs::exists(root / "library/DEBUG1.BIN"));
    EXPECT_FALSE(fs::exists(root / "library/Zudiruv_ServiceReport.txt"));
    EXPECT_TRUE(fs::exists(root / "library/keep.txt"));
    EXPECT_TRUE(fs::exists(root / "user/DEBUG_notes.txt"));
    EXPECT_TRUE(fs::exists(root / "user/Zudiruv_ServiceReport.txt"));
    fs::remove_all(root);
}
