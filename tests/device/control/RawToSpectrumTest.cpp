/*
 * Checks the calculation from raw sensor counts to spectrum and colour values, and the
 * pixel-to-wavelength scale beneath it. The parameterised test works backwards: it turns a known
 * reflectance into counts, runs CalculateAll and expects the reflectance back within 0.001.
 * SetCalibration has to come before SynthesiseReading, because the counts are placed by the
 * wavelength scale; both work on the device's own records. The other tests cover the scale by
 * itself and readings with a broken calibration, an overload or no white signal.
 */
#include "TestDevice.h"
#include "colour/RawToSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Runs smoothly between 0.3 and 0.7, while the white below swings between 15000 and 25000 counts.
// With so uneven a white, a result that was not divided by it would show the wave of the white.
double TrueReflectance(double nm) { return 0.5 + 0.2 * std::sin(nm / 80.0); }
double WhiteCounts(int p) { return 20000.0 + 5000.0 * std::sin(p / 40.0); }
constexpr std::uint32_t kDark = 500;

struct ChainCase {
    const char* name;
    const char* model;
    int modelCode;
    int fitOrder;   // model code 50 only
    int smoothing;
    int measuringMode;
};

void SetCalibration(CZudiruvOperations& d, const ChainCase& c)
{
    tessora::test::Identify(d, {.model = c.model, .modelCode = c.modelCode});
    d.Protocol.ResetSpectralCache();
    d.corrections.s_nStraylightOn = 0;
    d.corrections.nSmoothingMode = c.smoothing;
    d.measuring.MeasuringMode = c.measuringMode;
    SetSimulatedWavelengthScale(d, c.modelCode);
    if (c.modelCode == 50) {
        d.corrections.s_nFitOrder = c.fitOrder;
        // Taken as ascending powers of the pixel: pixel 100 lies at 320 + 190 + 3 = 513 nm.
        const double coef[6] = {320.0, 1.9, 3e-4, 0.0, 0.0, 0.0};
        std::memcpy(d.corrections.s_fCoef, coef, sizeof coef);
    }
}

// Fills the record with counts of a sample of known reflectance and, for the dividing route,
// the white signal that a calibration would leave.
void SynthesiseReading(CZudiruvOperations& d)
{
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    const int model = d.Protocol.nModelCode;
    // The white goes through ResampleCounts first, as if it were a dark-corrected reading, and the
    // resulting Bands are kept as White_Signal. This has to happen before CalculateAll works on
    // the sample.
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        r.White_Counts[p] = static_cast<std::uint32_t>(WhiteCounts(p));
        r.Dark_Corrected_Counts[p] = r.White_Counts[p];
    }
    d.Protocol.ResampleCounts();
    for (int i = 0; i < ZUDIRUV_BANDS; ++i)
        r.White_Signal[i] = r.Bands[i];
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        const double nm = d.fDnrToLambda(p, model);
        r.Dark_Counts[p] = kDark;
        // The white counts carry no dark offset but the raw counts do: reflectance 0.5 on a white
        // of 20000 gives 10500, and taking off the dark 500 restores the ratio. Rounding costs at
        // most half a count in 15000, far below the tolerance.
        r.Raw_Counts[p] = kDark + static_cast<std::uint32_t>(std::lround(TrueReflectance(nm) * WhiteCounts(p)));
    }
}

class SpectralChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(SpectralChain, SyntheticCountsGiveBackTheSpectrum)
{
    const ChainCase c = GetParam();
    auto device = MakeTestDevice();
    SetCalibration(*device, c);
    SynthesiseReading(*device);
    ASSERT_EQ(device->Protocol.CalculateAll(), 1);
    const ZudiruvData& r = device->measuring.s_ZudiruvData;
    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k) {
        const double nm = 380.0 + 10.0 * k;
        EXPECT_NEAR(r.Spectrum[k], TrueReflectance(nm), 1e-3) << c.name << " at " << nm << " nm";
    }
    EXPECT_NE(r.Lab_L, ZUDIRUV_INVALID_VALUE) << "the chain ends in the colour values";
}

