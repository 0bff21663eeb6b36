/*
 * Checks the colour values, densities and colour temperatures that a device object computes from a
 * spectrum, and the tables behind them. Most tests put a spectrum into Bands of the device's
 * measuring record, call CalculateColorVal or CalculateColorTemperature with an illuminant and an
 * observer index, and read the results from the same record. That record is input and output at
 * once, so references and spectra must be in place before the call, and a temperature call
 * replaces the spectrum it was given. A few tests skip the device and call the colour functions
 * directly or read table entries.
 */
#include "TestDevice.h"
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kInvalid = ZUDIRUV_INVALID_VALUE;

TEST(ColourValues, PerfectWhiteUnderD65TwoDegrees)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 1.0);
    ASSERT_EQ(device->CalculateColorVal(2, 0), 1);
    // These are the sums over the 10 nm bands. They need not meet the table white exactly, which
    // is why Lab and Luv below get a wider tolerance than XYZ.
    EXPECT_NEAR(r.XYZ[0], 95.049, 1e-9);
    EXPECT_NEAR(r.XYZ[1], 99.999, 1e-9);
    EXPECT_NEAR(r.XYZ[2], 108.882, 1e-9);
    EXPECT_NEAR(r.Lab_L, 100.0, 0.01);
    EXPECT_NEAR(r.Lab_a, 0.0, 0.01);
    EXPECT_NEAR(r.Lab_b, 0.0, 0.01);
    EXPECT_NEAR(r.Luv_u, 0.0, 0.05);
    EXPECT_NEAR(r.Luv_v, 0.0, 0.05);
    for (int i = ZUDIRUV_INDEX_DENSITY_A; i <= 37; ++i)
        EXPECT_EQ(r.d[i], 0.0) << "density index " << i;
    EXPECT_EQ(r.Marker, kInvalid);
}

TEST(ColourValues, GeneralFormulaUsesTheTenDegreeWhite)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 1.0);
    device->CalculateColorVal(2, 1);
    // 10 nm summation gives 94.825 / 107.381 against the table white 94.81 / 107.34.
    EXPECT_NEAR(r.XYZ[1], 100.0, 1e-9);
    // Y / Yn is 1 here, so its cube root drops out as the constant 1. The small gap between sum
    // and table white leaves a* at about 0.026 and b* at about -0.025 instead of 0.
    EXPECT_NEAR(r.Lab_a, 500.0 * (std::cbrt(r.XYZ[0] / 94.81) - 1.0), 1e-9);
    EXPECT_NEAR(r.Lab_b, 200.0 * (1.0 - std::cbrt(r.XYZ[2] / 107.34)), 1e-9);
}

TEST(ColourValues, FlatTenPercentReflectorHasDensityOneInEveryStatus)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 0.1);
    device->CalculateColorVal(3, 0);
    // The last entry points into d and reads three consecutive densities from the VIS index on.
    // The comparison is exact, so no rounding residue of the weighted sums may remain.
    for (const double* triple : {r.Density_A, r.Density_M, r.Density_T, r.Density_E, r.Density_I,
                                 &r.d[ZUDIRUV_INDEX_DENSITY_VIS]})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(triple[c], 1.0);
}

struct HueCase {
    double a, b, expected, tolerance;
};

TEST(ColourValues, HueQuadrants)
{
    // a*, b* set through X, Y, Z at L* = 50 under D50/2 degrees.
    const HueCase cases[] = {{0.0, 20.0, 90.0, 1e-3}, {-20.0, 0.0, 180.0, 1e-3}, {20.0, -1.0, 357.1376, 1e-3},
                             {-10.0, -10.0, 225.0, 1e-3}, {10.0, 10.0, 45.0, 1e-3}};
    for (const HueCase& c : cases) {
        ZudiruvData r{};
        // The Lab formula is run backwards: fy = (L* + 16) / 116 = 0.569, fx = fy + a* / 500 and
        // fz = fy - b* / 200. Cubing is the right inverse only above 6/29 = 0.207, and the
        // smallest value here is 0.469.
        const double fy = (50.0 + 16.0) / 116.0;
        const double* w = kandrel::kWhitePoint[3][0];
        const auto cube = [](double f) { return f * f * f; };
        r.XYZ[0] = w[0] * cube(fy + c.a / 500.0);
        r.XYZ[1] = w[1] * cube(fy);
        r.XYZ[2] = w[2] * cube(fy - c.b / 200.0);
        kandrel::DeriveColourValues(3, 0, r);
        EXPECT_NEAR(r.Lab_a, c.a, 1e-9);
        EXPECT_NEAR(r.Lab_b, c.b, 1e-9);
        // The arctangent alone cannot tell the quadrants apart: (-10, -10) gives 45 degrees and
        // needs 180 added, and (20, -1) gives -2.8624 and needs 360 added. With a* near 0 the
        // quotient b* / a* is no use at all.
        EXPECT_NEAR(r.LCh_h, c.expected, c.tolerance) << c.a << "," << c.b;
    }
}

