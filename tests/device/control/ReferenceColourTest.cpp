// Colour values of varied spectra against Argyll's spec2cie and python3-colormath.
#include "TestDevice.h"
#include "colour/ColourMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program. It must stand outside the unnamed namespace, where
// it would name a different variable.
extern char** environ;

namespace {

using Spectrum = std::vector<double>; // 41 values, 380 to 780 nm

// Smooth spectra over the gamut, pale to dark, and spectra with steep edges.
std::vector<Spectrum> TestSpectra()
{
    // 7 peaks at 5 levels, 5 edges in 3 forms, 4 greys and 3 single shapes make 57 spectra; the
    // test demands at least 50.
    std::vector<Spectrum> spectra;
    const auto add = [&spectra](auto shape) {
        Spectrum s(41);
        for (int k = 0; k < 41; ++k)
            s[k] = shape(380.0 + 10.0 * k);
        spectra.push_back(s);
    };
    const double levels[] = {0.9, 0.6, 0.3, 0.08, 0.02};
    for (const double peak : {430.0, 470.0, 510.0, 550.0, 590.0, 630.0, 680.0}) {
        for (const double level : levels) {
            add([=](double nm) {
                // A bell curve with a standard deviation of 40 nm. At level 0.9 it runs from 0.055
                // far from the peak to 0.91 on it, and the floor of 0.01 keeps densities finite.
                const double g = std::exp(-0.5 * std::pow((nm - peak) / 40.0, 2.0));
                return 0.01 + level * (0.05 + 0.95 * g);
            });
        }
    }
    // No edge falls on a 10 nm sample, so a step always lies between two neighbours, such as 500
    // and 510 nm for 505.
    for (const double edge : {455.0, 505.0, 575.0, 615.0, 662.0}) {
        add([=](double nm) { return nm < edge ? 0.05 : 0.85; });  // yellow/red-like step
        add([=](double nm) { return nm < edge ? 0.8 : 0.04; });   // blue/cyan-like step
        add([=](double nm) { return 0.04 + 0.8 / (1.0 + std::exp(-(nm - edge) / 6.0)); });
    }
    // The grey of 0.003 tests the dark end: its density is -log10(0.003), about 2.52.
    for (const double grey : {1.0, 0.5, 0.1, 0.003})
        add([=](double) { return grey; });
    add([](double nm) { return 0.2 + 0.6 * std::fabs(std::sin(nm / 37.0)); });
    // Both limits are excluded, so the band holds the seven samples from 490 to 550 nm.
    add([](double nm) { return nm > 480 && nm < 560 ? 0.7 : 0.05; }); // green band
    add([](double nm) { return nm > 480 && nm < 560 ? 0.05 : 0.7; }); // magenta
    return spectra;
}

// One line of the script's output: 19 numbers in this order. The densities are three each for A,
// M, T and E, then the visual one, as in the test's own array.
struct Reference {
    double argyllXyz[3];
    double colormathXyz[3];
    double densities[13];
};

// Writes one spectrum per line, runs the Python script on them and reads one result line for each.
// If the script cannot be started or fails, the result is empty, which the caller notices by its
// size; the work folder is then left in place.
std::vector<Reference> RunReference(const std::vector<Spectrum>& spectra, const char* illuminant,
                                    const char* observer)
{
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("kandrel_colour_" + std::to_string(::getpid()) + "_" + illuminant + observer);
    std::filesystem::create_directories(work);
    const std::string in = (work / "spectra.txt").string(), out = (work / "reference.txt").string();
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // reads the file.
        std::ofstream f(in);
        f.precision(10);
        for (const Spectrum& s : spectra) {
            for (const double v : s)
                f << v << ' ';
            f << '\n';
        }
    }
    const std::string script = std::string(TESSORA_SOURCE_DIR) + "/tests/device/control/colour_reference.py";
    // Kept in a variable because argv holds just the pointer; that of a temporary string would
    // dangle by the time of the spawn.
    const std::string workText = work.string();
    // posix_spawn does not search PATH, hence the full path, and it finds the end of the arguments
    // by the closing nullptr.
    const char* argv[] = {"/usr/bin/python3", script.c_str(), in.c_str(), illuminant, observer,
                          out.c_str(), workText.c_str(), nullptr};
    pid_t pid = 0;
    std::vector<Reference> result;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status means something only after a normal exit, so a script ended by a signal is
    // caught first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream row(line);
        // Zeroed, so a line that is too short leaves zeros rather than stray memory.
        Reference r{};
        for (double& v : r.argyllXyz)
            row >> v;
        for (double& v : r.colormathXyz)
            row >> v;
        for (double& v : r.densities)
            row >> v;
        result.push_back(r);
    }
    std::filesystem::remove_all(work);
    return result;
}

