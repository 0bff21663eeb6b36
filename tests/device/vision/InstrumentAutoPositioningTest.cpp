// The table's own auto-positioning against the instrument simulator, through the exports: the "AP"
// commands by model and firmware, corners from the replies against an independent recomputation,
// the failures and their reports, the network platform's outcome and preview, the density strip's
// edge search and the choice between camera and instrument by the configured type.
#include "VisionTestSupport.h"
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "link/AutoPosBuffer.h"

#include "kandrel/table.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using tessora::test::DebugLog;
using tessora::test::LinkTestDevice;
using tessora::test::ReadWhole;
using tessora::test::RunTool;
using tessora::test::ScratchFolder;
using tessora::test::SimulatorProcess;

namespace {

// Plausible replies: marks of 100 units at the outer edges of a target on the 4000 x 3000 table
// (tables outside the "T40"/"Pivra" family), and line centres with marks of 80 (that family).
const char* const kEdgesReply = "300 2900 300 400 2300 410 100 100";
const char* const kLinesReply = "3000 310 400 300 405 2800 80 80";

class InstrumentAutoPositioning : public ::testing::Test {
protected:
    explicit InstrumentAutoPositioning(const char* persona = "qmx-pvq-nosensing") : sim(persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 400));
        device.protocol().bTableCommands = 1;
        device->table.s_nXYTableMaxX = 4000;
        device->table.s_nXYTableMaxY = 3000;
        device->table.s_nXYTableWhiteRefXT = 3700;
        device->table.s_nXYTableWhiteRefYT = 150;
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", work.path.c_str());
        kandrel::Clock::setScaleForTests(2.0);
        ASSERT_EQ(sim.Control("key 1"), "ok");
        ResetTarget();
    }

    // A 200 x 300 mm target with auto-positioning lines.
    void ResetTarget()
    {
        target = ZudiruvTarget{};
        target.Target_Size_X = 200.0;
        target.Target_Size_Y = 300.0;
        target.Patches_X = 10;
        target.Current_Page = 1;
        target.Use_AutoPositioning_Lines = 1;
    }

    void Unit(const char* model, int firmware)
    {
        device.Identify({.model = model, .firmware = firmware});
    }

    void Reply(const std::string& kind, const std::string& values = "")
    {
        ASSERT_EQ(sim.Control("ap_reply " + kind + (values.empty() ? "" : " " + values)), "ok");
    }

    // Starts a run: empties the transcript, the collected reports and the last error.
    void Clear()
    {
        ASSERT_EQ(sim.Control("clear"), "ok");
        DebugLog().clear();
        device->run.nLastError = 0;
    }

    int Run(int useKnownCorners = 0) { return Zudiruv_AutoPositioning_d(&target, useKnownCorners, &*device); }

    // The commands received whose text starts with one of the prefixes, in order.
    std::vector<std::string> Sent(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> found;
        for (const auto& c : sim.Commands())
            for (const char* prefix : prefixes)
                if (c.rfind(prefix, 0) == 0) {
                    found.push_back(c);
                    break;
                }
        return found;
    }

    std::vector<std::string> ApCommands() { return Sent({"AP", "Z4", "Z0", "FS="}); }

    ScratchFolder work;
    SimulatorProcess sim;
    LinkTestDevice device;
    ZudiruvTarget target{};
};

struct CommandCase {
    const char* name;
    const char* model;
    int firmware;
    int mode, page, known, apTest;
    const char* replyKind;
    const char* replyValues;
    std::vector<std::string> expected;
};

