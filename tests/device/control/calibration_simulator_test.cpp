// The calibration command sequence of each model family against the instrument simulator, compared
// with the golden transcripts in golden/.
#include "SimulatedTableUnit.h"
#include "../../support/SimulatorFixture.h"
#include "../../support/TableChart.h"
#include "kandrel/calibration.h"
#include "kandrel/errors.h"
#include "kandrel/lines.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using tessora::test::GoldenTranscript;
using tessora::test::LinkTestDevice;
using tessora::test::SetUpTableUnit;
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

// The device as the persona's unit with the table and integration time the transcripts assume.
void Configure(LinkTestDevice& device, const CalibrationCase& c)
{
    SetUpTableUnit(device, c.model, c.modelCode, c.tableCommands);
    device->measuring.MeasuringMode = c.measuringMode;
    device->measuring.s_nIntTime = 100;
    device->table.s_nXYTableWhiteRefX = 3600;
    device->table.s_nXYTableWhiteRefY = 200;
    device->measuring.s_ZudiruvData.Integration_Time = 100;
}

const CalibrationCase kT100{"t100", "Zudiruv T100", 695, 1000, 1, true};

std::vector<std::string>& errorTexts = tessora::test::ErrorReports();

// A connected t100 whose error handler collects what the client would be shown.
class CalibrationFaults : public ::testing::Test {
protected:
    CalibrationFaults() : sim("t100") {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, kT100.firmware));
        Configure(device, kT100);
        errorTexts.clear();
        Zudiruv_SetErrorHandler_d(tessora::test::CollectErrorReport, &*device);
    }

    long Count(const std::string& command)
    {
        const auto sent = sim.Commands();
        return std::count(sent.begin(), sent.end(), command);
    }

    // Reports the client's error handler received that carry `number`.
    long Reported(const std::string& number)
    {
        return std::count_if(errorTexts.begin(), errorTexts.end(),
                             [&](const std::string& t) { return t.rfind(number + " ", 0) == 0; });
    }

    SimulatorProcess sim;
    LinkTestDevice device;
};

class CalibrationSequence : public ::testing::TestWithParam<CalibrationCase> {
protected:
    CalibrationSequence() : sim(GetParam().persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, GetParam().firmware));
        Configure(device, GetParam());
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
    EXPECT_EQ(sent, GoldenTranscript(std::string("calibration_") + GetParam().persona)) << shown;
    EXPECT_EQ(device.protocol().bPortClosed, 0);
}

INSTANTIATE_TEST_SUITE_P(Personas, CalibrationSequence,
                         ::testing::Values(kT100,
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
    device.Identify({.model = "Zudiruv nox"});
    device->measuring.MeasuringMode = 1;
    kandrel::Clock::setScaleForTests(2.0);
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    EXPECT_STREQ(device.protocol().LastCalibrationTag, "GCT=0,2,3\r");
    EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 1);

    std::size_t first = sim.Commands().size();
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    auto sent = sim.Commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(first), sent.end()),
              (std::vector<std::string>{"SMC=0\\r", "GCT\\r"}));
    EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 0);

    ASSERT_EQ(sim.Control("calibrationtag 2,4"), "ok");
    first = sim.Commands().size();
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    sent = sim.Commands();
    EXPECT_GT(sent.size(), first + 2) << "a changed tag calibrates again";
    EXPECT_STREQ(device.protocol().LastCalibrationTag, "GCT=0,2,4\r");
    EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 1);
}

// The dark reading is repeated after a failed wait, but three repetitions are the end: then 0x1208
// reaches the client and the calibration fails without a white reading.
struct DarkFailure {
    int failures;
    const char* how;
    int result;
};

class DarkReadingRetries : public CalibrationFaults, public ::testing::WithParamInterface<DarkFailure> {};

