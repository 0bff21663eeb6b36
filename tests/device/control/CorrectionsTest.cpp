#include "TestDevice.h"
#include "colour/Straylight.h"
#include "colour/SystematicErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void FillCounts(ZudiruvData& r)
{
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        r.Dark_Corrected_Counts[p] = 10000 + 40 * p;
}

TEST(Straylight, SwitchedOffLeavesCountsAndSignal)
{
    auto device = MakeTestDevice();
    device->corrections.s_nStraylightOn = 0;
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    FillCounts(r);
    FillBands(r, 7.0);
    const ZudiruvData before = r;
    for (const int model : {50, 1000}) {
        tessora::test::Identify(*device, {.modelCode = model});
        device->Protocol.CompensateStraylight();
        EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << model;
    }
}

class MatrixStraylight : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("kandrel_straylight_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        device = MakeTestDevice();
        tessora::test::Identify(*device, {.modelCode = 50});
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
        FillCounts(device->measuring.s_ZudiruvData);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteMatrix(const char* serial, const std::string& text)
    {
        std::ofstream(folder / (std::string(serial) + ".dat"), std::ios::binary) << text;
        std::snprintf(device->identity.s_pSerialNumber, sizeof device->identity.s_pSerialNumber, "%s", serial);
    }

    std::filesystem::path folder;
    std::unique_ptr<CZudiruvOperations> device;
};

TEST_F(MatrixStraylight, EmptySerialBecomesTheDefaultUnit)
{
    device->corrections.s_fK2 = 0.5;
    device->Protocol.CompensateStraylight();
    EXPECT_STREQ(device->identity.s_pSerialNumber, "67002009");
    // The default matrix scatters nothing: even pixels are kept, odd ones move by far below a count.
    EXPECT_EQ(device->measuring.s_ZudiruvData.Dark_Corrected_Counts[100], 14000u);
    EXPECT_NEAR(device->measuring.s_ZudiruvData.Dark_Corrected_Counts[101], 14040.0, 1.0);
}

// Nothing is wrong with a unit the built-in matrix serves: no error is recorded, and a client without
// handlers finds nothing on stderr.
TEST_F(MatrixStraylight, MissingFileKeepsTheSerialAndRecordsNoError)
{
    std::snprintf(device->identity.s_pSerialNumber, sizeof device->identity.s_pSerialNumber, "12345678");
    device->run.nLastError = 0x1203;
    ::testing::internal::CaptureStderr();
    device->Protocol.CompensateStraylight();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(device->run.nLastError, 0x1203);
    EXPECT_STREQ(device->identity.s_pSerialNumber, "12345678");
    EXPECT_EQ(device->measuring.s_ZudiruvData.Dark_Corrected_Counts[100], 14000u);
}