TEST_F(InstrumentAutoPositioning, CommandsFollowModelFirmwareAndTarget)
{
    const CommandCase cases[] = {
        {"narrower below 3.21", "Zudiruv T50 ver: 3.20", 320, 0, 1, 0, 0, "AP", kEdgesReply, {"AP=180,300\\r"}},
        {"narrower from 3.21", "Zudiruv T50 ver: 3.21", 321, 0, 1, 0, 0, "AP", kEdgesReply, {"AP=190,300\\r"}},
        {"T40 shorter below 3.62", "Zudiruv T40 ver: 3.61", 361, 0, 1, 0, 0, "AP", kLinesReply, {"AP=190,290\\r"}},
        {"T40 from 3.62", "Zudiruv T40 ver: 3.62", 362, 0, 1, 0, 0, "AP", kLinesReply, {"AP=190,300\\r"}},
        {"Pvq below 6.99", "Zudiruv QMX Pvq ver: 6.98", 698, 0, 1, 0, 0, "SU_AP", kEdgesReply, {"AP=200,300\\r"}},
        {"Pvq below 7.16", "Zudiruv QMX Pvq ver: 7.15", 715, 0, 1, 0, 0, "SU_AP", kEdgesReply, {"AP=200,300,2\\r"}},
        {"Pvq from 7.16", "Zudiruv QMX Pvq ver: 7.16", 716, 0, 1, 0, 0, "SU_AP", kEdgesReply, {"AP=200,300,2,0\\r"}},
        // Known corners (below) move 12 units inwards; x3/y3 add the table offsets (7, 11).
        {"known corners", "Zudiruv T50 ver: 4.00", 400, 0, 1, 1, 0, "AP", kEdgesReply,
         {"AP1=2319,409,312,388,312,2388\\r"}},
        {"edges on page 1", "Zudiruv T50 ver: 4.00", 400, 2, 1, 0, 0, "AP5", "3000 500", {"AP5=200,300,14\\r"}},
        {"edges on page 2", "Zudiruv T50 ver: 4.00", 400, 2, 2, 0, 0, "AP5", "3000 500", {"AP5=200,300,20\\r"}},
        {"test mode", "Zudiruv T50 ver: 4.00", 400, 0, 1, 0, 1, "AP", kEdgesReply,
         {"Z4\\r", "AP=190,300\\r", "Z0\\r"}},
        {"test mode, edges", "Zudiruv T50 ver: 4.00", 400, 2, 1, 0, 1, "AP5", "3000 500",
         {"Z4\\r", "AP5=200,300,14\\r", "Z0\\r"}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTarget();
        Unit(c.model, c.firmware);
        device->table.s_nXYTablePositionOffsetX = 7;
        device->table.s_nXYTablePositionOffsetY = 11;
        device->camera.s_nAPTest = c.apTest;
        target.AutoPositioning_Mode = c.mode;
        target.Current_Page = c.page;
        target.Target_Header_Size = 14;
        const int corners[2][4] = {{300, 300, 2300, 2300}, {400, 2400, 2410, 410}};
        std::copy(corners[0], corners[0] + 4, target.Corner_X);
        std::copy(corners[1], corners[1] + 4, target.Corner_Y);
        Reply(c.replyKind, c.replyValues);
        Clear();
        EXPECT_EQ(Run(c.known), 1) << DebugLog();
        EXPECT_EQ(ApCommands(), c.expected);
        EXPECT_EQ(device.protocol().nLineState, 1);
        EXPECT_EQ(device.protocol().nPendingApIndex, -1);
    }
}

struct ReplyCase {
    const char* family; // "edges" or "lines", as the recomputation names them
    int cfOption, offsetX, offsetY;
    int values[8]; // x3 y3 x0 y0 x1 y1 w h
};

TEST_F(InstrumentAutoPositioning, CornersFromRepliesMatchAnIndependentRecomputation)
{
    const ReplyCase cases[] = {
        {"edges", 1, 0, 0, {300, 2900, 300, 400, 2300, 410, 100, 100}},
        {"edges", 1, 7, 11, {300, 2900, 300, 400, 2300, 410, 101, 95}},
        {"edges", 1, 0, 0, {300, 2900, 300, 400, 2300, 410, 100, 116}},  // half sizes 8 apart: code 1
        {"edges", 1, 0, 0, {300, 2900, 300, 400, 2300, 410, 100, 114}},  // 7 apart: still plausible
        {"edges", 1, 0, 0, {400, 2900, 300, 400, 2300, 410, 100, 100}},  // code 2
        {"edges", 1, 0, 0, {300, 2900, 300, 400, 2300, 480, 100, 100}},  // code 4
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 405, 2800, 80, 80}},
        {"lines", 0, 0, 0, {3000, 310, 400, 300, 405, 2800, 80, 80}},    // y3 corrected by the slope
        {"lines", 0, 0, 0, {3000, 330, 410, 300, 400, 2800, 81, 77}},
        {"lines", 0, 0, 0, {3000, 310, 400, 300, 400, 2800, 80, 80}},    // x0 = x1: a sheet lying straight
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 400, 2800, 80, 80}},
        {"lines", 0, 0, 0, {3000, 310, 400, 300, 400, 300, 80, 80}},     // P0 = P1: no line, code 1
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 400, 300, 80, 80}},     // ... uncorrected: the four tests decide
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 405, 2800, 80, 0}},     // u = 0: code 1
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 405, 2800, 100, 60}},   // aspect 1.67: code 1
        {"lines", 1, 0, 0, {3000, 310, 400, 300, 470, 2800, 80, 80}},    // code 2
    };
    std::string input;
    for (const ReplyCase& c : cases) {
        input += std::string(c.family) + " " + std::to_string(c.cfOption) + " " + std::to_string(c.offsetX) + " " +
                 std::to_string(c.offsetY);
        for (int v : c.values)
            input += " " + std::to_string(v);
        input += "\n";
    }
    const std::string inputFile = work / "replies.txt";
    { std::ofstream(inputFile) << input; }
    std::istringstream expected(
        RunTool("/usr/bin/python3 " TESSORA_SOURCE_DIR "/tests/device/vision/ap_corners.py < " + inputFile));

    for (const ReplyCase& c : cases) {
        std::string values;
        for (int v : c.values)
            values += (values.empty() ? "" : " ") + std::to_string(v);
        SCOPED_TRACE(std::string(c.family) + " cf " + std::to_string(c.cfOption) + ": " + values);
        Unit(std::string(c.family) == "lines" ? "Zudiruv T40 ver: 4.19" : "Zudiruv T50 ver: 4.00",
             std::string(c.family) == "lines" ? 419 : 400);
        device->measuring.s_nCFOption = c.cfOption;
        device->table.s_nXYTablePositionOffsetX = c.offsetX;
        device->table.s_nXYTablePositionOffsetY = c.offsetY;
        Reply("AP", values);
        Clear();
        const int result = Run();

        int truth[9] = {};
        for (int& v : truth)
            ASSERT_TRUE(expected >> v) << "the recomputation printed too little";
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(target.Corner_X[k], truth[k]) << "X" << k;
            EXPECT_EQ(target.Corner_Y[k], truth[4 + k]) << "Y" << k;
        }
        const int code = truth[8];
        EXPECT_EQ(result, code == 0 ? 1 : 0);
        if (code != 0) {
            EXPECT_EQ(device->run.nLastError, 0x204);
            EXPECT_NE(DebugLog().find("Target size not found. Code " + std::to_string(code) + "."), std::string::npos)
                << DebugLog();
        }
        // The reply's points stay, as int32, for the column scan's line search.
        const CMeasuringProtocol& p = device.protocol();
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApX3), c.values[0]);
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApY3), c.values[1]);
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApX0), c.values[2]);
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApY0), c.values[3]);
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApX1), c.values[4]);
        EXPECT_EQ(kandrel::ApValue(p, kandrel::ApY1), c.values[5]);
        EXPECT_EQ(p.nLineState, result);
    }
}

