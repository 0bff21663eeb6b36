// The colour core on its own: colour values against Little CMS, densities, colour temperature and
// spectrum smoothing, with no device object anywhere in the program.
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"
#include "colour/SystematicErrors.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace {

// The name becomes part of the generated test name, so it must be unique and use only letters,
// digits and underscores. The reflectance is a plain function pointer, so a lambda given here
// cannot capture anything.
struct SpectrumCase {
    const char* name;
    double (*reflectance)(double nm);
    int illuminant;
    int observer;
};

void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

// Slot k stands for k * 10 nm, so slot 38 is 380 nm. Slots far below the visible range are filled
// too, where the ramp goes negative: (0 - 300) / 500 = -0.6 at slot 0.
ZudiruvData RecordOf(double (*reflectance)(double nm))
{
    ZudiruvData r{};
    for (int slot = 0; slot < ZUDIRUV_BANDS; ++slot)
        r.Bands[slot] = reflectance(10.0 * slot);
    return r;
}

class ColourCoreValues : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(ColourCoreValues, LabAndChromaAgreeWithLittleCms)
{
    const SpectrumCase& c = GetParam();
    ZudiruvData r = RecordOf(c.reflectance);
    kandrel::ComputeColourValues(c.illuminant, c.observer, r);

    // The table white and XYZ are in percent, while Little CMS takes Y = 1 for white. Both are
    // divided by the same 100, because Lab depends on their ratio alone.
    const double* white = kandrel::kWhitePoint[c.illuminant][c.observer];
    const cmsCIEXYZ whiteXyz{white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    const cmsCIEXYZ xyz{r.XYZ[0] / 100.0, r.XYZ[1] / 100.0, r.XYZ[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&whiteXyz, &lab, &xyz);
    EXPECT_NEAR(r.Lab_L, lab.L, 1e-6);
    EXPECT_NEAR(r.Lab_a, lab.a, 1e-6);
    EXPECT_NEAR(r.Lab_b, lab.b, 1e-6);
    cmsCIELCh lch;
    cmsLab2LCh(&lch, &lab);
    EXPECT_NEAR(r.LCh_C, lch.C, 1e-6);
    EXPECT_NEAR(r.LCh_h, lch.h, 1e-3) << "the hue is kept in single precision";
    EXPECT_NEAR(r.xyz[0] + r.xyz[1] + r.xyz[2], 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, ColourCoreValues,
    ::testing::Values(
        SpectrumCase{"grey_d50_2deg", [](double) { return 0.5; }, kandrel::kIlluminantD50, 0},
        SpectrumCase{"orange_d50_2deg", [](double nm) { return nm > 580.0 ? 0.85 : 0.08; }, kandrel::kIlluminantD50, 0},
        SpectrumCase{"blue_d65_2deg", [](double nm) { return nm < 480.0 ? 0.6 : 0.05; }, kandrel::kIlluminantD65, 0},
        SpectrumCase{"green_d65_10deg", [](double nm) { return 0.1 + 0.7 * std::exp(-std::pow((nm - 530.0) / 40.0, 2)); },
                     kandrel::kIlluminantD65, 1},
        SpectrumCase{"ramp_a_2deg", [](double nm) { return (nm - 300.0) / 500.0; }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourCoreDensity, FlatSpectraGiveTheirLogarithm)
{
    // With one reflectance in every band the channel weights cancel out, which leaves -log10 R: 0,
    // 1 and 2 for the three values.
    for (const double reflectance : {1.0, 0.1, 0.01}) {
        double bands[ZUDIRUV_BANDS];
        for (double& b : bands)
            b = reflectance;
        double d[kandrel::kDensityChannels];
        kandrel::ComputeDensities(bands, d);
        for (int c = 0; c < kandrel::kDensityChannels; ++c)
            EXPECT_NEAR(d[c], -std::log10(reflectance), 0.0011) << "channel " << c;
    }
}

TEST(ColourCoreTemperature, DaylightAndIlluminantA)
{
    // CIE 1960 u, v of D65 (x 0.3127, y 0.3290) and of illuminant A (x 0.4476, y 0.4074).
    const auto uv = [](double x, double y, double& u, double& v) {
        // For D65 d = 6.3226, so u = 1.2508 / 6.3226 = 0.1978 and v = 1.974 / 6.3226 = 0.3122.
        const double d = -2.0 * x + 12.0 * y + 3.0;
        u = 4.0 * x / d;
        v = 6.0 * y / d;
    };
    double u = 0, v = 0;
    uv(0.3127, 0.3290, u, v);
    EXPECT_NEAR(kandrel::RobertsonTemperature(u, v), 6504, 15);
    uv(0.4476, 0.4074, u, v);
    EXPECT_NEAR(kandrel::RobertsonTemperature(u, v), 2856, 10);
    EXPECT_EQ(kandrel::RobertsonTemperature(0.9, 0.9), 0) << "far off the table";
}

TEST(ColourCoreSmoothing, KeepsLowOrderPolynomialsInside)
{
    double v[kandrel::kCorrectionBands];
    // A cubic, so that f(10) = 0.2 + 0.1 - 0.03 + 0.004 = 0.274.
    const auto f = [](int k) { return 0.2 + 0.01 * k - 3e-4 * k * k + 4e-6 * k * k * k; };
    for (int k = 0; k < kandrel::kCorrectionBands; ++k)
        v[k] = f(k);
    kandrel::SmoothSpectrum(v);
    // The smoothing overwrites v, so the expected values come from f again. The four bands at
    // either end are not held to the cubic.
    for (int k = 4; k < kandrel::kCorrectionBands - 4; ++k)
        ASSERT_NEAR(v[k], f(k), 1e-12) << k;
}

} // namespace
