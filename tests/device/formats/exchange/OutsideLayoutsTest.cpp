/*
 * Checks chart files in the layouts of other colour programs by calling the device's writer
 * methods directly, without going through the layout name in the record. Most of the coverage
 * comes from one table that runs twelve writers over the same prepared measurement and compares
 * their files with stored golden copies. The other tests look at single rules: how inks are
 * assigned by position, what a cleared save flag does, and which references are refused. Failures
 * are read from the return value, the device's last error code and the files left in the scratch
 * folder.
 */
#include "ExchangeFixture.h"
#include "../../DeviceIdentity.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include <sys/stat.h>

using namespace exchange_test;

namespace {

using Writer = int (CZudiruvOperations::*)(ZudiruvTarget*, const char*);

// The values set in Prepare and the golden files belong together: changing a value that a layout
// writes means rewriting that layout's copies.
class OutsideLayoutsTest : public ExchangeTest {
protected:
    // A two-page 3 x 2 chart of which 10 patches count, with values that hit every limit.
    void Prepare(TestTarget& target)
    {
        // Must come first, since it fills all patches and would overwrite the extreme values set
        // below.
        FillMeasurement(target);
        // With two pages there are 12 places, so a writer that ran over the whole grid instead of
        // the count would list two patches too many. Tests with a smaller chart that depend on the
        // count set their own.
        target->Number_of_Patches = 10;
        target->Save_Spectral = target->Save_Lab = target->Save_XYZ = target->Save_Density = 1;
        target->Measurement_Condition = 2;
        std::strcpy(target->QR_Code_Text, "QR-4711");
        std::strcpy(target->Originator_Line, "ORIGINATOR          \"Tessora test\"\r\n");
        std::strcpy(target->Instrument_Info, "Pvq 1000,SN=77");
        std::strcpy(target->Job_Text, "Job=golden,");
        // A density close to zero and a negative reflectance, for the lower end of the number
        // formats.
        ZudiruvData& low = target.Patch(1, 0, 0);
        low.Density_A[0] = low.Density_A[1] = low.Density_A[2] = low.Density_Vis = 0.004;
        low.Spectrum[0] = -0.02;
        // Values past the upper end: L* above 100, a spectral value above 1 and a density of 5.2,
        // which the density list writes as 4.500.
        ZudiruvData& high = target.Patch(1, 0, 1);
        high.Density_A[0] = high.Density_A[1] = high.Density_A[2] = high.Density_Vis = 5.2;
        high.Lab_L = 100.4;
        high.Spectrum[5] = 1.25;
        // The identity and the settings are fixed here, so a file that quotes them reads the same
        // on each run.
        tessora::test::Identify(*device, {.model = "Pvq 1000 ver:2.05"});
        device->measuring.MeasuringMode = 1;
        device->conditions.s_nIlluminant = 2;
        device->conditions.s_nObserver = 1;
    }