TEST_F(InstrumentAutoPositioning, SuccessKeepsTheExtraValueAndClearsTheLineTracking)
{
    Unit("Zudiruv T50 ver: 3.02", 302);
    CMeasuringProtocol& p = device.protocol();
    p.nLineOffset = 5;
    p.nLinePosition = 6;
    p.nSecondOffset = 7;
    target.Fast_Measuring_Mode = 2;
    Reply("AP", std::string(kEdgesReply) + " 42");
    Clear();
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(kandrel::ApValue(p, kandrel::ApExtra), 42);
    EXPECT_EQ(p.nLineOffset, 0);
    EXPECT_EQ(p.nLinePosition, 0);
    EXPECT_EQ(p.nSecondOffset, 0);
    EXPECT_EQ(device->measuring.s_nContactlessMode, 1) << "fast measuring without contact";
    EXPECT_EQ(target.Autopos_Result_Code, -1) << "only the network platform names an outcome";

    // Before 3.02 a ninth value is not read.
    Unit("Zudiruv T50 ver: 3.01", 301);
    Reply("AP", std::string(kEdgesReply) + " 43");
    target.Fast_Measuring_Mode = 1;
    Clear();
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(kandrel::ApValue(p, kandrel::ApExtra), 42);
    EXPECT_EQ(device->measuring.s_nContactlessMode, 0);
}

