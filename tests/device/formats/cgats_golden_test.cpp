// Golden files pin the bytes of the headers: keyword order, padding, tabs, CR LF and the pieces
// of a 450-character job text.
#include "cgats_support.h"

#include <cstdlib>

using namespace cgats_test;

namespace {

// Saves a small target with fixed header texts as a lab file and as a density file and compares
// each with a stored file, byte for byte. With TESSORA_UPDATE_GOLDEN set, ExpectGolden first
// stores what the device wrote as the new golden file, so the comparison after it passes.
std::filesystem::path Golden(const char* name)
{
    return std::filesystem::path(TESSORA_SOURCE_DIR) / "tests" / "fixtures" / "cgats" / name;
}

void ExpectGolden(const std::filesystem::path& written, const char* name)
{
    const std::string text = ReadFile(written);
    if (std::getenv("TESSORA_UPDATE_GOLDEN"))
        WriteFile(Golden(name), text);
    EXPECT_EQ(text, ReadFile(Golden(name))) << "differs from " << Golden(name);
}

TEST(CgatsGolden, HeadersOfTheLabAndDensityFiles)
{
    auto device = MakeDevice();
    auto target = MakeTarget(*device, 3, 2, 1);
    ZudiruvTarget& t = target->t;
    std::string job;
    for (int k = 0; k < 45; ++k) {
        char item[11];
        // Each item is 10 characters long, as in Key00=abc with its comma, and the eleventh byte
        // holds the terminator. 45 items give the 450 checked below.
        std::snprintf(item, sizeof item, "Key%02d=abc,", k);
        job += item;
    }
    ASSERT_EQ(job.size(), 450u);
    std::snprintf(t.Job_Text, sizeof t.Job_Text, "%s", job.c_str());
    std::snprintf(t.Instrument_Info, sizeof t.Instrument_Info, "Zudiruv XY,SN=2,MN=3,1");
    std::snprintf(t.Info_0, sizeof t.Info_0, "Mode=Reflection,Aperture=6,IntegrationTime=100");
    std::snprintf(t.Temperature_Text, sizeof t.Temperature_Text, "23.5");
    std::snprintf(t.QR_Code_Text, sizeof t.QR_Code_Text, "JOB:1234");
    for (int k = 0; k < 3; ++k) {
        t.Corner_X[k] = 100 * k + 1;
        t.Corner_Y[k] = 100 * k + 2;
    }
    t.Corner_X[3] = 7;
    t.Corner_Y[3] = 8;
    t.Density = 3;
    t.Measurement_Condition = 3;
    const auto dir = TempDir();
    ASSERT_EQ(device->SaveTarget_Lab(&t, (dir / "lab.txt").c_str(), 1), 1);
    ExpectGolden(dir / "lab.txt", "golden_lab.txt");
    // The same target is saved again, so the second header differs through these changes:
    // transmission, recognition switched on, and humidity in place of the temperature.
    t.Reflection = 0;
    t.Use_AutoRecognition = 1;
    t.Temperature_Text[0] = '\0';
    // The doubled sign is printf's way to write one percent sign, so the text is 45%.
    std::snprintf(t.Humidity_Text, sizeof t.Humidity_Text, "45%%");
    ASSERT_EQ(device->SaveTarget_Density1(&t, (dir / "density.txt").c_str()), 1);
    ExpectGolden(dir / "density.txt", "golden_density1.txt");
}

} // namespace
