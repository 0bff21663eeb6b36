// Service functions: the configuration upload against the simulator, and the light-box fit on a
// synthetic transmission target.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "colour/ColourTables.h"
#include "control/LightboxFit.h"

#include "kandrel/service.h"
#include "kandrel/target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

namespace {

// Exercises two library entry points from outside. The upload tests write a configuration file,
// send it with Zudiruv_SetConfig to a simulator process over TCP and compare the commands the
// simulator received with those expected. The fit tests use no simulator: they write spectra as
// CGATS files, put the paths into a two-patch target, call Zudiruv_CalculateLightbox and recompute
// the colours with FitLab. The error list below is shared state, so a test clears it before
// counting reports.
std::vector<std::string>& reports = tessora::test::ErrorReports();

// Creates the folder on each call, because a finished test removes it; the process id keeps
// parallel runs apart. An empty name gives the folder with a trailing separator, whose
// parent_path() is the folder itself, as TearDown uses it.
fs::path Scratch(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("kandrel-service-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder / name;
}

} // namespace

TEST(ConfigUpload, CommentsAreSkippedAndARefusedLineIsReportedOnce)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 580));
    device.protocol().ErrorHandler = tessora::test::CollectErrorReport;
    reports.clear();
    const fs::path file = Scratch("config.TXT");
    // Covers a comment, an empty line, an accepted setting, a refused one, a commented-out setting
    // and a last line without a line end.
    std::ofstream(file, std::ios::binary) << "; instrument configuration\r\n\r\nV7=300\r\nBOGUS=1\r\n;V8=2\r\nV2=10";
    std::vector<std::string> progress;
    // The callback is a lambda without captures, so it reaches the local vector through a static
    // pointer, set anew on each run.
    static std::vector<std::string>* seen = nullptr;
    seen = &progress;
    // The result is 1 although BOGUS=1 is refused: the refusal is reported and the upload goes on
    // to V2=10.
    EXPECT_EQ(Zudiruv_SetConfig(file.c_str(), [](int, const char* line) { seen->emplace_back(line); }), 1);
    EXPECT_EQ(reports, std::vector<std::string>{"0x1204 Error writing data: BOGUS=1\n (Kandrel)\n"});
    EXPECT_EQ(progress, (std::vector<std::string>{"V7=300", "BOGUS=1", "V2=10"}));
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"V7=300\\r", "BOGUS=1\\r", "V2=10\\r"}));

    reports.clear();
    const fs::path wrong = Scratch("config.cfg");
    std::ofstream(wrong) << "V7=300\n";
    EXPECT_EQ(Zudiruv_SetConfig(wrong.c_str(), nullptr), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("0x110E ", 0), 0u) << reports[0];
    EXPECT_EQ(Zudiruv_SetConfig("", nullptr), 0) << "an empty path is a cancelled choice";
    fs::remove_all(file.parent_path());
}

// A cancel during an upload stops it after the line it is at: the lines left are not sent and the
// upload is no success.
TEST(ConfigUpload, ACancelStopsTheUploadBetweenTwoLines)
{
    SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 580));
    const fs::path file = Scratch("cancelled.txt");
    std::ofstream(file, std::ios::binary) << "V7=300\r\nV8=2\r\nV2=10\r\n";
    static CZudiruvOperations* cancelled = nullptr;
    cancelled = &*device;
    // The flag is raised in the callback for V7=300, which still goes out; V8=2 and V2=10 do not.
    EXPECT_EQ(Zudiruv_SetConfig(file.c_str(), [](int, const char*) { cancelled->run.s_bCancel = 1; }), 0);
    device->run.s_bCancel = 0;
    // The wait of the line under way sends the cancel's "STOP".
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"V7=300\\r", "STOP\\r"}));
    fs::remove_all(file.parent_path());
}

// ---- light-box fit ----

namespace {

// Builds a one-sample file of 42 fields: the sample name and 41 bands, since (780 - 380) / 10 + 1
// = 41. The caller must pass 41 values, as nothing here checks it; std::to_string rounds them to
// six decimals.
std::string SpectralCgats(const std::vector<double>& values)
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 42\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int nm = 380; nm <= 780; nm += 10)
        text += " SPECTRAL_" + std::to_string(nm);
    text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1";
    for (double v : values)
        text += " " + std::to_string(v);
    return text + "\nEND_DATA\n";
}

std::vector<double> Illuminant(int index)
{
    return {kandrel::kIlluminantSpd[index], kandrel::kIlluminantSpd[index] + kandrel::kTableBands};
}

// A smooth transmission spectrum: a broad band in the green-red.
std::vector<double> PatchSpectrum(double centre)
{
    std::vector<double> s;
    for (int i = 0; i < kandrel::kTableBands; ++i) {
        const double nm = 380 + 10 * i;
        // Peaks at 0.8 at the centre and falls to 0.1 + 0.7 / e, about 0.36, at 80 nm from it.
        s.push_back(0.1 + 0.7 * std::exp(-std::pow((nm - centre) / 80.0, 2)));
    }
    return s;
}

class LightboxFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        device->conditions.s_nIlluminant = kandrel::kIlluminantD50;
        device->conditions.s_nObserver = 0;
        // Clearing has to come before the sizes are filled in, and InitTarget after them; the
        // patches are written only once it has succeeded.
        std::memset(target.get(), 0, sizeof *target);
        target->Patches_X = 2;
        target->Patches_Y = 1;
        target->Number_of_Patches = 2;
        target->Number_of_Pages = 1;
        ASSERT_EQ(device->InitTarget(target.get()), 1);
        for (int c = 0; c < 2; ++c) {
            const auto s = PatchSpectrum(c == 0 ? 520.0 : 640.0);
            for (int i = 0; i < kandrel::kTableBands; ++i)
                target->Row_Table[0][c].Spectrum[i] = s[static_cast<std::size_t>(i)];
        }
        target->Transmission_Workflow = 1;
        // With a substrate of 1.0 in every band, the expected colours can be computed from the
        // patch and the light box alone.
        Write("substrate.txt", std::vector<double>(kandrel::kTableBands, 1.0), target->Substrate_Zudiruv);
    }
    void TearDown() override
    {
        Zudiruv_FreeTarget(target.get());
        fs::remove_all(Scratch("").parent_path());
    }

    // The fit takes its spectra by file path, so the path goes into the target's field, which must
    // hold 400 characters. The temporary stream is closed at the end of its statement, so the file
    // is complete before the fit opens it.
    void Write(const std::string& name, const std::vector<double>& values, char* field)
    {
        const fs::path path = Scratch(name);
        std::ofstream(path) << SpectralCgats(values);
        std::snprintf(field, 400, "%s", path.c_str());
    }

    // Turns the table's [component][band] order into the (band, component) order of the matrix.
    // Row 0 matches the s_nObserver set in SetUp.
    kandrel::FitObserver Observer() const
    {
        kandrel::FitObserver o;
        for (int i = 0; i < kandrel::kTableBands; ++i)
            for (int c = 0; c < 3; ++c)
                o(i, c) = kandrel::kObserverCmf[0][c][i];
        return o;
    }

    LinkTestDevice device;
    std::unique_ptr<ZudiruvTarget> target = std::make_unique<ZudiruvTarget>();
};

} // namespace

TEST_F(LightboxFit, ColourUnderTheLightBoxIsRecoveredUnderTheStandardIlluminant)
{
    const auto lightbox = Illuminant(0); // a tungsten light box, viewed as D50
    Write("lightbox.txt", lightbox, target->Light_Box_Illumination);
    ASSERT_EQ(Zudiruv_CalculateLightbox(target.get()), 1);

    const kandrel::FitSpectrum box = Eigen::Map<const kandrel::FitSpectrum>(lightbox.data());
    kandrel::FitSpectrum d50;
    // Rounded to two decimals, as 12.346 would become 12.35, because the 1e-9 comparison below
    // needs the same illuminant values as the fit.
    for (int i = 0; i < kandrel::kTableBands; ++i)
        d50[i] = std::round(kandrel::kIlluminantSpd[kandrel::kIlluminantD50][i] * 100.0) / 100.0;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto measured = PatchSpectrum(c == 0 ? 520.0 : 640.0);
        const Eigen::Vector3d wanted = kandrel::FitLab(Eigen::Map<const kandrel::FitSpectrum>(measured.data()), Observer(), box);
        const ZudiruvData& patch = target->Row_Table[0][c];
        const Eigen::Vector3d stored(patch.Lab_L, patch.Lab_a, patch.Lab_b);
        kandrel::FitSpectrum fitted;
        for (int i = 0; i < kandrel::kTableBands; ++i)
            fitted[i] = patch.Spectrum[i];
        EXPECT_LT((kandrel::FitLab(fitted, Observer(), d50) - stored).norm(), 1e-9) << "stored L*a*b* is the fitted one";
        EXPECT_LT((stored - wanted).norm(), 1.0) << stored.transpose() << " vs " << wanted.transpose();
        // The measured colour seen under D50 differs clearly: the fit did move the spectrum.
        const Eigen::Vector3d asMeasured = kandrel::FitLab(Eigen::Map<const kandrel::FitSpectrum>(measured.data()), Observer(), d50);
        // With the stored colour less than 1 from the wanted one, a distance above 3 here means
        // the stored colour lies more than 2 from the unfitted one, so a fit that did nothing
        // would fail.
        EXPECT_GT((asMeasured - wanted).norm(), 3.0);
    }
}

TEST_F(LightboxFit, RefusesWithoutWorkflowLightBoxOrSubstrateAndSkipsUnsupportedIlluminants)
{
    // Copied ahead of every call, so the byte comparison at the end also covers the refused calls.
    // Each refusal below has one condition broken, which is put right before the next.
    const ZudiruvData before = target->Row_Table[0][1];
    EXPECT_EQ(Zudiruv_CalculateLightbox(target.get()), 0) << "no light box named";
    Write("lightbox.txt", Illuminant(0), target->Light_Box_Illumination);
    target->Transmission_Workflow = 0;
    EXPECT_EQ(Zudiruv_CalculateLightbox(target.get()), 0);
    target->Transmission_Workflow = 1;
    std::snprintf(target->Substrate_Zudiruv, 400, "%s", Scratch("missing.txt").c_str());
    EXPECT_EQ(Zudiruv_CalculateLightbox(target.get()), 0);
    Write("substrate.txt", std::vector<double>(kandrel::kTableBands, 1.0), target->Substrate_Zudiruv);
    device->conditions.s_nIlluminant = 1; // C: no fit, patches copied back unchanged
    EXPECT_EQ(Zudiruv_CalculateLightbox(target.get()), 1);
    EXPECT_EQ(std::memcmp(&before, &target->Row_Table[0][1], sizeof before), 0);
}