// Unscripted, the simulated table answers with the corners of its virtual chart: they come back as
// the target's corners, the chart's first patch (its corner B, at 3000, 500) at record corner A and
// the end of its first row at record corner B, where every table road looks for them.
TEST_F(InstrumentAutoPositioning, TheChartOnTheTableIsFound)
{
    Unit("Zudiruv T50 ver: 4.00", 400);
    Reply("chart");
    Clear();
    ASSERT_EQ(Run(), 1) << DebugLog();
    const int x[4] = {3000, 1000, 1000, 3000};
    const int y[4] = {500, 500, 2500, 2500};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(target.Corner_X[k], x[k]) << k;
        EXPECT_EQ(target.Corner_Y[k], y[k]) << k;
    }
}

struct FailureCase {
    const char* name;
    const char* replyKind;
    const char* replyValues;
    int apTest;
    int report;
    int lastError;       // 0: nothing reported
    const char* text;    // in the report
    std::vector<std::string> expected;
};

TEST_F(InstrumentAutoPositioning, FailuresReportTheirReasonUnlessReportsAreOff)
{
    Unit("Zudiruv T50 ver: 4.00", 400);
    const FailureCase cases[] = {
        {"error reply", "ERROR", "17", 0, 1, 0x130A, "0x130A ERROR 17 (Kandrel)", {"AP=190,300\\r"}},
        {"reply without corners", "text", "BUSY", 0, 1, 0x130A, "0x130A Error: Autopositioning failed (Kandrel)",
         {"AP=190,300\\r"}},
        {"too few values", "AP", "1 2 3", 0, 1, 0x130A, "Error: Autopositioning failed", {"AP=190,300\\r"}},
        {"beyond the table", "AP", "300 2900 300 400 4300 410 100 100", 0, 1, 0x205,
         "Target size exceeds the limits of the XY Table.", {"AP=190,300\\r"}},
        {"report off", "ERROR", "17", 0, 0, 0, "", {"AP=190,300\\r"}},
        // The test mode ends with "Z0" on a failure as well.
        {"error in test mode", "ERROR", "3", 1, 1, 0x130A, "0x130A ERROR 3 (Kandrel)",
         {"Z4\\r", "AP=190,300\\r", "Z0\\r"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        device->camera.s_nAPTest = c.apTest;
        Reply(c.replyKind, c.replyValues);
        Clear();
        EXPECT_EQ(device->AutoPositioningOnInstrument(&target, 0, 2, c.report), 0);
        EXPECT_EQ(device->run.nLastError, c.lastError);
        if (c.lastError != 0)
            EXPECT_NE(DebugLog().find(c.text), std::string::npos) << DebugLog();
        else
            EXPECT_EQ(DebugLog().find("Kandrel"), std::string::npos) << DebugLog();
        EXPECT_EQ(ApCommands(), c.expected);
        EXPECT_EQ(device.protocol().nLineState, 0);
        EXPECT_EQ(device.protocol().nPendingApIndex, -1);
    }
}

TEST_F(InstrumentAutoPositioning, EdgesBeyondTheTableOnlyWarn)
{
    Unit("Zudiruv T50 ver: 4.00", 400);
    target.AutoPositioning_Mode = 2;
    target.Target_Border_Distance_X = 10.0;
    target.Target_Border_Distance_Y = 20.0;
    // x3 - 20 * 7.7 = 3846 lies on the table; y3 + 70 + 200 * 7.0 = 3470 does not.
    Reply("AP5", "4000 2000");
    Clear();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(device->run.nLastError, 0x205);
    const int x[4] = {1536, 1536, 3846, 3846};
    const int y[4] = {2070, 3470, 3470, 2070};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(target.Corner_X[k], x[k]) << k;
        EXPECT_EQ(target.Corner_Y[k], y[k]) << k;
    }
    EXPECT_EQ(kandrel::ApValue(device.protocol(), kandrel::ApX3), 4000);
    EXPECT_EQ(kandrel::ApValue(device.protocol(), kandrel::ApY3), 2000);
}

TEST_F(InstrumentAutoPositioning, FirmwareAndWhiteLinesRefusals)
{
    const struct {
        const char* model;
        int firmware, inverted, lastError;
        const char* text;
    } cases[] = {
        {"Zudiruv T50 ver: 2.99", 299, 0, 0x203, "Firmware does not support the <Auto Positioning> function."},
        {"Zudiruv T50 ver: 4.00", 400, 1, 0x130F,
         "Error: White autopositioning lines are not supported for the connected instrument."},
        {"Zudiruv QMX Pvq ver: 7.15", 715, 1, 0x1310, "Error: White autopositioning lines not supported. Please update firmware."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Unit(c.model, c.firmware);
        target.AutoposLinesInverted = c.inverted;
        Clear();
        EXPECT_EQ(device->AutoPositioningOnInstrument(&target, 0, 2, 1), 0);
        EXPECT_EQ(device->run.nLastError, c.lastError);
        EXPECT_NE(DebugLog().find(c.text), std::string::npos) << DebugLog();
        EXPECT_TRUE(ApCommands().empty());
    }
    // From 7.16 the network platform takes white lines: the flag goes with the command.
    Unit("Zudiruv QMX Pvq ver: 7.16", 716);
    target.AutoposLinesInverted = 1;
    Reply("SU_AP", kEdgesReply);
    Clear();
    EXPECT_EQ(device->AutoPositioningOnInstrument(&target, 0, 2, 1), 1);
    EXPECT_EQ(ApCommands(), std::vector<std::string>{"AP=200,300,2,1\\r"});
}

// Each "AP" goes out at the fixture's pace, so that the unit's acknowledgement has more than a second
// of real time on a loaded machine; once it is acknowledged, the reply wait that is meant to run out
// (240 s of the library clock) runs 400 times fast.
bool apOnItsWay = false;
void FastOnlyWhileNoReplyComes(const char* text)
{
    tessora::test::CollectDebug(text);
    if (std::strstr(text, "AP=")) {
        apOnItsWay = true;
        kandrel::Clock::setScaleForTests(2.0);
    } else if (apOnItsWay && std::strncmp(text, "Send: ", 6) == 0 && std::strstr(text, ",1\n")) {
        apOnItsWay = false;
        kandrel::Clock::setScaleForTests(400.0);
    }
}

TEST_F(InstrumentAutoPositioning, NoReplyWithinTheWaitFailsWithoutReport)
{
    // 240 s of the library clock, twice: the command is sent once more after the first wait.
    apOnItsWay = false;
    device.protocol().DebugMessageHandler = FastOnlyWhileNoReplyComes;
    Unit("Zudiruv T50 ver: 4.00", 400);
    Reply("none");
    Clear();
    EXPECT_EQ(device->AutoPositioningOnInstrument(&target, 0, 2, 1), 0);
    EXPECT_EQ(device->run.nLastError, 0);
    EXPECT_EQ(ApCommands(), (std::vector<std::string>{"AP=190,300\\r", "AP=190,300\\r"}));
}

// The network platform names the unit that found the target and may show its preview image.
TEST_F(InstrumentAutoPositioning, NetworkPlatformOutcomeAndPreview)
{
    const std::string preview = work / "imagePreview.jpg";
    ASSERT_EQ(sim.Control("fsput \\root\\ap\\p.jpg 3000"), "ok");
    ASSERT_EQ(sim.Control("ap_pvi 1 \\root\\ap\\p.jpg"), "ok");
    const struct {
        int firmware;
        const char* replyKind;
        const char* values;
        int result, code;
        const char* text;
        bool fetched;
    } cases[] = {
        {641, "SU_AP", kEdgesReply, 1, 1, "Autopositioning with sensing unit successful", true},
        {641, "FB_AP", "300 2900 300 400 2300 410 100 130", 0, 4,
         "Autopositioning with spectral unit failed, sensing unit autopositioning successful", true},
        {641, "AP", kEdgesReply, 1, 3, "Spectral unit autopositioning successful", true},
        {628, "AP", kEdgesReply, 1, 3, "Autopositioning successful", false},
        {640, "SU_AP", kEdgesReply, 1, 1, "Autopositioning with sensing unit successful", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.replyKind) + " at " + std::to_string(c.firmware));
        std::filesystem::remove(preview);
        Unit(("Zudiruv QMX Pvq ver: " + std::to_string(c.firmware / 100) + "." + std::to_string(c.firmware % 100)).c_str(),
             c.firmware);
        Reply(c.replyKind, c.values);
        Clear();
        EXPECT_EQ(Run(), c.result) << DebugLog();
        EXPECT_EQ(target.Autopos_Result_Code, c.code);
        EXPECT_STREQ(target.Autopos_Result_Text, c.text);
        EXPECT_EQ(std::filesystem::exists(preview), c.fetched);
        if (c.fetched) {
            std::string served;
            for (int i = 0; i < 3000; ++i)
                served += static_cast<char>((i * 7 + 3) % 256);
            EXPECT_TRUE(ReadWhole(preview) == served) << "the preview is the unit's file, byte for byte";
        }
    }
    // An error reply fetches the preview too; a reply without a blank after the path fetches none.
    Unit("Zudiruv QMX Pvq ver: 6.41", 641);
    std::filesystem::remove(preview);
    Reply("ERROR", "5");
    Clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(device->run.nLastError, 0x130A);
    EXPECT_FALSE(std::filesystem::exists(preview)) << "an \"ERROR\" reply names no preview";
    Reply("text", "FB_AP=300,2900,300,400,2300,410,100,100 PVI=1,\\root\\ap\\p.jpg");
    ASSERT_EQ(sim.Control("ap_pvi off"), "ok");
    Clear();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(target.Autopos_Result_Code, 4);
    EXPECT_FALSE(std::filesystem::exists(preview));
}

// A density strip: its patch edges found along y with "FS=2,500", never an "AP" command.
TEST_F(InstrumentAutoPositioning, DensityStripCornersFromItsEdges)
{
    Unit("Zudiruv T50 ver: 4.00", 400);
    std::snprintf(target.File_Format, sizeof target.File_Format, "QUENVARI Density");
    const struct {
        const char* name;
        int startY, second, halfStep;
        std::vector<std::string> expected;
        int cornerX[4];
    } cases[] = {
        // From y 450 the edges 600 and 720 (pitch 120); 9 pitches on, the search backwards finds 1680.
        {"whole edges", 400, 10, 0, {"FS=2,500\\r", "FS=2,500\\r", "FS=2,-500\\r"}, {1740, 600, 1680, 660}},
        {"half step", 400, 40, 1, {"FS=2,500\\r", "FS=2,500\\r", "FS=2,-500\\r"}, {1680, 540, 1620, 600}},
        // Started 40 into the first patch: the first two edges are searched again from y 510.
        {"inside the first patch", 560, 10, 0,
         {"FS=2,500\\r", "FS=2,500\\r", "FS=2,500\\r", "FS=2,500\\r", "FS=2,-500\\r"}, {1740, 600, 1680, 660}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim.Control("strip 600 120 10 " + std::to_string(c.second)), "ok");
        ASSERT_EQ(device.protocol().moveabsxy(1000, c.startY), 1);
        Clear();
        ASSERT_EQ(Run(), 1) << DebugLog();
        EXPECT_EQ(ApCommands(), c.expected);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(target.Corner_X[k], c.cornerX[k]) << k;
            EXPECT_EQ(target.Corner_Y[k], 1000) << "the head's x";
        }
        EXPECT_EQ(target.densityHalfStep, c.halfStep);
        EXPECT_EQ(device.protocol().nLineState, 0) << "no lines were found";
    }
    // No strip under the head: the search backs up once, then gives up.
    ASSERT_EQ(sim.Control("strip 5000 120 10 10"), "ok");
    ASSERT_EQ(device.protocol().moveabsxy(1000, 400), 1);
    Clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sent({"FS=", "GL=PR"}), (std::vector<std::string>{"GL=PR0,50;\\n\\r", "FS=2,500\\r", "GL=PR0,-100;\\n\\r",
                                                                 "FS=2,500\\r"}));
    EXPECT_EQ(device->run.nLastError, 0);
}