// Plain distance in Lab: differences of 0.2, 0.1 and 0.2 give 0.3, just at the limit the test
// refuses.
double DeltaE(const ZudiruvData& a, const ZudiruvData& b)
{
    return std::sqrt(std::pow(a.Lab_L - b.Lab_L, 2) + std::pow(a.Lab_a - b.Lab_a, 2) + std::pow(a.Lab_b - b.Lab_b, 2));
}

// Sends the reference XYZ through the library's own Lab conversion, so a difference found by the
// test comes from the XYZ values and not from another white point or formula.
ZudiruvData LabOf(const double xyz[3], int illuminant, int observer)
{
    ZudiruvData r{};
    for (int i = 0; i < 3; ++i)
        r.XYZ[i] = xyz[i];
    kandrel::DeriveColourValues(illuminant, observer, r);
    return r;
}

// The two texts go to the script and the two indices to the library; each pair must mean the same
// condition.
struct Condition {
    const char* illuminant;
    const char* observer;
    int illuminantIndex;
    int observerIndex;
};

class ReferenceColour : public ::testing::TestWithParam<Condition> {};

TEST_P(ReferenceColour, LabAgreesWithArgyllAndColormath)
{
    const Condition c = GetParam();
    const std::vector<Spectrum> spectra = TestSpectra();
    ASSERT_GE(spectra.size(), 50u);
    const std::vector<Reference> reference = RunReference(spectra, c.illuminant, c.observer);
    ASSERT_EQ(reference.size(), spectra.size()) << "reference script failed";

    auto device = MakeTestDevice();
    ZudiruvData& r = device->measuring.s_ZudiruvData;
    double worstArgyll = 0.0, worstColormath = 0.0, worstDensity = 0.0;
    for (std::size_t n = 0; n < spectra.size(); ++n) {
        for (int k = 0; k < 41; ++k)
            r.Bands[38 + k] = spectra[n][k];
        // Bands[38] is 380 nm. The two bands below it have no sample and repeat the first one, so
        // they add no step at the short end.
        r.Bands[36] = r.Bands[37] = spectra[n][0];
        ASSERT_EQ(device->CalculateColorVal(c.illuminantIndex, c.observerIndex), 1);

        const double argyll = DeltaE(r, LabOf(reference[n].argyllXyz, c.illuminantIndex, c.observerIndex));
        const double colormath = DeltaE(r, LabOf(reference[n].colormathXyz, c.illuminantIndex, c.observerIndex));
        EXPECT_LT(argyll, 0.3) << "spectrum " << n << " against spec2cie";
        EXPECT_LT(colormath, 0.3) << "spectrum " << n << " against colormath";
        worstArgyll = std::max(worstArgyll, argyll);
        worstColormath = std::max(worstColormath, colormath);

        const double ours[13] = {r.Density_A[0], r.Density_A[1], r.Density_A[2], r.Density_M[0], r.Density_M[1],
                                 r.Density_M[2], r.Density_T[0], r.Density_T[1], r.Density_T[2], r.Density_E[0],
                                 r.Density_E[1], r.Density_E[2], r.Density_Vis};
        for (int d = 0; d < 13; ++d) {
            // A density difference of 0.02 is a factor of 10^0.02, about 4.7 percent in signal.
            EXPECT_NEAR(ours[d], reference[n].densities[d], 0.02) << "spectrum " << n << " density " << d;
            worstDensity = std::max(worstDensity, std::fabs(ours[d] - reference[n].densities[d]));
        }
    }
    RecordProperty("worst_dE_argyll", std::to_string(worstArgyll));
    RecordProperty("worst_dE_colormath", std::to_string(worstColormath));
    std::printf("%s/%s: worst dE spec2cie %.3f, colormath %.3f; worst density %.4f\n", c.illuminant, c.observer,
                worstArgyll, worstColormath, worstDensity);
}

INSTANTIATE_TEST_SUITE_P(Conditions, ReferenceColour,
                         ::testing::Values(Condition{"D50", "2", 3, 0}, Condition{"D65", "10", 2, 1},
                                           Condition{"A", "2", 0, 0}),
                         [](const auto& info) {
                             return std::string(info.param.illuminant) + "_" + info.param.observer;
                         });

} // namespace
