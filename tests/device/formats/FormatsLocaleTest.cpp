// The library's CGATS and CxF3 writers and readers and its target-text reader in the locales a
// client may run in: the same bytes and the same values in each, and the client's locale as it was.
#include "cgats_support.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

using namespace cgats_test;

namespace {

// C and three locales with a decimal comma (Debian's locales-all provides them).
const char* const Locales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};

// The doubles of a read record as text that no locale changes.
std::string Exact(const double* values, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k) {
        char buffer[32];
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[k]).ptr);
        text += ' ';
    }
    return text;
}

// The file's creation time, which changes with the minute between two locales' runs.
std::string WithoutCreationTime(const std::string& bytes)
{
    static const std::regex created("CREATED( +)\"[^\"]*\"");
    return std::regex_replace(bytes, created, "CREATED$1\"<time>\"");
}

// A spectral file as another program writes it, numbers with decimals.
std::string SpectralFile()
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 42\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int nm = 380; nm <= 780; nm += 10)
        text += " SPECTRAL_" + std::to_string(nm);
    text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1";
    for (int k = 0; k < 41; ++k)
        text += " 0." + std::to_string(1000 + 17 * k).substr(1);
    return text + "\nEND_DATA\n";
}

// Writes every file of one target into `dir` and reads them back; each result by name: the
// written bytes, or the values a reader gave as exact text.
std::map<std::string, std::string> WriteAndRead(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> out;
    auto device = MakeDevice();
    auto target = MakeTarget(*device, 3, 2, 1);
    std::snprintf(target->t.Job_Text, sizeof target->t.Job_Text, "Zudiruv_xy_version=2,Patches_X=3,Patches_Y=2,Number_of_Patches=6,");
    target->t.Zudiruv_xy_version = 2;
    target->t.Target_Size_X = 210;
    target->t.Patch_Size_X_mm = 6.25;
    // A fixed measuring time: the CxF3 objects carry it.
    for (int line = 0; line < 2; ++line)
        for (int position = 0; position < 3; ++position)
            target->Patch(1, line, position).Measure_Time = 1709543220;

    using Writer = std::function<int(CZudiruvOperations&, ZudiruvTarget*, const char*)>;
    const std::pair<const char*, Writer> writers[] = {
        {"spectral.txt", [](auto& d, auto* t, auto* p) { return d.SaveTarget_Spectral(t, p, 1); }},
        {"lab.txt", [](auto& d, auto* t, auto* p) { return d.SaveTarget_Lab(t, p, 1); }},
        {"xyz.txt", [](auto& d, auto* t, auto* p) { return d.SaveTarget_XYZ(t, p, 1); }},
        {"density.txt", [](auto& d, auto* t, auto* p) { return d.SaveTarget_Density(t, p, 1); }},
        {"spectral1.txt", &CZudiruvOperations::SaveTarget_Spectral1},
        {"density2.txt", &CZudiruvOperations::SaveTarget_Density2},
        {"white.txt", &CZudiruvOperations::SaveTarget_White},
        {"full.cxf", &CZudiruvOperations::SaveTarget_Cxf},
        {"profilemaker.cxf", &CZudiruvOperations::SaveTarget_CxfProfileMaker},
    };
    for (const auto& [name, write] : writers) {
        EXPECT_EQ(write(*device, &target->t, (dir / name).c_str()), 1) << name;
        out[name] = WithoutCreationTime(ReadFile(dir / name));
    }

    // A target text with decimals, parsed.
    WriteFile(dir / "job.txt", "Zudiruv_xy_version=2\nPatches_X=3\nPatches_Y=2\nNumber_of_Patches=6\n"
                               "Target_Size_X=210\nSlope_Factor=1.125\nPatch_Size_X_mm=6.25\n"
                               "Patch_Size_Y_mm=7.50\nSeparator_Size_X_mm=0.50\n");
    Target parsed;
    EXPECT_EQ(device->ParseFile(&parsed.t, (dir / "job.txt").c_str()), 1);
    const double sizes[] = {parsed.t.Target_Size_X, parsed.t.Patch_Size_X_mm, parsed.t.Patch_Size_Y_mm,
                            parsed.t.Separator_Size_X_mm, device->measuring.s_ZudiruvData.Slope_Factor};
    out["job.txt read"] = Exact(sizes, 5);

    // The unit's CGATS file read back, and a spectral file through Little CMS.
    Target read;
    EXPECT_EQ(device->ParseNoxFile(&read.t, (dir / "spectral.txt").c_str()), 1);
    for (int line = 0; line < 2; ++line)
        for (int position = 0; position < 3; ++position)
            out["spectral.txt read"] += Exact(read.Patch(1, line, position).Spectrum, ZUDIRUV_SPECTRUM_COUNT);
    WriteFile(dir / "light.txt", SpectralFile());
    ZudiruvData light{};
    EXPECT_EQ(device->ReadSpectralCgats((dir / "light.txt").c_str(), &light), 1);
    out["light.txt read"] = Exact(light.Spectrum, ZUDIRUV_SPECTRUM_COUNT);
    return out;
}

} // namespace

TEST(FormatsLocale, TheSameFilesAndValuesInEveryLocaleAndTheCallersLocaleStays)
{
    struct BackToC {
        ~BackToC() { std::setlocale(LC_ALL, "C"); }
    } backToC;
    char pattern[] = "/tmp/kandrel-locale-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const std::filesystem::path dir = root / "files";
    std::map<std::string, std::string> inC;
    for (const char* locale : Locales) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locales-all provides " << locale;
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        // The same folder each time: some files name their own path.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::map<std::string, std::string> files = WriteAndRead(dir);
        EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
        EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
        if (inC.empty())
            inC = files;
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(bytes, inC[name]) << name;
    }
    std::filesystem::remove_all(root);
    // What C read is what was written.
    EXPECT_NE(inC["light.txt read"].find("0.017 0.034 "), std::string::npos) << inC["light.txt read"];
    EXPECT_EQ(inC["job.txt read"], "210 6.25 7.5 0.5 1.125 ") << inC["job.txt read"];
}