// ---- The choice between camera and instrument on network platforms ----

class AutoPositioningDispatch : public InstrumentAutoPositioning {
protected:
    AutoPositioningDispatch() : InstrumentAutoPositioning("qmx-pvq") {}

    void SetUp() override
    {
        InstrumentAutoPositioning::SetUp();
        Unit("Zudiruv QMX Pvq ver: 7.20", 720);
        // The camera's picture holds no image the recognizers can read; the instrument does not find
        // the lines.
        ASSERT_EQ(sim.Control("fsput \\root\\software\\imageAP\\image.jpg 2000"), "ok");
        Reply("ERROR", "1");
    }

    std::vector<std::string> Roads() { return Sent({"GI=", "AP=", "D\\r", "GL=PA3700,150;"}); }
};

TEST_F(AutoPositioningDispatch, ConfiguredTypeOrdersTheRoads)
{
    const std::string white = "GL=PA3700,150;\\n\\r";
    const struct {
        int type;
        std::vector<std::string> roads;
        int lastError;
    } cases[] = {
        {0, {"GI=3,0,-1\\r", white, "D\\r", "AP=200,300,2,0\\r"}, 0x130A},
        {1, {"AP=200,300,2,0\\r", white, "GI=3,0,-1\\r", white, "D\\r"}, 0x130C},
        {2, {"AP=200,300,2,0\\r"}, 0x130A},
        {3, {"GI=3,0,-1\\r", white, "D\\r"}, 0x130C},
        {5, {"AP=200,300,5,0\\r"}, 0x130A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        device->camera.nAutoPosParam = c.type;
        target.ImageSection.imageMode = 0;
        Clear();
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Roads(), c.roads);
        EXPECT_EQ(device->run.nLastError, c.lastError) << DebugLog();
        const auto all = sim.Commands();
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all.front(), "GIV\\r");
        EXPECT_EQ(all[all.size() - 1], "GXY\\r");
        EXPECT_EQ(all[all.size() - 2], "GXY\\r") << "the position is read again, x then y";
    }
}