TEST_P(DarkReadingRetries, EndAfterThreeRepetitions)
{
    const DarkFailure& f = GetParam();
    ASSERT_EQ(sim.Control("darkfail " + std::to_string(f.failures) + " " + f.how), "ok");
    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), f.result);
    EXPECT_EQ(Count("X\\r"), 4) << "one reading and three repetitions";
    EXPECT_EQ(Count("I1\\r"), 4) << "each repetition asks the integration time again";
    EXPECT_EQ(Count("M0\\r"), f.result) << "a white reading only after a dark one";
    EXPECT_EQ(Reported("0x1208"), f.result == 1 ? 0 : 1);
    EXPECT_EQ(device->run.nLastError, f.result == 1 ? 0 : 0x1208);
    const auto sent = sim.Commands();
    EXPECT_EQ(sent.back(), "GL=PA0,0;\\n\\r") << "the table leaves the white reference also after a failure";
    EXPECT_EQ(device->table.s_bUseLightTable, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, DarkReadingRetries,
                         ::testing::Values(DarkFailure{4, "refuse", 0}, DarkFailure{4, "drop", 0},
                                           DarkFailure{3, "drop", 1}),
                         [](const auto& info) {
                             return std::string(info.param.how) + std::to_string(info.param.failures);
                         });

// Model code 50 averages its dark reading over two passes; a pass without a counted reading is
// retried like the single reading of the other models, and after three retries the calibration fails
// with 0x1208 instead of going on to a white reading over stale dark counts.
class Model50DarkRetries : public ::testing::TestWithParam<DarkFailure> {
protected:
    Model50DarkRetries() : sim("t50") {}
    SimulatorProcess sim;
    LinkTestDevice device;
};

TEST_P(Model50DarkRetries, RetryThenFail)
{
    const DarkFailure& f = GetParam();
    ASSERT_TRUE(sim.Started());
    const CalibrationCase t50{"t50", "Zudiruv T50", 319, 50, 1, true};
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, t50.firmware));
    Configure(device, t50);
    errorTexts.clear();
    Zudiruv_SetErrorHandler_d(tessora::test::CollectErrorReport, &*device);
    ASSERT_EQ(sim.Control("darkfail " + std::to_string(f.failures) + " " + f.how), "ok");
    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), f.result);
    const auto sent = sim.Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "X\\r"), std::min(f.failures + 1, 4)) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "M0\\r"), f.result) << "a white reading only after a dark one";
    EXPECT_EQ(device->run.nLastError, f.result == 1 ? 0 : 0x1208);
}

INSTANTIATE_TEST_SUITE_P(Failures, Model50DarkRetries,
                         ::testing::Values(DarkFailure{4, "refuse", 0}, DarkFailure{4, "drop", 0},
                                           DarkFailure{1, "refuse", 1}, DarkFailure{3, "drop", 1}),
                         [](const auto& info) {
                             return std::string(info.param.how) + std::to_string(info.param.failures);
                         });

// A link that drops halfway through a reading ends the calibration with 0 and a report, at once.
class DroppedLink : public CalibrationFaults, public ::testing::WithParamInterface<const char*> {};

TEST_P(DroppedLink, FailsWithAReportWithoutHanging)
{
    ASSERT_EQ(sim.Control(std::string("hangupat ") + GetParam()), "ok");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(device.protocol().bPortClosed, 1);
    EXPECT_FALSE(errorTexts.empty()) << "the client hears of the lost link";
    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), 0) << "a closed link calibrates nothing";
}

INSTANTIATE_TEST_SUITE_P(Readings, DroppedLink, ::testing::Values("X", "M0"),
                         [](const auto& info) { return std::string(info.param); });

