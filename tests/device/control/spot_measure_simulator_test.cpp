// The spot measurement and the calibration over the link against the instrument simulator: the
// simulator's sensor answers from the virtual chart under the head, so a reading carries the true
// spectrum of a patch through every data-block kind, the saturation re-exposure and the faults.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "../../support/SimulatorPython.h"
#include "TestDevice.h"
#include "kandrel/calibration.h"
#include "kandrel/errors.h"
#include "kandrel/measure.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::Numbers;
using tessora::test::SimulatorProcess;

namespace {

constexpr int kWhiteX = 3600, kWhiteY = 200; // the simulator's white tile
// A command's acknowledgement (two clock seconds) keeps a real second on a loaded machine.
constexpr double kClockScale = 2.0;

struct PersonaSetup {
    const char* persona;
    const char* model;
    int firmware;
    int modelCode;
};

// The device as the session start leaves it for the persona, with the simulator's wavelength scale.
void Configure(LinkTestDevice& device, const PersonaSetup& s)
{
    CZudiruvOperations& d = *device;
    device.Identify({.model = s.model, .modelCode = s.modelCode});
    d.Protocol.bTableCommands = 1;
    d.measuring.MeasuringMode = 1;
    d.measuring.s_nIntTime = 100;
    d.corrections.s_nStraylightOn = 0;
    d.table.s_nXYTableMaxX = 4000;
    d.table.s_nXYTableMaxY = 3000;
    d.table.s_nXYTableWhiteRefX = kWhiteX;
    d.table.s_nXYTableWhiteRefY = kWhiteY;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    r.Slope_Factor = 1.0;
    r.Integration_Time = 100;
    for (double& w : r.White_Standard)
        w = 0.95;
    SetSimulatedWavelengthScale(d, s.modelCode);
    d.Protocol.ResetSpectralCache();
    kandrel::Clock::setScaleForTests(kClockScale);
}

// L*a*b* of a true spectrum, computed as the library computes colour values.
std::vector<double> TrueLab(const std::vector<double>& spectrum)
{
    auto truth = MakeTestDevice();
    std::copy(spectrum.begin(), spectrum.end(), truth->measuring.s_ZudiruvData.Spectrum);
    truth->CalculateColorVal(0, 0);
    const ZudiruvData& t = truth->measuring.s_ZudiruvData;
    return {t.Lab_L, t.Lab_a, t.Lab_b};
}

double DeltaE(const ZudiruvData& r, const std::vector<double>& lab)
{
    return std::sqrt(std::pow(r.Lab_L - lab[0], 2) + std::pow(r.Lab_a - lab[1], 2) + std::pow(r.Lab_b - lab[2], 2));
}

const PersonaSetup kT100{"t100", "Zudiruv T100", 695, 1000};

ZudiruvData& Record(LinkTestDevice& device) { return *Zudiruv_Get_s_ZudiruvData_d(&*device); }

class SpotOverTheLink : public ::testing::Test {
protected:
    explicit SpotOverTheLink(const PersonaSetup& setup = kT100) : setup_(setup), sim(setup.persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, setup_.firmware));
        Configure(device, setup_);
    }

    ZudiruvData& Record() { return *Zudiruv_Get_s_ZudiruvData_d(&*device); }

    // Counts of every reading the simulator sent, in order.
    std::vector<std::vector<double>> Readings()
    {
        std::vector<std::vector<double>> counts;
        for (auto& e : sim.Entries("reading"))
            counts.push_back(Numbers(e.back()));
        return counts;
    }

    PersonaSetup setup_;
    SimulatorProcess sim;
    LinkTestDevice device;
};

class KnownSpectrum : public SpotOverTheLink, public ::testing::WithParamInterface<const char*> {};

