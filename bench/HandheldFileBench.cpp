// A handheld unit's measurement file of 9,000 spectra turned into L*a*b*, side by side with Argyll's
// spec2cie on the same spectra. Each conversion runs in a child process of its own, so its wall time
// and its peak resident memory (from wait4) are its own.
//
//   kandrel_handheld_file_bench [patches] [passes]     (defaults 9000 and 3)
//
// The reader takes at most 10,000 patches from one file, so the default stays below that.
//
// The library's road is the client's: Zudiruv_ParseNoxFile reads the file and computes the colour
// values of every patch, Zudiruv_SaveTarget_Lab writes them. spec2cie reads the same spectra in its
// own dialect of the format and writes XYZ and L*a*b* next to them.
#include "kandrel/devices.h"
#include "kandrel/formats.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kBands = 41;
constexpr int kColumns = 300;

// A smooth, different spectrum per patch.
double Reflectance(int patch, int band)
{
    const double level = 0.05 + 0.9 * ((patch * 37) % 1000) / 1000.0;
    const double hue = 0.7 * patch;
    const double t = (band - 20) / 20.0;
    return std::clamp(level + 0.3 * level * (std::cos(hue) * t + std::sin(hue) * std::cos(3.14159 * t)), 0.01, 0.99);
}

// The unit's file, and the same spectra in Argyll's dialect (percent values, its band names).
void WriteFiles(int patches, const fs::path& unitFile, const fs::path& argyllFile)
{
    const int rows = (patches + kColumns - 1) / kColumns;
    std::ofstream unit(unitFile, std::ios::binary), argyll(argyllFile, std::ios::binary);
    unit << "ORIGINATOR          \"bench\"\r\nCREATED             \"December 13, 2026  12:00\"\r\n"
         << "QUENVARI_INFO_1     \"Zudiruv_xy_version=2,Patches_X=" << kColumns << ",Patches_Y=" << rows
         << ",Number_of_Patches=" << patches << ",\"\r\nILLUMINANT          \"D50\"\r\nOBSERVER            \"2\"\r\n"
         << "NUMBER_OF_FIELDS    43\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\tSAMPLE_NAME";
    argyll << "CTI3\r\nDEVICE_CLASS \"OUTPUT\"\r\nSPECTRAL_BANDS \"41\"\r\nSPECTRAL_START_NM \"380\"\r\n"
           << "SPECTRAL_END_NM \"780\"\r\nSPECTRAL_NORM \"1.0\"\r\nNUMBER_OF_FIELDS 43\r\nBEGIN_DATA_FORMAT\r\n"
           << "SAMPLE_ID SAMPLE_NAME";
    for (int nm = 380; nm <= 780; nm += 10) {
        unit << "\tSPECTRAL_" << nm;
        argyll << " SPEC_" << nm;
    }
    unit << "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS      " << patches << "\r\nBEGIN_DATA\r\n";
    argyll << "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS " << patches << "\r\nBEGIN_DATA\r\n";
    char value[32];
    for (int p = 0; p < patches; ++p) {
        unit << p + 1 << "\tP" << p + 1;
        argyll << p + 1 << " P" << p + 1;
        for (int b = 0; b < kBands; ++b) {
            std::snprintf(value, sizeof value, "%.6f", Reflectance(p, b));
            unit << '\t' << value;
            std::snprintf(value, sizeof value, "%.4f", 100.0 * Reflectance(p, b));
            argyll << ' ' << value;
        }
        unit << "\r\n";
        argyll << "\r\n";
    }
    unit << "END_DATA\r\n";
    argyll << "END_DATA\r\n";
}

// The library's conversion, run in the child.
int ConvertWithLibrary(const char* unitFile, const char* labFile)
{
    // No instrument: the library's device object without a link.
    if (!Zudiruv_CreateUnconnectedGlobalDeviceInstance_d())
        return 1;
    ZudiruvTarget target{};
    if (!Zudiruv_ParseNoxFile(&target, unitFile))
        return 2;
    const int written = Zudiruv_SaveTarget_Lab(&target, labFile);
    Zudiruv_FreeTarget(&target);
    return written ? 0 : 3;
}

struct Run {
    double seconds = 0;
    double peakMb = 0;
    int status = -1;
};

// Runs argv in a child; its wall time and peak resident set.
Run Measure(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakMb = usage.ru_maxrss / 1024.0;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--convert")
        return ConvertWithLibrary(argv[2], argv[3]);

    const int patches = argc > 1 ? std::atoi(argv[1]) : 9000;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path dir = fs::temp_directory_path() / ("kandrel-handheld-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path unit = dir / "unit.txt", argyll = dir / "argyll.ti3";
    WriteFiles(patches, unit, argyll);
    std::printf("%d patches: unit file %.1f MB, Argyll file %.1f MB\n", patches, fs::file_size(unit) / 1e6,
                fs::file_size(argyll) / 1e6);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::printf("%-10s %-6s %10s %12s\n", "tool", "pass", "seconds", "peak MB");
    double best[2] = {1e9, 1e9}, peak[2] = {0, 0};
    for (int pass = 1; pass <= passes; ++pass) {
        const Run runs[2] = {
            Measure({self, "--convert", unit.string(), (dir / "unit.lab.txt").string()}),
            Measure({"spec2cie", "-n", argyll.string(), (dir / "argyll-out.ti3").string()}),
        };
        for (int k = 0; k < 2; ++k) {
            std::printf("%-10s %-6d %10.3f %12.1f%s\n", k == 0 ? "Kandrel64" : "spec2cie", pass, runs[k].seconds,
                        runs[k].peakMb, runs[k].status == 0 ? "" : "  (failed)");
            if (runs[k].status == 0) {
                best[k] = std::min(best[k], runs[k].seconds);
                peak[k] = std::max(peak[k], runs[k].peakMb);
            }
        }
    }
    std::printf("best time: Kandrel64 %.3f s, spec2cie %.3f s (ratio %.2f); peak memory %.1f MB vs %.1f MB (ratio %.2f)\n",
                best[0], best[1], best[0] / best[1], peak[0], peak[1], peak[0] / peak[1]);
    if (!std::getenv("KEEP_BENCH_FILES"))
        fs::remove_all(dir);
    return 0;
}