    // Compares a written file with its golden copy; EXCHANGE_UPDATE_GOLDEN=1 rewrites the copies.
    void ExpectGolden(const std::string& layout, const std::string& file)
    {
        std::string text = Read(Path(file));
        // The creation time changes with each run, so it is replaced by a constant text before the
        // golden copy is written or compared.
        text = std::regex_replace(text, std::regex("CREATED +\"[^\"]*\""), "CREATED             \"(time of writing)\"");
        const std::string golden = std::string(EXCHANGE_FIXTURES) + "/" + layout + "/" + file;
        // The variable's presence alone counts, so setting it to 0 rewrites the copies too. In
        // that mode the comparison below reads back what was just written, so it says nothing
        // about the layout.
        if (std::getenv("EXCHANGE_UPDATE_GOLDEN")) {
            // A layout added to the table has no golden folder yet.
            std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
            Write(golden, text);
        }
        EXPECT_EQ(text, Read(golden)) << layout << ": " << file;
    }
};

// To add a layout, add a row with its writer and the files it gives, then run once with the update
// variable set and read the new golden files.
TEST_F(OutsideLayoutsTest, EveryLayoutMatchesItsGoldenFiles)
{
    const struct {
        const char* layout;
        Writer writer;
        std::set<std::string> files;
    } cases[] = {
        {"Onyx", &CZudiruvOperations::SaveTarget_Onyx, {"chart.txt", "chart.Spec", "chart_Lab.txt"}},
        {"Ergosoft", &CZudiruvOperations::SaveTarget_Ergosoft, {"chart.txt", "chart.Spec", "chart_Lab.txt"}},
        {"ColorGate", &CZudiruvOperations::SaveTarget_ColorGate, {"chart.txt"}},
        {"ScanvecAmiable", &CZudiruvOperations::SaveTarget_ScanvecAmiable, {"chart.txt", "chart_XYZ.txt"}},
        {"ColorBurst", &CZudiruvOperations::SaveTarget_ColorBurst, {"chart.txt"}},
        {"GmgColor", &CZudiruvOperations::SaveTarget_GmgColor, {"chart.txt"}},
        {"PrismaProfiler", &CZudiruvOperations::SaveTarget_PrismaProfiler, {"chart.txt"}},
        {"MonacoHorizontal", &CZudiruvOperations::SaveTarget_MonacoHorizontal, {"chart.txt"}},
        {"MonacoVertical", &CZudiruvOperations::SaveTarget_MonacoVertical, {"chart.txt"}},
        {"RolandVersaWorks", &CZudiruvOperations::SaveTarget_RolandVersaWorks, {"chart.txt"}},
        {"DurstDensTest", &CZudiruvOperations::SaveTarget_DurstDensTest, {"chart.txt"}},
        {"DensityCorrection", &CZudiruvOperations::SaveTarget_DensityCorrection, {"chart.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // All layouts save under chart.txt, so files of the one before would be taken for this
        // one's in the listing below.
        for (const auto& name : Files())
            std::filesystem::remove(folder / name);
        TestTarget target(3, 2, 2);
        Prepare(target);
        // PrismaProfiler needs a reference to write anything; the same one is set for all layouts
        // to keep the loop uniform.
        std::strcpy(target->Reference_File_Name, EXCHANGE_FIXTURES "/prisma-reference.txt");
        // The brackets around the member pointer expression are required, because a call binds
        // more tightly than the ->* operator. Writers with several files derive the other names
        // from this path, such as chart_Lab.txt.
        EXPECT_EQ((device.get()->*c.writer)(target.get(), Path("chart.txt").c_str()), 1);
        EXPECT_EQ(Files(), c.files);
        for (const auto& file : c.files)
            ExpectGolden(c.layout, file);
    }
}

TEST_F(OutsideLayoutsTest, TransmissionDensityListUsesTheFilterLetters)
{
    TestTarget target(3, 2, 1);
    Prepare(target);
    // Overrides the mode 1 that Prepare set, so this has to follow it.
    device->measuring.MeasuringMode = 0;
    ASSERT_EQ(device->SaveTarget_DensityCorrection(target.get(), Path("t.txt").c_str()), 1);
    // Two lines of 33 characters, line ends included, make 66: the low patch comes first, then the
    // high one with its 5.2 limited to 4.500.
    EXPECT_EQ(Read(Path("t.txt")).substr(0, 66), "r+0.004 g+0.004 b+0.004 v+0.004\r\nr+4.500 g+4.500 b+4.500 v+4.500\r\n");
}

// Four inks of 21 tones fill rows 1 to 84, so an ink ends at rows 21, 42, 63 and 84. The chart has
// 3 x 29 = 87 places, and row 85 shows what follows the last ink: Black_0 again.
TEST_F(OutsideLayoutsTest, ColorGateNamesFourInksOfTwentyOneTones)
{
    TestTarget target(3, 29, 1);
    FillMeasurement(target);
    ASSERT_EQ(device->SaveTarget_ColorGate(target.get(), Path("cg.txt").c_str()), 1);
    const std::string text = Read(Path("cg.txt"));
    // The line end in front ties the number to the start of a row; without it, row 1 could be
    // found inside row 21.
    for (const char* row : {"\r\n1\tCyan_0\t0\t0\t0\t0\t", "\r\n21\tCyan_100\t100\t0\t0\t0\t", "\r\n22\tMagenta_0\t",
                            "\r\n63\tYellow_100\t0\t0\t100\t0\t", "\r\n84\tBlack_100\t0\t0\t0\t100\t",
                            "\r\n85\tBlack_0\t"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
}

TEST_F(OutsideLayoutsTest, RolandChoosesTheInkByStepOrByLine)
{
    // With 84 patches an ink has 21 steps, so black begins at 3 x 21 + 1 = 64; with 80 it has 20,
    // which gives 3 x 20 + 1 = 61.
    const struct {
        int columns, lines, patches;
        int firstKPatch; // 1-based line number of the first visual density
    } cases[] = {{21, 4, 84, 64}, {20, 4, 80, 61}};
    for (const auto& c : cases) {
        TestTarget target(c.columns, c.lines, 1);
        FillMeasurement(target);
        target->Number_of_Patches = c.patches;
        for (int line = 0; line < c.lines; ++line)
            for (int position = 0; position < c.columns; ++position) {
                // All patches get the same four densities, so the number written tells which of
                // them the layout chose for that place.
                ZudiruvData& p = target.Patch(1, line, position);
                p.Density_A[0] = 1.0, p.Density_A[1] = 2.0, p.Density_A[2] = 3.0, p.Density_Vis = 4.0;
            }
        ASSERT_EQ(device->SaveTarget_RolandVersaWorks(target.get(), Path("r.txt").c_str()), 1);
        const std::string text = Read(Path("r.txt"));
        std::vector<std::string> lines;
        // Text behind the last line end is not collected, so the count below also requires the
        // final row to be ended.
        for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.columns * c.lines));
        // Index firstKPatch - 2 is the row just before black, whose last column must still show
        // the third density; the next row must show the visual one.
        EXPECT_EQ(lines[c.firstKPatch - 2].substr(lines[c.firstKPatch - 2].rfind('\t')), "\t3.00") << c.patches;
        EXPECT_EQ(lines[c.firstKPatch - 1].substr(lines[c.firstKPatch - 1].rfind('\t')), "\t4.00") << c.patches;
    }
}

// The writers answer a cleared flag differently: Monaco without Lab reports success, the two
// density lists report failure, and none of them leaves a file.
TEST_F(OutsideLayoutsTest, MonacoWithoutLabAndDensityListsWithoutDensityFlag)
{
    TestTarget target(3, 2, 1);
    Prepare(target);
    target->Save_Lab = 0;
    target->Save_Density = 0;
    EXPECT_EQ(device->SaveTarget_MonacoHorizontal(target.get(), Path("m.txt").c_str()), 1);
    EXPECT_EQ(device->SaveTarget_DurstDensTest(target.get(), Path("d.txt").c_str()), 0);
    EXPECT_EQ(device->SaveTarget_DensityCorrection(target.get(), Path("q.txt").c_str()), 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(OutsideLayoutsTest, PrismaProfilerRefusesAReferenceThatDoesNotFit)
{
    // Ends in the middle of the format line, so that a case can supply its own channel columns.
    const std::string base = "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\tSAMPLE_NAME\t";
    const struct {
        const char* name;
        std::string text; // empty: no file
        int error;
    } cases[] = {
        {"", "", 0x1115},
        {"missing.txt", "", 0x1102},
        {"garbage.txt", "this is not CGATS\r\n\"unterminated\r\n", 0x110C},
        {"count.txt",
         base + "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 1\r\nBEGIN_DATA\r\n1\tA1\t1\t2\t3\t4\r\nEND_DATA\r\n",
         0x110C},
        {"short.txt",
         base + "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 6\r\nBEGIN_DATA\r\n"
                "1\tA\t0\t0\t0\r\n2\tA\t0\t0\t0\t0\r\n3\tA\t0\t0\t0\t0\r\n4\tA\t0\t0\t0\t0\r\n5\tA\t0\t0\t0\t0\r\n6\tA\t0\t0\t0\t0\r\nEND_DATA\r\n",
         0x110C},
        {"column.txt",
         base + "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_X\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS 6\r\nBEGIN_DATA\r\n"
                "1\tA\t0\t0\t0\t0\r\n2\tA\t0\t0\t0\t0\r\n3\tA\t0\t0\t0\t0\r\n4\tA\t0\t0\t0\t0\r\n5\tA\t0\t0\t0\t0\r\n6\tA\t0\t0\t0\t0\r\nEND_DATA\r\n",
         0x110C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target(3, 2, 1);
        Prepare(target);
        // Equals the 3 x 2 places and replaces the 10 from Prepare, so in count.txt the single row
        // of the reference is what doesn't fit. In short.txt the first row lacks one of its six
        // cells.
        target->Number_of_Patches = 6;
        if (*c.name)
            std::strcpy(target->Reference_File_Name, Path(c.name).c_str());
        if (!c.text.empty())
            Write(Path(c.name), c.text);
        // Cleared for each case, so the code checked below comes from this save and not from an
        // earlier one.
        device->run.nLastError = 0;
        EXPECT_EQ(device->SaveTarget_PrismaProfiler(target.get(), Path("chart.prisma.txt").c_str()), 0);
        EXPECT_EQ(device->run.nLastError, c.error);
        // A refusal must not leave an empty or half-written chart behind.
        EXPECT_FALSE(std::filesystem::exists(Path("chart.prisma.txt")));
    }
    // A FIFO or a folder where the reference belongs is refused at once, not waited on or read.
    ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder.txt"));
    // Nothing ever writes to the FIFO, so a plain blocking open would hang the test instead of
    // failing it. Both names must give the same code as a missing file.
    for (const char* name : {"fifo.txt", "folder.txt"}) {
        SCOPED_TRACE(name);
        TestTarget target(3, 2, 1);
        Prepare(target);
        target->Number_of_Patches = 6;
        std::strcpy(target->Reference_File_Name, Path(name).c_str());
        device->run.nLastError = 0;
        EXPECT_EQ(device->SaveTarget_PrismaProfiler(target.get(), Path("chart.prisma.txt").c_str()), 0);
        EXPECT_EQ(device->run.nLastError, 0x1102);
        EXPECT_FALSE(std::filesystem::exists(Path("chart.prisma.txt")));
    }
}

// The PrismaProfiler file takes its reference's CMYK as every reader of a reference finds it: names in
// any case, quoted numbers, the first four channels of a reference of seven, labels and places passed
// over; a word for a CMYK value refuses the reference, naming the row and the field.
TEST_F(OutsideLayoutsTest, PrismaProfilerTakesTheCmykOfReferenceFormsOfPeers)
{
    const struct {
        const char* form;
        const char* second; // the CMYK of its second line; empty: refused
        const char* refusal;
    } forms[] = {
        {"named", "20.0000\t5.0000\t0.0000\t2.0000\t", ""},
        {"lower_case", "20.0000\t5.0000\t0.0000\t2.0000\t", ""},
        {"quoted_numbers", "20.0000\t5.0000\t0.0000\t2.0000\t", ""},
        {"labels", "20.0000\t5.0000\t0.0000\t2.0000\t", ""},
        {"cromanet", "20.0000\t5.0000\t0.0000\t2.0000\t", ""},
        {"seven_channels", "2.0000\t13.0000\t24.0000\t35.0000\t", ""},
        {"worded_cmyk", "", "row 3: CMYK_C \"x\" is no number"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // A file left by the form before would satisfy the checks of an accepted form and break
        // the one that expects no file.
        std::filesystem::remove(Path("chart.prisma.txt"));
        TestTarget target(3, 1, 1);
        Prepare(target);
        target->Number_of_Patches = 3;
        std::strcpy(target->Reference_File_Name, (std::string(REFERENCE_FORMS) + "/" + f.form + ".txt").c_str());
        int written = 0;
        // The body returns nothing, so the writer's result is carried out through the captured
        // variable.
        const std::vector<std::string> reports =
            Reported([&] { written = device->SaveTarget_PrismaProfiler(target.get(), Path("chart.prisma.txt").c_str()); });
        if (!*f.second) {
            EXPECT_EQ(written, 0);
            ASSERT_EQ(reports.size(), 1u);
            // The full stop closes the searched text, so the report must end its reason there and
            // not go on with more.
            EXPECT_NE(reports[0].find(std::string("Code ") + f.refusal + "."), std::string::npos) << reports[0];
            EXPECT_FALSE(std::filesystem::exists(Path("chart.prisma.txt")));
            continue;
        }
        ASSERT_EQ(written, 1) << (reports.empty() ? "" : reports.back());
        const std::string text = Read(Path("chart.prisma.txt"));
        const std::size_t data = text.find("BEGIN_DATA\r\n");
        ASSERT_NE(data, std::string::npos);
        // BEGIN_DATA and its line end take 12 characters, so the search starts at the first row,
        // finds that row's end and steps over it to the second.
        const std::size_t second = text.find("\r\n", data + 12) + 2;
        // Compares from the very start of the row, so the four CMYK values must lead it; the
        // measured values behind them are not looked at.
        EXPECT_EQ(text.substr(second, std::strlen(f.second)), f.second) << text.substr(data);
    }
}

TEST_F(OutsideLayoutsTest, OnyxGoesOnAfterAFailedFileButReportsFailure)
{
    TestTarget target(3, 2, 1);
    Prepare(target);
    // A folder under the first file's name makes opening it for writing fail, even for root, whom
    // file permissions would not stop.
    std::filesystem::create_directory(folder / "chart.txt");
    EXPECT_EQ(device->SaveTarget_Onyx(target.get(), Path("chart.txt").c_str()), 0);
    // The code must survive the two files that are written successfully after the failure.
    EXPECT_EQ(device->run.nLastError, 0x1102);
    EXPECT_TRUE(std::filesystem::exists(Path("chart.Spec")));
    EXPECT_TRUE(std::filesystem::exists(Path("chart_Lab.txt")));
}

} // namespace
