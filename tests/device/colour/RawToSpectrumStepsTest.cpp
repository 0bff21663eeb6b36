// The spectral steps of the colour core, run without any device: plain functions on plain records.
#include "colour/RawToSpectrum.h"
#include "colour/Straylight.h"

#include <gtest/gtest.h>

namespace {

TEST(NeighbourhoodStraylight, FlatSignal)
{
    double s[ZUDIRUV_BANDS];
    for (double& v : s)
        v = 100.0;
    // With 100 in each band, 380 nm (slot 38) loses 1.95 and ends at 98.05, 780 nm (slot 78) loses
    // 0.5, and slot 37 must stay untouched.
    kandrel::CompensateNeighbourhood(s, 0.01, 0.02, 0.5);
    EXPECT_DOUBLE_EQ(s[38], 100.0 - 0.02 * 100.0 * 39.0 / 40.0);
    EXPECT_DOUBLE_EQ(s[78], 99.5);
    EXPECT_EQ(s[37], 100.0);
}

TEST(DarkSubtraction, FloorsAtZeroAndHonoursNoDark)
{
    ZudiruvData r{};
    r.Raw_Counts[0] = 100;
    r.Dark_Counts[0] = 150;
    r.Raw_Counts[1] = 1000;
    r.Dark_Counts[1] = 400;
    // The counts are unsigned, so 100 - 150 has to stop at 0 or it would wrap to a huge count. The
    // second call starts from Raw_Counts again and is not affected by the first result.
    kandrel::SubtractDark(r, false);
    EXPECT_EQ(r.Dark_Corrected_Counts[0], 0u);
    EXPECT_EQ(r.Dark_Corrected_Counts[1], 600u);
    kandrel::SubtractDark(r, true);
    EXPECT_EQ(r.Dark_Corrected_Counts[0], 100u);
    EXPECT_EQ(r.Dark_Corrected_Counts[1], 1000u);
}

TEST(Reflectance, LimitsExtrapolationAndShortWavelengthRule)
{
    ZudiruvData r{};
    r.Slope_Factor = 1.0;
    for (int i = 0; i < ZUDIRUV_BANDS; ++i) {
        r.White_Signal[i] = 1000.0;
        r.White_Standard[i] = 1.0;
        r.Bands[i] = 500.0;
    }
    r.Bands[50] = 20000.0; // far brighter than white
    r.Bands[40] = 400.0;   // 400 nm
    r.Bands[41] = 600.0;   // 410 nm: a steep rise
    // Slot 50 comes to 20000 / 1000 = 20 and is cut to 10. The rise from 0.4 to 0.6 is a ratio of
    // 1.5, continued downwards: 0.4 / 1.5 = 0.267 at 390 nm, then 0.9 * 0.267 / 1.5 = 0.16 at 380
    // nm.
    kandrel::ComputeReflectance(r, true, true, 1000);
    EXPECT_EQ(r.Bands[50], 10.0);
    EXPECT_DOUBLE_EQ(r.Bands[39], 0.4 / 1.5);
    EXPECT_DOUBLE_EQ(r.Bands[38], 0.9 * (0.4 / 1.5) / 1.5);

    // The call has turned Bands from signals into reflectances, so the signals must be set again.
    for (int i = 0; i < ZUDIRUV_BANDS; ++i)
        r.Bands[i] = 500.0;
    kandrel::ComputeReflectance(r, true, true, 50);
    EXPECT_DOUBLE_EQ(r.Bands[39], 0.5);
    EXPECT_DOUBLE_EQ(r.Bands[38], 0.4) << "other model codes: R(380) = 0.8 R(390)";
}

TEST(PixelSmoothing, FlatWindowsAndPolynomials)
{
    double in[ZUDIRUV_PIXELS], out[ZUDIRUV_PIXELS];
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        in[p] = 0.25;
    kandrel::SmoothPixelRatios(in, out, 2); // zero variance everywhere: the window mean
    for (int p = 11; p < ZUDIRUV_PIXELS; ++p)
        ASSERT_DOUBLE_EQ(out[p], 0.25);
    // The array starts uninitialised, so this zero has to be written by the call.
    EXPECT_EQ(out[5], 0.0);
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        in[p] = 1e-5 * p * p;
    kandrel::SmoothPixelRatios(in, out, 1); // quadratic smoothing keeps a parabola
    for (int p = 11; p < ZUDIRUV_PIXELS; ++p)
        ASSERT_NEAR(out[p], in[p], 1e-12);
}

} // namespace
