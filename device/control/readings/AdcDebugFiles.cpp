/*
 * Dumps the current reading to text files in the device's path for debugging. Three of the files
 * grow by one row per call, while adc1.txt is rewritten and so holds only the latest reading. The
 * files are opened one after another, each closed before the next, and one that fails to open does
 * not hold back the others.
 */
#include "object/ZudiruvOperations.h"
#include "util/CLocaleScope.h"

#include <cstdio>
#include <string>

namespace {

// A dump that cannot be opened is skipped: debugging output must never stop a measurement.
struct DumpFile {
    DumpFile(const CZudiruvOperations& device, const char* name, const char* mode)
        : file(std::fopen((std::string(device.paths.s_pZudiruvPath) + name).c_str(), mode))
    {
    }
    // The file may be null here, and fclose must not be given a null pointer.
    ~DumpFile()
    {
        if (file)
            std::fclose(file);
    }
    // A copy would close the same file twice.
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;
    std::FILE* file;
};

} // namespace

void CMeasuringProtocol::WriteAdcDebugFiles()
{
    CZudiruvOperations& device = *Owner;
    const ZudiruvData& r = device.measuring.s_ZudiruvData;
    // Kept until the function returns, so that the numbers in all the files are written with a
    // decimal point under any user locale.
    const kandrel::CLocaleScope cLocale;

    if (DumpFile f(device, "/adc.txt", "a"); f.file) {
        for (int p = 0; p < ZUDIRUV_PIXELS - 1; ++p)
            std::fprintf(f.file, "%u\t", r.Dark_Corrected_Counts[p]);
        std::fputc('\n', f.file);
    }
    if (DumpFile f(device, "/adc2.txt", "a"); f.file) {
        for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
            std::fprintf(f.file, "%u\t", r.Raw_Counts[p]);
        std::fputc('\n', f.file);
    }
    if (DumpFile f(device, "/adc1.txt", "w"); f.file) {
        for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
            const double nm = device.DnrToLambda(p, nModelCode);
            // Without dark handling a row has three columns, otherwise five, so a reader of
            // adc1.txt must count them.
            if (device.calibration.s_bNoDark)
                std::fprintf(f.file, "%03.1f\t%u\t%u\n", nm, r.Raw_Counts[p], r.Dark_Corrected_Counts[p]);
            else
                std::fprintf(f.file, "%03.1f\t%u\t%u\t%u\t%u\n", nm, r.Raw_Counts[p], r.Dark_Counts[p],
                             r.White_Counts[p], r.Dark_Corrected_Counts[p]);
        }
    }
    if (DumpFile f(device, "/lab_spd.txt", "a"); f.file) {
        std::fprintf(f.file, "%g\t%g\t%g\t", r.Lab_L, r.Lab_a, r.Lab_b);
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            std::fprintf(f.file, "%g\t", r.Spectrum[k]);
        std::fputc('\n', f.file);
    }
}