TEST_F(AutoPositioningDispatch, InstrumentSuccessBelow699ReturnsToTheWhiteReference)
{
    const std::string white = "GL=PA3700,150;\\n\\r";
    Reply("SU_AP", kEdgesReply);
    device->camera.nAutoPosParam = 2;
    for (int firmware : {698, 699}) {
        SCOPED_TRACE(firmware);
        Unit(firmware == 698 ? "Zudiruv QMX Pvq ver: 6.98" : "Zudiruv QMX Pvq ver: 6.99", firmware);
        Clear();
        EXPECT_EQ(Run(), 1) << DebugLog();
        const std::vector<std::string> command{firmware == 698 ? "AP=200,300\\r" : "AP=200,300,2\\r"};
        std::vector<std::string> expected = command;
        if (firmware == 698)
            expected.push_back(white);
        EXPECT_EQ(Roads(), expected);
    }
}

TEST_F(AutoPositioningDispatch, CancelStopsBetweenTheRoads)
{
    // Camera first, with an image present and the operator's cancel: neither the image is
    // recognised nor the instrument asked afterwards.
    device->camera.nAutoPosParam = 0;
    target.ImageSection.imageMode = 2;
    target.Autopos_Result_Code = 99;
    device->run.s_bCancel = 1;
    Clear();
    EXPECT_EQ(device->RunAutoPositioning(&target, 0), 0);
    EXPECT_TRUE(Sent({"AP", "GI="}).empty()) << ::testing::PrintToString(sim.Commands());
    EXPECT_EQ(target.Autopos_Result_Code, 99) << "untouched: the recognition never ran";
    device->run.s_bCancel = 0;
}

