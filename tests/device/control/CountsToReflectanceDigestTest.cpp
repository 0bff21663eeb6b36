// One synthetic reading is turned into a spectrum under several instrument models and correction
// settings; a hash of the whole result record is compared with the value it had when recorded, so
// that a rewrite which changes any output byte fails here.
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct DigestCase {
    const char* name;
    const char* model;
    int modelCode;
    int smoothing;
    int measuringMode;
    int straylight;     // stray-light compensation on or off (its kind follows the model)
    int matrixVariant;  // the correction mode value
    int correction;     // first entry of the instrument's correction flags
    const char* digest; // FNV-1a hash of the result record
};

std::uint64_t Fnv1a(const void* data, std::size_t size)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(std::uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Raw, dark and white counts of a made-up coloured sample.
void FillReading(ZudiruvData& r)
{
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        const double white = 20000.0 + 5000.0 * std::sin(p / 40.0);
        r.White_Counts[p] = static_cast<std::uint32_t>(white);
        r.Dark_Counts[p] = 480 + p % 7;
        r.Raw_Counts[p] = r.Dark_Counts[p] + static_cast<std::uint32_t>(white * (0.45 + 0.3 * std::cos(p / 33.0)));
        r.Dark_Corrected_Counts[p] = r.Raw_Counts[p];
    }
    for (int i = 0; i < ZUDIRUV_BANDS; ++i)
        r.White_Signal[i] = 18000.0 + 300.0 * i;
    r.Slope_Factor = 1.0;
}

void SetUpDevice(CZudiruvOperations& d, const DigestCase& c)
{
    tessora::test::Identify(d, {.model = c.model, .modelCode = c.modelCode});
    d.Protocol.ResetSpectralCache();
    d.corrections.nSmoothingMode = c.smoothing;
    d.measuring.MeasuringMode = c.measuringMode;
    SetSimulatedWavelengthScale(d, c.modelCode);
    d.corrections.s_nStraylightOn = c.straylight;
    d.corrections.s_fK1 = 0.002;
    d.corrections.s_fK2 = 0.4;
    d.corrections.s_fK3 = 0.001;
    d.corrections.s_nCorrMode = c.matrixVariant;
    d.corrections.s_fCorrFactor = 0.8;
    d.identity.s_pSerialNumber[0] = 0; // without a serial number no per-instrument matrix file is read
    d.Protocol.BpFlags = {c.correction, 0, 0};
    for (std::size_t k = 0; k < d.Protocol.BpCoefficients.size(); ++k)
        for (std::size_t t = 0; t < d.Protocol.BpCoefficients[k].size(); ++t)
            d.Protocol.BpCoefficients[k][t] = t == 1 ? 1.0 : 0.001 * static_cast<double>(k + t);
    d.Protocol.BpNormalisation.fill(1.0);
    FillReading(d.measuring.s_ZudiruvData);
}

class SpectrumDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(SpectrumDigest, FillsTheRecordWithTheRecordedBytes)
{
    const DigestCase c = GetParam();
    auto device = MakeTestDevice();
    SetUpDevice(*device, c);
    ASSERT_EQ(device->Protocol.CalculateAll(), 1);
    EXPECT_EQ(Hex(Fnv1a(&device->measuring.s_ZudiruvData, sizeof(ZudiruvData))), c.digest) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndCorrections, SpectrumDigest,
    ::testing::Values(DigestCase{"pixel_ratio_plain", "Pvq 100", 1000, 0, 1, 0, 0, 0, "29e5323a5c280367"},
                      DigestCase{"pixel_ratio_adaptive_corrected", "Pvq 100", 1000, 2, 1, 0, 0, 1, "78089f03d60510cb"},
                      DigestCase{"pixel_ratio_transmission", "Pvq 100", 1000, 1, 0, 0, 0, 0, "9bb7b69dbbfe24f0"},
                      DigestCase{"division_neighbourhood", "T40", 1000, 0, 1, 1, 0, 0, "c7630ece09cd670f"},
                      DigestCase{"division_neighbourhood_corrected", "T40", 1000, 0, 1, 1, 0, 3, "f754e8379fd214de"},
                      DigestCase{"division_transmission", "QMX", 1000, 0, 0, 0, 0, 0, "6e32d20174e9b0ae"},
                      DigestCase{"matrix_variant0", "nox", 50, 1, 1, 1, 0, 0, "b91112bc92e8643d"},
                      DigestCase{"matrix_variant1_corrected", "nox", 50, 0, 1, 1, 1, 1, "166824ab5f73247c"},
                      DigestCase{"model50_straylight_off", "nox", 50, 2, 1, 0, 0, 0, "44bead66d2c9428b"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