// The name becomes the test's suffix, so it must be unique and hold just letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Routes, SpectralChain,
    ::testing::Values(ChainCase{"pixel_ratio_plain", "Pvq 100", 1000, 0, 0, 1},
                      ChainCase{"pixel_ratio_quadratic", "Pvq 100", 1000, 0, 1, 1},
                      ChainCase{"pixel_ratio_adaptive", "Pvq 100", 1000, 0, 2, 1},
                      ChainCase{"pixel_ratio_transmission", "Pvq 100", 1000, 0, 0, 0},
                      ChainCase{"pixel_ratio_polynomial", "nox", 50, 5, 1, 1},
                      ChainCase{"pixel_ratio_linear", "nox", 50, 1, 2, 1},
                      ChainCase{"wavelength_division", "T40", 1000, 0, 0, 1},
                      ChainCase{"wavelength_division_transmission", "QMX", 1000, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavelengthScale, LinearCalibrationAndSerialShift)
{
    auto device = MakeTestDevice();
    device->corrections.s_nFitOrder = 1;
    device->corrections.s_fA0 = 2.0;
    device->corrections.s_fA1 = 300.0;
    EXPECT_DOUBLE_EQ(device->DnrToLambda(10, 50), 320.0);
    EXPECT_DOUBLE_EQ(device->LambdaToDnr(321.0, 50, "67000000", 200.0), 10.5);
    EXPECT_DOUBLE_EQ(device->LambdaToDnr(323.0, 50, "67136311", 200.0), 12.5);
    EXPECT_DOUBLE_EQ(device->LambdaToDnr(325.0, 50, "67000000", 104.0), 13.5) << "old firmware counts from 1";
    // The cache is keyed by wavelength alone: a whole 10 nm value is remembered.
    EXPECT_DOUBLE_EQ(device->LambdaToDnr(400.0, 50, "67000000", 200.0), 50.0);
    // Uncached, this serial number would give 51; the 50 remembered from the call before comes
    // back.
    EXPECT_DOUBLE_EQ(device->LambdaToDnr(400.0, 50, "67136311", 200.0), 50.0);
}

TEST(WavelengthScale, PolynomialInversionAndBelowSensor)
{
    auto device = MakeTestDevice();
    device->corrections.s_nFitOrder = 5;
    const double coef[6] = {320.0, 1.9, 3e-4, 0.0, 0.0, 0.0};
    std::memcpy(device->corrections.s_fCoef, coef, sizeof coef);
    // Pixel 0 lies at 320 nm, so 310 nm is off the sensor and is answered with -1.
    EXPECT_EQ(device->LambdaToDnr(310.0, 50, "", 200.0), -1.0);
    const double x = device->LambdaToDnr(500.0, 50, "", 200.0);
    // The inversion approaches from below: x, about 93.36 here, must not pass 500 nm, while a
    // hundredth of a pixel more must reach it.
    EXPECT_LE(device->fDnrToLambda(x, 50), 500.0);
    EXPECT_GT(device->fDnrToLambda(x + 0.01, 50), 500.0 - 1e-9);
}

TEST(SpectralChain, BrokenCalibrationDoesNotReachOutsideTheSensor)
{
    // A negative radicand gives NaN positions; they are clamped and the chain completes.
    auto device = MakeTestDevice();
    tessora::test::Identify(*device, {.model = "Pvq 1", .modelCode = 1000});
    device->corrections.s_fA0 = 900.0;
    device->corrections.s_fA1 = 0.5;
    device->corrections.s_fA2 = -0.01;
    for (std::uint32_t& v : device->measuring.s_ZudiruvData.Raw_Counts)
        v = 1000;
    EXPECT_EQ(device->Protocol.CalculateAll(), 1);
    EXPECT_LE(device->Protocol.KernelHalfWidth, 8);
}

TEST(SpectralChain, OverloadIsReportedAndTheSpectrumStillMade)
{
    auto device = MakeTestDevice();
    SetCalibration(*device, {"", "Pvq 1", 1000, 0, 0, 1});
    SynthesiseReading(*device);
    // Written after SynthesiseReading, which fills Raw_Counts itself. Less the dark 500, this is
    // at least 39500 / 25000 = 1.58 times the white, so a spectrum limited to 1.0 would fail
    // below.
    for (std::uint32_t& v : device->measuring.s_ZudiruvData.Raw_Counts)
        v = 40000;
    device->run.nLastError = 0;
    device->Protocol.CalculateAll();
    EXPECT_EQ(device->run.nLastError, 0x303);
    EXPECT_GT(device->measuring.s_ZudiruvData.Spectrum[20], 1.0);
}

TEST(SpectralChain, WhiteCountOfZeroUsesTheCountItself)
{
    auto device = MakeTestDevice();
    SetCalibration(*device, {"", "Pvq 1", 1000, 0, 0, 0});
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        // Dividing 3 by a white of 0 would give infinity; the expected 3.0 is the count passed on
        // undivided. SynthesiseReading is left out because it would fill in a white.
        r.Raw_Counts[p] = 3;
        r.White_Counts[p] = 0;
    }
    device->Protocol.CalculateAll();
    EXPECT_NEAR(r.Spectrum[20], 3.0, 1e-9);
}
} // namespace