TEST_P(KnownSpectrum, ComesBackWithinDeltaE)
{
    EXPECT_EQ(sim.Control(std::string("blockkind ") + GetParam()), "ok");
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    EXPECT_EQ(Record().White_Calibrated, 1);
    // Patch (0, 4) of the simulator's chart (corners A (1000, 500), B (3000, 500), C (3000, 2500)): a
    // straight spectrum, which the sensor's pixels sample without blur.
    const int x = 3000 - 50 * 2, y = 500 + 450 * 2;
    ASSERT_EQ(Zudiruv_moveabsxy_d(x, y, &*device), 1);
    ASSERT_EQ(Zudiruv_Measure_d(1, &*device), 1);
    const auto truth = TrueLab(Numbers(sim.Control("spectrum " + std::to_string(x) + " " + std::to_string(y))));
    EXPECT_LT(DeltaE(Record(), truth), 0.05) << GetParam() << " L*a*b* " << Record().Lab_L << " " << Record().Lab_a
                                             << " " << Record().Lab_b << " truth " << truth[0] << " " << truth[1]
                                             << " " << truth[2];
    const auto sent = sim.Commands();
    EXPECT_EQ(sent.back(), "M0\\r") << "measuring mode 1 sends M0";
}

INSTANTIATE_TEST_SUITE_P(Kinds, KnownSpectrum, ::testing::Values("text", "SB", "TB", "SEA", "SEA2"));

TEST_F(SpotOverTheLink, BadCrcBlockIsDroppedAndTheNextAccepted)
{
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    sim.Inject("badblock");
    ASSERT_EQ(Zudiruv_Measure_d(1, &*device), 1);
    EXPECT_EQ(device.protocol().nReceiveErrorCount, 1);
    const auto readings = Readings();
    ASSERT_GE(readings.size(), 2u);
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        ASSERT_EQ(Record().Raw_Counts[p], readings.back()[static_cast<std::size_t>(p)]) << p;
    const auto sent = sim.Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "M0\\r"), 3) << "white reading, dropped block, second attempt";
}

// A garbled block or a dropped link fails the measurement with a report, and the record keeps the
// last good reading instead of taking half a block.
TEST_F(SpotOverTheLink, GarbledBlocksAndDroppedLinkFailWithoutAWrongPatch)
{
    ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
    ASSERT_EQ(Zudiruv_Measure_d(1, &*device), 1);
    const ZudiruvData before = Record();

    sim.Inject("garble", 3);
    Zudiruv_ErrorGetLast_d(&*device);
    EXPECT_EQ(Zudiruv_Measure_d(1, &*device), 0);
    EXPECT_EQ(Zudiruv_ErrorGetLast_d(&*device), 0x1209);
    EXPECT_EQ(0, std::memcmp(before.Raw_Counts, Record().Raw_Counts, sizeof before.Raw_Counts));

    sim.Inject("hangup");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Zudiruv_Measure_d(1, &*device), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "a lost link ends the wait";
    EXPECT_EQ(Zudiruv_ErrorGetLast_d(&*device), 0x1209);
    EXPECT_EQ(0, std::memcmp(before.Raw_Counts, Record().Raw_Counts, sizeof before.Raw_Counts));
    EXPECT_EQ(Zudiruv_Measure_d(1, &*device), 0) << "nothing is measured over a closed link";
}

TEST_F(SpotOverTheLink, ReferenceWhiteSwitchAndDarkReading)
{
    EXPECT_EQ(Zudiruv_GetReferenceWhiteSwitch_d(&*device), 0);
    ASSERT_EQ(Zudiruv_GetDark_d(&*device), 1);
    const auto readings = Readings();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(Record().Dark_Counts[17], readings[0][17]);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"C6=1\\r", "C6=1\\r", "S1\\r", "S1\\r", "X\\r"}));
}

// Re-exposure of saturated pixels: a bright sample read at half the integration time, the
// integration time restored, and only the saturated pixels of the first exposure replaced.
struct SaturationCase {
    PersonaSetup setup;
    const char* halved;
    const char* restored;
};

class Saturation : public SpotOverTheLink, public ::testing::WithParamInterface<SaturationCase> {
protected:
    Saturation() : SpotOverTheLink(GetParam().setup) {}
};