// An image already present (loaded, no perspective data) that holds the target: the camera road
// finds it without a capture; camera first never asks the instrument, instrument first falls back.
TEST_F(AutoPositioningDispatch, PresentImageFindsTheTarget)
{
    const std::string white = "GL=PA3700,150;\\n\\r";
    const struct {
        int type;
        std::vector<std::string> roads;
    } cases[] = {
        {0, {}},
        {1, {"AP=200,300,2,0\\r", white}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        tessora::test::GeneratedChart(work.path, "grid", 6, 8, "--tilt 2 --seed 7", 0.25,
                                      std::array<double, 6>{0.0, 4.0, 120.0, 4.0, 0.0, 60.0}.data(), target,
                                      &*device);
        target.Use_AutoPositioning_Lines = 1;
        device->camera.nAutoPosParam = c.type;
        Clear();
        EXPECT_EQ(Run(), 1) << DebugLog();
        EXPECT_EQ(Roads(), c.roads);
        EXPECT_EQ(target.Autopos_Result_Code, 6);
        EXPECT_EQ(device->run.nLastError, 0) << "the first road of either type reports nothing";
        Zudiruv_FreeTarget(&target);
    }
}

class DispatchWithoutSensingUnit : public InstrumentAutoPositioning {};

TEST_F(DispatchWithoutSensingUnit, TargetWithoutLinesNeedsTheCamera)
{
    Unit("Zudiruv QMX Pvq ver: 7.20", 720);
    target.Use_AutoPositioning_Lines = 0;
    Clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(device->run.nLastError, 0x130E);
    EXPECT_NE(DebugLog().find("Autopositioning failed, sensing unit not available."), std::string::npos);
    EXPECT_TRUE(Sent({"GXY", "AP", "GI="}).empty()) << "no road, and no position read";
    EXPECT_EQ(Sent({"GIV"}).size(), 1u);

    // With lines the instrument road runs, with command value 2, whatever the type.
    target.Use_AutoPositioning_Lines = 1;
    device->camera.nAutoPosParam = 3;
    Reply("SU_AP", kEdgesReply);
    Clear();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Sent({"AP", "GI="}), std::vector<std::string>{"AP=200,300,2,0\\r"});
}

