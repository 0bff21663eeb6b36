// Argyll's spec2cie reads the spectral file and computes the same L*a*b* as the record holds.
#include "cgats_support.h"

#include <cmath>

using namespace cgats_test;

namespace {

double F(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

TEST(CgatsSpec2cie, ArgyllReadsTheSpectraOfEveryPatch)
{
    auto device = MakeDevice();
    auto target = MakeTarget(*device, 3, 2, 2);
    // Flat spectra: L* = 116 R^(1/3) - 16 and a* = b* = 0 whatever the integration method.
    int n = 0;
    for (int page = 1; page <= 2; ++page)
        for (int line = 0; line < 2; ++line)
            for (int position = 0; position < 3; ++position, ++n) {
                ZudiruvData& d = target->Patch(page, line, position);
                const double r = 0.04 + 0.08 * n;
                for (double& v : d.Spectrum)
                    v = r;
                d.Lab_L = 116.0 * std::cbrt(r) - 16.0;
                d.Lab_a = d.Lab_b = 0.0;
            }
    std::snprintf(target->t.CustomTextInOutputFile, sizeof target->t.CustomTextInOutputFile, "CTI3");
    const auto dir = TempDir();
    ASSERT_EQ(device->SaveTarget_Spectral(&target->t, (dir / "target.spd.txt").c_str(), 1), 1);

    // Argyll reads its own dialect of the header: add its keywords and its names of the bands.
    std::string text = ReadFile(dir / "target.spd.txt");
    ASSERT_EQ(text.rfind("CTI3\r\n", 0), 0u);
    text.insert(6, "DEVICE_CLASS \"OUTPUT\"\r\nSPECTRAL_BANDS \"41\"\r\nSPECTRAL_START_NM \"380\"\r\n"
                   "SPECTRAL_END_NM \"780\"\r\nSPECTRAL_NORM \"1.0\"\r\n");
    for (size_t at; (at = text.find("\tSPECTRAL_")) != std::string::npos;)
        text.replace(at, 10, "\tSPEC_");
    WriteFile(dir / "argyll.ti3", text);
    int status = -1;
    RunCommand("spec2cie -n '" + (dir / "argyll.ti3").string() + "' '" + (dir / "out.ti3").string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);

    const It8Dump out = DumpIt8(dir / "out.ti3");
    ASSERT_TRUE(out.Loaded);
    ASSERT_EQ(out.Rows.size(), 12u);
    const auto column = [&](const char* name) {
        return std::find(out.Fields.begin(), out.Fields.end(), name) - out.Fields.begin();
    };
    n = 0;
    for (int page = 1; page <= 2; ++page)
        for (int line = 0; line < 2; ++line)
            for (int position = 0; position < 3; ++position, ++n) {
                const ZudiruvData& d = target->Patch(page, line, position);
                const auto& row = out.Rows[n];
                EXPECT_EQ(row[0], std::to_string(n + 1));
                // Argyll takes spectral values in percent, so its XYZ are on the 0..1 scale of our
                // factors; L*a*b* against the D50 white of ASTM E308 follow.
                const double x = std::stod(row[column("XYZ_X")]) / 0.96422;
                const double y = std::stod(row[column("XYZ_Y")]);
                const double z = std::stod(row[column("XYZ_Z")]) / 0.82521;
                EXPECT_NEAR(116.0 * F(y) - 16.0, d.Lab_L, 0.01) << n;
                EXPECT_NEAR(500.0 * (F(x) - F(y)), d.Lab_a, 0.01) << n;
                EXPECT_NEAR(200.0 * (F(y) - F(z)), d.Lab_b, 0.01) << n;
            }
}

} // namespace