TEST(ColourValues, HueOfRealSpectraFollowsTheQuadrantRule)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    // Reddish (a* > 0, b* < 0 by a blue-red mix) and greenish samples.
    for (int i = 0; i < ZUDIRUV_BANDS; ++i)
        r.Bands[i] = (i < 45 || i > 62) ? 0.8 : 0.1; // magenta: a* > 0, b* < 0
    // The spectrum is high up to 440 nm and from 630 nm on, and low between. Positive a* with
    // negative b* puts the hue between 270 and 360 degrees.
    device->CalculateColorVal(3, 0);
    EXPECT_GT(r.Lab_a, 0.0);
    EXPECT_LT(r.Lab_b, 0.0);
    EXPECT_GT(r.LCh_h, 270.0);
    EXPECT_LT(r.LCh_h, 360.0);
    EXPECT_NEAR(r.LCh_C, std::hypot(r.Lab_a, r.Lab_b), 1e-9);
}

TEST(ColourValues, StatusACorrectionOnModelCodeFifty)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    device->corrections.s_fDensityCorrFactorA = 1.1;
    for (const int model : {50, 1000}) {
        tessora::test::Identify(*device, {.modelCode = model});
        FillBands(r, std::pow(10.0, -2.5)); // density 2.500 in every channel
        device->CalculateColorVal(3, 0);
        // The factor acts on the part above 2.0 only: 2 + 0.5 * 1.1 = 2.55, not 2.5 * 1.1 = 2.75.
        // The density of 1.8 below therefore stays as it is for both models.
        EXPECT_NEAR(r.Density_A[0], model == 50 ? 2.55 : 2.5, 1e-12);
        EXPECT_NEAR(r.Density_M[0], 2.5, 1e-12);
        FillBands(r, std::pow(10.0, -1.8));
        device->CalculateColorVal(3, 0);
        EXPECT_NEAR(r.Density_A[1], 1.8, 1e-12);
    }
}

TEST(ColourValues, DeltaEToTheReference)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 0.5);
    r.Ref_L = 70.0;
    r.Ref_a = 3.0;
    r.Ref_b = -4.0;
    device->CalculateColorVal(3, 0);
    EXPECT_NEAR(r.Delta_E, std::sqrt(std::pow(r.Lab_L - 70, 2) + std::pow(r.Lab_a - 3, 2) + std::pow(r.Lab_b + 4, 2)),
                1e-12);
}

TEST(ColourValues, BlackKeepsTheInvalidMarkerForLuv)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 0.0);
    // With X, Y and Z all 0 the chromaticity is 0 / 0 and a density is the logarithm of 0. Luv has
    // no value then and keeps the marker, while xyz and the densities must still come out finite.
    device->CalculateColorVal(0, 1);
    EXPECT_EQ(r.Luv_u, kInvalid);
    EXPECT_EQ(r.Luv_v, kInvalid);
    EXPECT_EQ(r.Lab_L, 0.0);
    EXPECT_TRUE(std::isfinite(r.xyz[0]));
    EXPECT_TRUE(std::isfinite(r.Density_T[0]));
}

TEST(ColourValues, IndexesOutsideTheTablesAreRefused)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillBands(r, 0.5);
    r.XYZ[0] = 123.0;
    // Valid indexes are 0 to 4 for the illuminant and 0 to 1 for the observer. Cut to 8 bits, -1
    // becomes 255 and is still out of range.
    for (const auto& [illuminant, observer] : {std::pair{5, 0}, {0, 2}, {-1, 0}, {255, 1}}) {
        EXPECT_EQ(device->CalculateColorVal(illuminant, observer), 0);
        EXPECT_EQ(device->CalculateColorTemperature(illuminant, observer), 0);
    }
    EXPECT_EQ(r.XYZ[0], 123.0) << "a refused call leaves the record alone";
    // Indexes are taken as 8-bit values: 258 names D65.
    EXPECT_EQ(device->CalculateColorVal(258, 256), 1);
}