// Inside a run no white copy is taken, so a run's first calibration can meet a white peak of 0: the
// level and shift are then left alone instead of dividing by it.
TEST_F(CalibrationFaults, DriftFitWithZeroWhitePeakKeepsTheHint)
{
    device->calibration.s_nCalMode = 1;
    device->corrections.s_fA0 = 1.6;
    device.protocol().fCalibrationHint = 2.25;
    device.protocol().SavedWhiteCounts.fill(1000);
    std::fill(std::begin(device->measuring.s_ZudiruvData.White_Counts), std::end(device->measuring.s_ZudiruvData.White_Counts), 0u);
    ASSERT_EQ(device->CalibrateForTarget(), 1);
    EXPECT_DOUBLE_EQ(device->corrections.s_fA1, 2.25);
    EXPECT_EQ(device.protocol().bCalibratingInRun, 0);
    for (double v : {device->measuring.s_ZudiruvData.Lab_L, device->measuring.s_ZudiruvData.Ref_L})
        EXPECT_TRUE(std::isfinite(v));
}

// A white reading the unit refuses leaves no white: the calibration fails instead of keeping the
// counts of the white before.
TEST_F(CalibrationFaults, ARefusedWhiteReadingFailsTheCalibration)
{
    ASSERT_EQ(sim.Control("refuse M0 10"), "ok"); // every repetition too
    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), 0);
    EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 0);
    EXPECT_GE(Count("M0\\r"), 1);
}

// A white taken with an exposure of 0 is no white: every patch read against it would be stored with
// an integration time of 0, which is a record holding no measurement. Whether the unit says 0 or the
// current target asks for a translucency white with exposure 0, the calibration fails with its
// reason, the unit is never set to expose for 0, and the line that needed the white is not scanned.
enum class NoExposure { UnitSaysZero, TranslucencyOfZero };

class CalibrationWithoutExposure : public CalibrationFaults, public ::testing::WithParamInterface<NoExposure> {};

TEST_P(CalibrationWithoutExposure, FailsTheCalibrationAndTheLine)
{
    ZudiruvTarget job{};
    ASSERT_EQ(Zudiruv_ParseFile_d(&job, nullptr, &*device), 1);
    tessora::test::LayTableChart(job, 12, 2);
    ASSERT_EQ(Zudiruv_InitTarget_d(&job, &*device), 1);
    if (GetParam() == NoExposure::UnitSaysZero) {
        ASSERT_EQ(device->SetParameter(1, 0), 1);
    } else {
        job.Translucency_Mode = 1;
        job.Translucency_IntTime = 0;
        device.protocol().CurrentTarget = &job;
    }
    ASSERT_EQ(sim.Control("clear"), "ok");

    EXPECT_EQ(Zudiruv_Calibrate_d(&*device), 0);
    EXPECT_EQ(device->run.nLastError, 0x1208);
    EXPECT_EQ(device->measuring.s_ZudiruvData.White_Calibrated, 0);
    ASSERT_FALSE(errorTexts.empty());
    EXPECT_NE(errorTexts.back().find("integration time is 0"), std::string::npos) << errorTexts.back();
    if (GetParam() == NoExposure::TranslucencyOfZero) {
        EXPECT_EQ(Count("V1=0\\r"), 0) << "the unit is not set to expose for 0";
    }

    EXPECT_EQ(Zudiruv_MeasureLine_d(&job, 0, &*device), 0);
    const auto sent = sim.Commands();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("ML", 0) == 0; }), 0)
        << "no scan without a white";
    for (int column = 0; column < job.Patches_X; ++column)
        EXPECT_EQ(Zudiruv_Get_s_ZudiruvTargetSD(&job, 1, column, 0)->Measured, 0) << "column " << column;
    device.protocol().CurrentTarget = nullptr;
    Zudiruv_FreeTarget_d(&job, &*device);
}

INSTANTIATE_TEST_SUITE_P(Causes, CalibrationWithoutExposure,
                         ::testing::Values(NoExposure::UnitSaysZero, NoExposure::TranslucencyOfZero),
                         [](const auto& info) {
                             return std::string(info.param == NoExposure::UnitSaysZero ? "UnitSaysZero" : "TranslucencyOfZero");
                         });

} // namespace