TEST_P(Saturation, HalvedTimeRepairsOnlySaturatedPixels)
{
    const SaturationCase& c = GetParam();
    Record().Command_Integration_Time = 7600;
    ASSERT_EQ(Zudiruv_GetDark_d(&*device), 1);
    ASSERT_EQ(Zudiruv_moveabsxy_d(1700, 2400, &*device), 1); // patch (6, 9): bright with a slope
    // A network unit checks its units before a spot measurement; the cycle itself is what is tested.
    ASSERT_EQ(device->DoMessen(1, 0), 1);

    const auto sent = sim.Commands();
    const auto halved = std::find(sent.begin(), sent.end(), c.halved);
    ASSERT_NE(halved, sent.end()) << "halved integration time";
    EXPECT_NE(std::find(halved, sent.end(), c.restored), sent.end()) << "restored afterwards";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "M0\\r"), 2);

    const auto readings = Readings(); // dark, first exposure, second exposure
    ASSERT_EQ(readings.size(), 3u);
    const auto& first = readings[1];
    const auto& second = readings[2];
    const ZudiruvData& r = Record();
    CMeasuringProtocol& p = device.protocol();
    const int from = static_cast<int>(device->LambdaToDnr(400, p.nModelCode, device->identity.s_pSerialNumber, p.nFirmwareVersion));
    const double end = device->LambdaToDnr(730, p.nModelCode, device->identity.s_pSerialNumber, p.nFirmwareVersion);
    double sum = 0;
    int count = 0;
    for (int i = from; i < end; ++i)
        if (first[i] >= 40001 && first[i] <= 49999) {
            sum += (first[i] - r.Dark_Counts[i]) / (second[i] - r.Dark_Counts[i]);
            ++count;
        }
    ASSERT_GT(count, 0);
    const double ratio = sum / count;
    EXPECT_NEAR(ratio, 2.0, 0.01);
    int repaired = 0;
    for (int i = 0; i < ZUDIRUV_PIXELS; ++i) {
        if (i >= from && i < end && first[i] > 55000) {
            const std::uint32_t expected =
                static_cast<std::uint32_t>((second[i] - r.Dark_Counts[i]) * ratio + r.Dark_Counts[i]);
            EXPECT_NEAR(r.Raw_Counts[i], expected, 1.0) << "pixel " << i;
            ++repaired;
        } else {
            EXPECT_EQ(r.Raw_Counts[i], first[i]) << "pixel " << i << " keeps the first exposure";
        }
    }
    EXPECT_GT(repaired, 0);
    EXPECT_GT(*std::max_element(r.Raw_Counts + from, r.Raw_Counts + static_cast<int>(end)), 65535u)
        << "clipped pixels come back above the converter's ceiling";
}

INSTANTIATE_TEST_SUITE_P(
    Units, Saturation,
    ::testing::Values(SaturationCase{{"pvq-net", "Zudiruv QMX Pvq 3", 695, 50}, "RIT=3800\\r", "RIT=7600\\r"},
                      SaturationCase{{"vq-unit", "Zudiruv vq spectral unit", 695, 50}, "V1=50\\r", "V1=100\\r"}),
    [](const auto& info) { return std::string(info.param.setup.persona == std::string("pvq-net") ? "rit" : "v1"); });

} // namespace