TEST(ColourTemperature, DaylightAndOutOfRange)
{
    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    // A spectrum equal to the lamp is flat once the lamp is divided out, so it reads as the
    // illuminant itself: D65 about 6504 K, A about 2856 K.
    for (const auto& [illuminant, kelvin] : {std::pair{2, 6504}, {0, 2856}}) {
        // The lamp spectrum has to be written anew for each illuminant, because the call leaves
        // the converted one in Bands.
        for (int k = 0; k < kandrel::kTableBands; ++k)
            r.Bands[38 + k] = kandrel::kLampPercent[k] / 100.0;
        const int measured = device->CalculateColorTemperature(illuminant, 0);
        EXPECT_NEAR(measured, kelvin, 15) << illuminant;
        EXPECT_EQ(r.Colour_Temperature, measured);
        EXPECT_NEAR(r.Bands[38], 1.0, 1e-12) << "the spectrum is converted in place";
    }
    EXPECT_EQ(r.Lab_L, kInvalid);
    EXPECT_EQ(r.Lab_a, kInvalid);
    EXPECT_EQ(r.Lab_b, kInvalid);

    // A deep red lies beyond 1667 K: no temperature.
    for (int k = 0; k < kandrel::kTableBands; ++k)
        r.Bands[38 + k] = k > 28 ? 1.0 : 0.0;
    // Only the bands from 670 nm (k = 29) upwards reflect anything.
    EXPECT_EQ(device->CalculateColorTemperature(2, 0), 0);
}

TEST(ColourTemperature, RobertsonTableAgainstKnownPoints)
{
    // Planckian locus points (CIE 1960) of 2856 K and 6504 K.
    EXPECT_NEAR(kandrel::RobertsonTemperature(0.25597, 0.34925), 2856, 3);
    // One mired is about 42 K at 6504 K but only 8 K at 2856 K, so 15 K and 3 K are nearly the
    // same tolerance, some 0.36 mired.
    EXPECT_NEAR(kandrel::RobertsonTemperature(0.19780, 0.31220), 6504, 15);
}

TEST(ColourTables, TellingRows)
{
    using namespace kandrel;
    // The scale is 100 for two decimals and 10 for one, so each table value is compared at the
    // precision of its expected figure.
    const auto round = [](double v, double decimals) { return std::round(v * decimals) / decimals; };
    EXPECT_EQ(kObserverCmf[0][0][0], 0.0014);
    EXPECT_EQ(kObserverCmf[0][1][0], 0.0000);
    EXPECT_EQ(kObserverCmf[0][2][0], 0.0065);
    const double illuminant380[] = {9.80, 31.34, 50.0, 24.49, 32.6};
    const double illuminant780[] = {241.68, 56.13, 63.4, 78.27, 71.8};
    const double decimals[] = {100, 100, 10, 100, 10};
    for (int i = 0; i < kIlluminantCount; ++i) {
        EXPECT_EQ(round(kIlluminantSpd[i][0], decimals[i]), illuminant380[i]) << i;
        EXPECT_EQ(round(kIlluminantSpd[i][40], decimals[i]), illuminant780[i]) << i;
        EXPECT_EQ(kIlluminantSpd[i][18], 100.0) << "560 nm of illuminant " << i;
    }
    // The first column is in mired, 1e6 / T: 0 is an infinite temperature and 600 is 1667 K, the
    // lowest the table reaches.
    EXPECT_EQ(kRobertsonLines[0][0], 0.0);
    EXPECT_EQ(kRobertsonLines[30][0], 600.0);
    EXPECT_EQ(kRobertsonLines[19][1], 0.24792); // 325 mired, the corrected printing
    // Density peaks: Status A red 620, green 530, blue 440 nm; Status I blue 430 nm.
    EXPECT_EQ(kDensityLogProducts[0][0][(620 - 380) / 10], 5.0);
    // The band index counts 10 nm steps from 380 nm, so 530 nm is (530 - 380) / 10 = 15.
    EXPECT_EQ(kDensityLogProducts[0][1][(530 - 380) / 10], 5.0);
    EXPECT_EQ(kDensityLogProducts[0][2][(440 - 380) / 10], 5.0);
    EXPECT_EQ(kDensityLogProducts[4][2][(430 - 380) / 10], 5.0);
    EXPECT_EQ(kDensityLogProducts[4][0][(620 - 380) / 10], 4.73);
    EXPECT_EQ(kDensityLogProducts[5][0][(570 - 380) / 10], 5.0);
    EXPECT_EQ(kDensityLogProducts[5][1][(400 - 380) / 10], 5.0);
    EXPECT_EQ(kDensityLogProducts[5][2][(430 - 380) / 10], 5.0);
}

} // namespace
