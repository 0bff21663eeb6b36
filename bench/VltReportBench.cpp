// One output-control report of a 49 x 33 chart (1,617 patches, IT8.7/4 size) from its files to the
// XML: job, reference, chart reference, tolerance set and CxF measurement, through the exports.
#include "kandrelvlt/kandrelvlt.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int Columns = 49;
constexpr int Rows = 33;
// 49 * 33 = 1617. The job text in RunFolder spells these three numbers out as literals, so a
// change here has to be made there too.
constexpr int Patches = Columns * Rows;

// One patch, not a whole chart: its ink percentages and the Lab colour that the reference gives
// for it.
struct Chart {
    double c, m, y, k, L, a, b;
};

Chart chartPatch(int i)
{
    const double t = i / double(Patches);
    // The inks are whole numbers from 0 to 100, so printing them without decimals loses nothing.
    // For i = 20 they are 39, 58, 75 and full black. The ink combination repeats every 505
    // patches, but L keeps falling: patch 0 has L 95 and patch 505 about 70.
    Chart p{std::fmod(i * 7.0, 101.0), std::fmod(i * 13.0, 101.0), std::fmod(i * 29.0, 101.0), i % 5 == 0 ? 100.0 : 0.0, 0, 0, 0};
    p.L = 95.0 - 80.0 * t;
    p.a = 60.0 * std::sin(i * 0.37);
    p.b = 60.0 * std::cos(i * 0.53);
    return p;
}

// The folder of one run, written once.
class RunFolder {
public:
    RunFolder()
    {
        // mkdtemp fills in the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kandrelvlt-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        folder = root + "/VLT";
        // The folders must exist before the first write, as opening an ofstream creates the file
        // but no directories.
        for (const char* sub : {"Template", "Tolerances", "VLTReferences", "References", "Measurements"})
            std::filesystem::create_directories(folder + "/" + sub);
        std::ostringstream cgats;
        // The field count, the nine names and the nine columns of the row format below have to
        // agree, as must the set count and the loop's row count.
        cgats << "CGATS.17\nORIGINATOR \"bench\"\nLGOROWLENGTH " << Columns << "\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
              << "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
              << Patches << "\nBEGIN_DATA\n";
        std::ostringstream cxf;
        cxf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n"
               "<cc:Resources><cc:ObjectCollection>\n";
        for (int i = 0; i < Patches; ++i) {
            const Chart p = chartPatch(i);
            char line[256];
            std::snprintf(line, sizeof line, "%d A%d %.0f %.0f %.0f %.0f %.2f %.2f %.2f\n", i + 1, i + 1, p.c, p.m, p.y, p.k,
                          p.L, p.a, p.b);
            cgats << line;
            // Ids run from A1 to A1617 like the sample names in the reference. The fixed Lab
            // offsets put every measured patch about 1.2 (the root of 0.49 + 0.16 + 0.81) from its
            // reference; patch 0 goes from 95, 0, 60 to 95.7, -0.4, 60.9.
            cxf << "<cc:Object ObjectType=\"Target\" Id=\"A" << i + 1 << "\"><cc:ColorValues><cc:ColorCIELab><cc:L>"
                << p.L + 0.7 << "</cc:L><cc:A>" << p.a - 0.4 << "</cc:A><cc:B>" << p.b + 0.9
                << "</cc:B></cc:ColorCIELab><cc:ReflectanceSpectrum>";
            // 41 values between 0.02 and 0.92, computed from the indexes alone and so unrelated to
            // the Lab values above.
            for (int w = 0; w < 41; ++w)
                cxf << 0.02 + 0.9 * std::fabs(std::sin(i * 0.1 + w * 0.05)) << ' ';
            cxf << "</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object>\n";
        }
        cgats << "END_DATA\n";
        cxf << "</cc:ObjectCollection></cc:Resources></cc:CxF>\n";
        // The same text serves as both the output reference and the chart's own reference.
        write("VLTReferences/Ref.txt", cgats.str());
        write("References/Chart.ref", cgats.str());
        // Kept without the .cxf extension that the file on disk carries; the export is given this
        // shorter path.
        measurement = folder + "/Measurements/Chart-20240517140322P1";
        write("Measurements/Chart-20240517140322P1.cxf", cxf.str());
        write("Tolerances/Set.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE boost_serialization>\n"
              "<boost_serialization signature=\"serialization::archive\" version=\"7\">\n <settings class_id=\"0\" "
              "tracking_level=\"0\" version=\"1\">\n  <reportType>FOGRA_PSD_2022</reportType>\n  "
              "<colorDistanceFormula>4</colorDistanceFormula>\n </settings>\n</boost_serialization>\n");
        // The paths inside the job are relative to the folder that the benchmark passes as the
        // third argument.
        job = write("Template/Chart.xml",
                    "<Job>\n<Type>eVLTJob</Type>\n<VLTPrinter>Press 1</VLTPrinter>\n<VLTMedia>Gloss</VLTMedia>\n"
                    "<VLTReportTemplate>FOGRA_PSD_2022</VLTReportTemplate>\n<VLTSettingsFile>Tolerances/Set.xml</VLTSettingsFile>\n"
                    "<VLTMediaType>1</VLTMediaType>\n<ReferenceType>1</ReferenceType>\n"
                    "<VLTReferenceFile>VLTReferences/Ref.txt</VLTReferenceFile>\n<ZudiruvTarget>Zudiruv_xy_version=2\n"
                    "Patches_X=49\nPatches_Y=33\nNumber_of_Patches=1617\nNumber_of_Pages=1\n"
                    "File_Format=QUENVARI - Horizontal (default)\nReference_File_Name=References/Chart.ref\n</ZudiruvTarget>\n</Job>\n");
    }
    ~RunFolder() { std::filesystem::remove_all(root); }

    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::string path = folder + "/" + relative;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string root, folder, job, measurement;
};

void BM_VltReport1617Patches(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the files are written once, outside the timed loop, and removed at program
    // exit.
    static const RunFolder run;
    Zudiruv_VLT_SetAppVersion("Tessora 4.7.19");
    for (auto _ : state) {
        if (Zudiruv_Generate_Xml_VltReport(run.job.c_str(), run.measurement.c_str(), run.folder.c_str()) != 1)
            state.SkipWithError("the report run failed");
    }
    state.counters["patches"] = Patches;
}
// CPU time is counted over all threads of the process, while wall time decides how many iterations
// run.
BENCHMARK(BM_VltReport1617Patches)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