TEST_F(AutoPositioningDispatch, CameraRoadFindsThePrintedLinesInThePicture)
{
    // The camera photographs a chart with auto-positioning lines: the lines recognizer finds its
    // corners (outcome 5) and the instrument is never asked.
    const double none[6] = {};
    const Json::Value truth = tessora::test::GeneratedChart(work / "served", "lines", 6, 8, "--tilt 2 --blur 1",
                                                            0.25, none, target, &*device);
    target.Use_AutoPositioning_Lines = 1;
    target.ImageSection.imageMode = 0; // no picture yet: the camera takes one
    ASSERT_EQ(sim.Control("camera_image " + (work / "served/Input/image.jpg")), "ok");
    std::string affine;
    for (int i = 0; i < 6; ++i)
        affine += " " + truth["affineTrans"][i].asString();
    ASSERT_EQ(sim.Control("camera_gi 0.25" + affine), "ok");
    device->camera.nAutoPosParam = 3;
    Clear();
    EXPECT_EQ(Run(), 1) << DebugLog();
    EXPECT_EQ(target.Autopos_Result_Code, 5);
    EXPECT_STREQ(target.Autopos_Result_Text, "Autopositioning lines detected on image");
    EXPECT_EQ(Roads(), (std::vector<std::string>{"GI=3,0,-1\\r", "GL=PA3700,150;\\n\\r", "D\\r"}));
    // The target's corner 1 is the image's top-left corner through the reply's affine.
    const double x = truth["corners"][0][0].asDouble();
    const double y = truth["corners"][0][1].asDouble();
    const Json::Value& a = truth["affineTrans"];
    EXPECT_NEAR(target.Corner_X[1], a[0].asDouble() * x + a[1].asDouble() * y + a[2].asDouble(), 7.5);
    EXPECT_NEAR(target.Corner_Y[1], a[3].asDouble() * x + a[4].asDouble() * y + a[5].asDouble(), 7.5);
    Zudiruv_FreeTarget(&target);
}

} // namespace