namespace {

// One spot-mode wait as the program's spot-mode thread makes it. The operator's part runs on the
// library's message pump; a wait that outlives a generous bound is cancelled, so a reading the
// library lost fails the test instead of holding it for ever.
struct SpotWait {
    SimulatorProcess* sim = nullptr;
    CZudiruvOperations* device = nullptr;
    void (*operatorPart)() = nullptr;
    std::chrono::steady_clock::time_point bound;
    bool pushed = false;
    bool cancelled = false;
};
SpotWait spotWait;

void PumpDuringSpotWait()
{
    if (!spotWait.device)
        return;
    if (std::chrono::steady_clock::now() > spotWait.bound) {
        spotWait.cancelled = true;
        Zudiruv_Set_s_bCancel_d(1, spotWait.device);
        return;
    }
    if (spotWait.operatorPart)
        spotWait.operatorPart();
}

// The operator presses the unit's key once the library waits for the reading: the first message
// pump after the reading's calibration check has been answered.
void OperatorTakesAReading()
{
    if (spotWait.pushed)
        return;
    // The reading's own calibration check ("GCT": the unit's tag is unchanged) is the last command,
    // its answer has come ("GCT=" in the reply text) and the link holds nothing since.
    const auto sent = spotWait.sim->Commands();
    const auto spot = std::find(sent.begin(), sent.end(), "SPOTMODE=M1\\r");
    if (spot == sent.end() || sent.back() != "GCT\\r" || sent.end() - spot < 3)
        return;
    CZudiruvOperations& d = *spotWait.device;
    if (!std::strstr(d.linkSettings.s_RxBuffer, "GCT=") || d.Protocol.nReplyLength != 0)
        return;
    spotWait.pushed = true;
    EXPECT_EQ(spotWait.sim->Control("spot"), "ok");
}

// The handheld unit in spot mode: the library switches it on ("AUTOPRINT=BINARY", "SPOTMODE=M1"),
// the operator takes a reading at the unit, its data block arrives unasked and gives the patch's
// colour.
class SpotModeOnTheHandheld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 580));
        Configure(device, PersonaSetup{"nox", "Zudiruv nox", 580, 50});
        // Real time: the library awaits a frame's acknowledgement 2 s, which a busy machine's
        // simulator keeps; scaled down, the library sends again and loses the first answer.
        kandrel::Clock::setScaleForTests(1.0);
        device->calibration.s_nCalibrationMode = 1;
        ASSERT_EQ(Zudiruv_Calibrate_d(&*device), 1);
        EXPECT_NE(sim.Control("spot"), "ok") << "no reading before spot mode";
        ASSERT_EQ(Zudiruv_EnableSpotMode_d(1, &*device), 1);
        const auto sent = sim.Commands();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
                  (std::vector<std::string>{"SCREEN_HOME\\r", "AUTOPRINT=BINARY\\r", "SPOTMODE=M1\\r"}));
        device->linkSettings.s_RxBuffer[0] = 0; // an earlier calibration check's answer is not this reading's
    }

    void TearDown() override { device.protocol().DoEventsHandler = nullptr; }

    int MeasureSpotMode(void (*operatorPart)())
    {
        spotWait = SpotWait{&sim, &*device, operatorPart, std::chrono::steady_clock::now() + std::chrono::seconds(90)};
        Zudiruv_Set_s_bCancel_d(0, &*device);
        device.protocol().DoEventsHandler = PumpDuringSpotWait;
        const int result = Zudiruv_MeasureSpotMode_d(&*device);
        device.protocol().DoEventsHandler = nullptr;
        EXPECT_FALSE(spotWait.cancelled) << "no reading within 90 s: the operator's reading was lost";
        spotWait.sim = nullptr;
        spotWait.device = nullptr;
        return result;
    }

    void ExpectThePatchUnderTheHead()
    {
        const auto truth = TrueLab(Numbers(sim.Control("spectrum 0 0")));
        const ZudiruvData& r = Record(device);
        EXPECT_LT(DeltaE(r, truth), 0.1) << "L*a*b* " << r.Lab_L << " " << r.Lab_a << " " << r.Lab_b << " truth "
                                         << truth[0] << " " << truth[1] << " " << truth[2];
    }

    SimulatorProcess sim{"nox"};
    LinkTestDevice device;
};

TEST_F(SpotModeOnTheHandheld, OperatorsReadingArrivesAndIsRight)
{
    ASSERT_EQ(MeasureSpotMode(OperatorTakesAReading), 1);
    EXPECT_TRUE(spotWait.pushed);
    ExpectThePatchUnderTheHead();
    ASSERT_EQ(Zudiruv_DisableSpotMode_d(&*device), 1);
    EXPECT_NE(sim.Control("spot"), "ok") << "no binary output after spot mode";
}

// The operator takes the reading just as the unit answers the reading's calibration check: the
// block follows that answer at once, before the library begins to wait, and is the one it reads.
TEST_F(SpotModeOnTheHandheld, AReadingRightBehindTheCalibrationCheckIsRead)
{
    ASSERT_EQ(sim.Control("spot behind GCT"), "ok");
    ASSERT_EQ(MeasureSpotMode(nullptr), 1);
    ExpectThePatchUnderTheHead();
    EXPECT_EQ(sim.Commands().back(), "GCT\\r") << "the reading came right behind the check's answer";
}

} // namespace