// The built-in matrix stands in for a missing file: one information line per file in the debug log,
// no warning box or error handler call on any reading (a chart of 100 patches would otherwise stop at
// each), nothing on stderr.
TEST_F(MatrixStraylight, MissingFileIsLoggedOnceAsInformation)
{
    static std::vector<std::string> calls;
    calls.clear();
    device->Protocol.DebugMessageHandler = [](const char* text) { calls.push_back(std::string("D:") + text); };
    device->Protocol.ErrorHandler = [](const char* text) { calls.push_back(std::string("E:") + text); return 0; };
    device->Protocol.WarningBoxHandler = [](const char* text, const char**, void*) {
        calls.push_back(std::string("W:") + text);
        return 1;
    };
    static int user = 0;
    device->Protocol.WarningBoxUserValue = &user;
    std::snprintf(device->identity.s_pSerialNumber, sizeof device->identity.s_pSerialNumber, "12345678");
    ::testing::internal::CaptureStderr();
    for (int reading = 0; reading < 3; ++reading) {
        FillCounts(device->measuring.s_ZudiruvData);
        device->Protocol.CompensateStraylight();
        EXPECT_EQ(device->measuring.s_ZudiruvData.Dark_Corrected_Counts[100], 14000u) << reading;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "D:0xA004 No straylight matrix of this unit in <" + (folder / "12345678.dat").string()
                            + ">: the built-in matrix is used.\n (Kandrel)\n");
    // Another unit's missing file is logged in its turn.
    std::snprintf(device->identity.s_pSerialNumber, sizeof device->identity.s_pSerialNumber, "87654321");
    device->Protocol.CompensateStraylight();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(MatrixStraylight, VariantOneOutsideItsWeightRangeChangesNothing)
{
    WriteMatrix("12345678", "1\t0\n0\t1\n");
    device->corrections.s_nCorrMode = 1;
    device->corrections.s_fCorrFactor = 0.005;
    const ZudiruvData before = device->measuring.s_ZudiruvData;
    device->Protocol.CompensateStraylight();
    EXPECT_EQ(std::memcmp(&before, &device->measuring.s_ZudiruvData, sizeof before), 0);
}

TEST_F(MatrixStraylight, StrayLightOfAKnownMatrixIsRemoved)
{
    // Every bin scatters 0.1 % of its light onto every bin outside its neighbourhood. A reading
    // of bin c collects its own light and the out-of-band light falling on the rows c-3 to c+3.
    constexpr int n = 40;
    constexpr double stray = 0.001;
    std::string text;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            text += std::string(std::abs(r - c) > 3 ? "0.001" : (r == c ? "1.0" : "0")) + (c + 1 < n ? "\t" : "\r\n");
    WriteMatrix("12345678", text);
    device->corrections.s_fK2 = 1.0;
    ZudiruvData& rec = device->measuring.s_ZudiruvData;
    double truth[n];
    for (int k = 0; k < n; ++k)
        truth[k] = 1000.0 + 100.0 * k;
    for (int c = 0; c < n; ++c) {
        double measured = truth[c];
        for (int r = std::max(0, c - 3); r <= std::min(n - 1, c + 3); ++r)
            for (int k = 0; k < n; ++k)
                if (std::abs(k - c) > 3 && std::abs(k - r) > 3)
                    measured += stray * truth[k];
        rec.Dark_Corrected_Counts[2 * c] = static_cast<std::uint32_t>(std::lround(measured));
    }
    device->Protocol.CompensateStraylight();
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(rec.Dark_Corrected_Counts[2 * k], truth[k], 2.0) << k;
}

TEST(StraylightMatrixFile, ReadsWithinBounds)
{
    kandrel::StraylightMatrix m;
    // Blanks and CR are skipped, an overlong value is cut, a short last row is padded with 0.
    ASSERT_TRUE(kandrel::ParseStraylightMatrix("1 .5\t2\r\n3\t4.0000000000000000001\n5", 0, m));
    ASSERT_EQ(m.n, 2);
    EXPECT_EQ(m.at(0, 0), 1.5);
    EXPECT_EQ(m.at(1, 1), 4.0);
    // Variant 1 stops at the first empty line.
    ASSERT_TRUE(kandrel::ParseStraylightMatrix("1\t2\n3\t4\n\n9\t9\n", 1, m));
    EXPECT_EQ(m.n, 2);
    // More columns than the limit stay inside the matrix.
    std::string wide(300, '\t');
    ASSERT_TRUE(kandrel::ParseStraylightMatrix("1" + wide + "\n", 0, m));
    EXPECT_EQ(m.n, kandrel::kMatrixLimitVariant0);
    EXPECT_FALSE(kandrel::ParseStraylightMatrix("", 1, m));
}

TEST(SystematicErrors, ZeroCoefficientsSmoothingAndBands)
{
    kandrel::CorrectionCoefficients coefficients{};
    double normalisation[41];
    double spectrum[41], original[41];
    for (int k = 0; k < 41; ++k) {
        normalisation[k] = 1.0;
        original[k] = spectrum[k] = 0.3 + 0.01 * k + ((k % 2) ? 0.02 : -0.02);
    }
    int flags[3] = {1, 0, 0};
    kandrel::CorrectSpectrum(spectrum, flags, coefficients, normalisation);
    for (int k = 0; k < 41; ++k)
        EXPECT_EQ(spectrum[k], original[k]);

    flags[2] = 1; // smoothing only: the zig-zag (0.02) is cut to a quarter, the ramp kept
    kandrel::CorrectSpectrum(spectrum, flags, coefficients, normalisation);
    for (int k = 4; k < 37; ++k)
        EXPECT_NEAR(spectrum[k], 0.3 + 0.01 * k, 0.0052) << k;

    for (int k = 0; k < 41; ++k) {
        spectrum[k] = original[k];
        coefficients[k][0] = 0.1; // the offset term
    }
    flags[2] = 0;
    kandrel::CorrectSpectrum(spectrum, flags, coefficients, normalisation);
    EXPECT_EQ(spectrum[3], original[3]) << "410 nm needs bit 1";
    EXPECT_EQ(spectrum[37], original[37]) << "750 nm needs bit 1";
    EXPECT_DOUBLE_EQ(spectrum[4], original[4] + 0.1);
    flags[1] = 1;
    for (int k = 0; k < 41; ++k)
        spectrum[k] = original[k];
    kandrel::CorrectSpectrum(spectrum, flags, coefficients, normalisation);
    EXPECT_DOUBLE_EQ(spectrum[0], original[0] + 0.1);
    EXPECT_DOUBLE_EQ(spectrum[40], original[40] + 0.1);
}

TEST(SystematicErrors, SmoothingKeepsStraightLines)
{
    double v[41];
    for (int k = 0; k < 41; ++k)
        v[k] = 0.2 + 0.015 * k;
    kandrel::SmoothSpectrum(v);
    for (int k = 0; k < 41; ++k)
        EXPECT_NEAR(v[k], 0.2 + 0.015 * k, 1e-12);
}

} // namespace
