/*
 * Saves small filled targets through a device and checks what SaveTarget leaves on disk for a
 * given layout name. Each case compares the whole set of file names in the test folder with the
 * expected one, so a missing file fails as surely as a surplus one. Where patch order matters, the
 * written Lab file is read back and its L* values are turned into patch numbers again. Other cases
 * cover the save flags, three measurement conditions in one save, a reference replaced during a
 * save, names near the length limit, and places that cannot be written.
 */
#include "ExchangeFixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

using namespace exchange_test;

namespace {

class SaveAsDispatcherTest : public ExchangeTest {
protected:
    // Both texts are copied without a length check, so the layout and the output name must fit
    // their fields with the terminator.
    void Prepare(TestTarget& target, const char* layout, const std::string& output)
    {
        FillMeasurement(target);
        std::strcpy(target->File_Format, layout);
        std::strcpy(target->Output_File_Name, output.c_str());
        // With every flag set, the layout alone decides which files appear. Tests about the flags
        // clear some of them after this call.
        target->Save_Spectral = target->Save_Lab = target->Save_XYZ = target->Save_Density = target->Save_CxF = 1;
    }
};

// A reference of four rows whose CMYK are words, which every writer of a reference refuses.
std::string CgatsWithWords()
{
    // The counts in the header match the six columns and four rows, so only the words in the CMYK
    // columns are out of place.
    return "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\n"
           "END_DATA_FORMAT\r\nNUMBER_OF_SETS 4\r\nBEGIN_DATA\r\n1\tA1\tx\ty\tz\tw\r\n2\tA2\tx\ty\tz\tw\r\n"
           "3\tA3\tx\ty\tz\tw\r\n4\tA4\tx\ty\tz\tw\r\nEND_DATA\r\n";
}

using Names = std::set<std::string>;
const Names kCgats = {"chart.den.txt", "chart.lab.txt", "chart.xyz.txt", "chart.spd.txt"};

// The first set is taken by value, so the shared constant stays as it is. A name present in both
// sets appears once.
Names With(Names names, const Names& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

// The running numbers of the patches in the order a CGATS file lists them, as Little CMS reads
// it and told by their L* (FillMeasurement gives patch n the L* 95 - 1.25 n).
std::vector<int> PatchOrder(const std::string& path)
{
    std::istringstream dump(ExchangeTest::Dump(path));
    std::vector<int> order;
    // Kept from line to line: the FIELDS line sets it and the ROW lines after it use it.
    size_t column = 0;
    for (std::string line; std::getline(dump, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        if (cells.front() == "FIELDS") {
            // The count includes the leading label, which ROW lines carry too, so the same index
            // fits both. Without a LAB_L column it stops at the number of cells, and rows of that
            // length are skipped.
            while (column < cells.size() && cells[column] != "LAB_L")
                ++column;
        } else if (cells.front() == "ROW" && column < cells.size()) {
            // An L* of 92.5 gives (95 - 92.5) / 1.25 = 2, the third patch. Rounding to the nearest
            // integer absorbs what the file lost in decimals.
            order.push_back(static_cast<int>(std::lround((95.0 - std::stod(cells[column])) / 1.25)));
        }
    }
    return order;
}

// The filter the MEASUREMENT_SOURCE line of a CGATS header states.
std::string StatedFilter(const std::string& text)
{
    // The 8 below is the length of the searched text including its tab; the value runs from there
    // to the closing quote of the line. A header without a filter gives an empty string.
    const size_t at = text.find("\tFilter=");
    return at == std::string::npos ? "" : text.substr(at + 8, text.find('"', at) - at - 8);
}

// Patch orders of a 3 x 2 target: rows left to right or right to left, columns left to right or
// right to left.
using Order = std::vector<int>;
// Patch numbers run along the rows of the target, 0 1 2 above 3 4 5, so reading by columns from
// the left gives 0, 3, 1, 4, 2, 5.
const Order kRowsLeftRight = {0, 1, 2, 3, 4, 5};
const Order kRowsRightLeft = {2, 1, 0, 5, 4, 3};
const Order kColumnsLeftRight = {0, 3, 1, 4, 2, 5};
const Order kColumnsRightLeft = {2, 5, 1, 4, 0, 3};

// Runs every layout on the same 3 x 2 target with the same reference. A layout with an empty file
// set is one that must write nothing and report failure.
TEST_F(SaveAsDispatcherTest, EveryLayoutNameWritesItsFiles)
{
    const struct {
        const char* layout;
        Names files;
        Order labOrder; // patch order of chart.lab.txt, empty when there is none
    } cases[] = {
        {" ", {}, {}},
        {"QUENVARI - Horizontal (default)", With(kCgats, {"chart.cxf"}), kRowsLeftRight},
        {"QUENVARI - Horizontal (right left)", kCgats, kRowsRightLeft},
        {"QUENVARI Density", {"chart.txt"}, {}},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", With(kCgats, {"chart.cxf"}),
         kColumnsLeftRight},
        {"QUENVARI - Vertical (right - left)", kCgats, kColumnsRightLeft},
        {"Onyx", {"chart.txt", "chart.Spec", "chart_Lab.txt"}, {}},
        {"ColorGATE", {"chart.txt"}, {}},
        {"Scanvec Amiable", {"chart.txt", "chart_XYZ.txt"}, {}},
        {"ColorBurst", {"chart.txt"}, {}},
        {"Roland VersaWorks", With(kCgats, {"chart.txt"}), kRowsLeftRight},
        {"DURST_DENSTEST", {"chart.txt"}, {}},
        {"GMG_Color", {"chart.txt"}, {}},
        {"DuPont Cromanet CS", {}, {}},
        {"Ergosoft PosterPrint V9", {"chart.txt", "chart.Spec", "chart_Lab.txt"}, {}},
        {"MonacoPROFILER", {"chart.txt"}, {}},
        {"MonacoProfiler (default, Vertical left - right)", {"chart.txt"}, {}},
        {"MonacoProfiler (Horizontal right - left)", {"chart.txt"}, {}},
        {"Agfa ColorTune", kCgats, kColumnsLeftRight},
        {"Mimaki RasterLink", {}, {}},
        {"Mimaki Profiling", {}, {}},
        {"Bodoni Systems pressSIGN", {}, {}},
        {"Curve2", kCgats, kRowsRightLeft},
        {"PrismaProfiler QUENVARI - Horizontal (default)", With(kCgats, {"chart.cxf", "chart.prisma.txt"}),
         kRowsLeftRight},
    };
    // The reference lies in a subfolder, where Files() does not list it. It therefore survives the
    // clearing between layouts and does not disturb the comparison of names.
    const std::filesystem::path referenceFolder = folder / "ref";
    std::filesystem::create_directory(referenceFolder);
    const std::string reference = (referenceFolder / "chart.ref.txt").string();
    // Six rows, one for each patch of the 3 x 2 target.
    Write(reference, CmykReference(6));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // The layouts share one folder and one output name, so a chart.lab.txt left by the
        // previous layout could otherwise pass for a file of this one.
        for (const auto& name : Files())
            std::filesystem::remove(folder / name);
        TestTarget target(3, 2, 1);
        Prepare(target, c.layout, Path("chart"));
        std::strcpy(target->Reference_File_Name, reference.c_str());

        // The return value must agree with the disk: 0 exactly for the layouts that expect no
        // files.
        EXPECT_EQ(device->SaveTarget(target.get()), c.files.empty() ? 0 : 1);
        EXPECT_EQ(Files(), c.files);
        if (!c.labOrder.empty()) {
            EXPECT_EQ(PatchOrder(Path("chart.lab.txt")), c.labOrder);
        }
    }
}

TEST_F(SaveAsDispatcherTest, MakerLayoutAddsOpacityRawDumpsAndKeepsTheGivenExtension)
{
    TestTarget target(3, 2, 1);
    // The kind goes in front of the given extension, so chart.csv becomes chart.den.csv, while the
    // CxF file takes its own extension.
    Prepare(target, "QUENVARI", Path("chart.csv"));
    target->AutoPositioning_Mode = 106;
    target->Translucency_Mode = 1;
    target->Save_Debug = 1;
    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    // Beyond the four usual kinds and the CxF file, the settings above bring six more: opacity,
    // adc10, adc, dark, white and adc_white.
    EXPECT_EQ(Files(), (Names{"chart.den.csv", "chart.opacity.csv", "chart.lab.csv", "chart.xyz.csv", "chart.spd.csv",
                              "chart.adc10.csv", "chart.cxf", "chart.adc.csv", "chart.dark.csv", "chart.white.csv",
                              "chart.adc_white.csv"}));
}

TEST_F(SaveAsDispatcherTest, SaveFlagsChooseTheFilesAndDensityLayoutsNeedTheDensityFlag)
{
    TestTarget target(3, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", Path("chart"));
    // Of the five flags only Lab and spectral stay set, which leaves two files.
    target->Save_Density = target->Save_XYZ = target->Save_CxF = 0;
    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    EXPECT_EQ(Files(), (Names{"chart.lab.txt", "chart.spd.txt"}));

    for (const char* layout : {"DURST_DENSTEST", "QUENVARI Density"}) {
        TestTarget density(3, 2, 1);
        // A different output name makes any file written here show up beside the two of the first
        // save in the final comparison.
        Prepare(density, layout, Path("density"));
        density->Save_Density = 0;
        EXPECT_EQ(device->SaveTarget(density.get()), 0) << layout;
    }
    EXPECT_EQ(Files(), (Names{"chart.lab.txt", "chart.spd.txt"}));
}

TEST_F(SaveAsDispatcherTest, ThreeConditionsWriteOneSetPerConditionAndOneCxfWithAll)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", Path("chart"));
    target->Three_Conditions = 1;

    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    // The CxF file carries no condition suffix, as one file serves all three conditions; the other
    // kinds get one file per condition, twelve in all.
    Names expected{"chart.cxf"};
    for (const char* condition : {"_M0", "_M1", "_M2"})
        for (const char* kind : {".den", ".lab", ".xyz", ".spd"})
            expected.insert(std::string("chart") + condition + kind + ".txt");
    EXPECT_EQ(Files(), expected);
    // Each set is written left to right in its own condition; of M0 to M2 only M2 names a filter.
    const struct {
        const char* condition;
        const char* filter;
    } sets[] = {{"0", "No"}, {"1", "No"}, {"2", "UV-Cut"}};
    for (const auto& set : sets) {
        const std::string lab = Path(std::string("chart_M") + set.condition + ".lab.txt");
        EXPECT_EQ(PatchOrder(lab), (Order{0, 1, 2, 3})) << set.condition;
        EXPECT_EQ(StatedFilter(Read(lab)), set.filter) << set.condition;
    }
    // M0, M2, M1: the target ends in M1 with its name and CxF flag restored.
    EXPECT_EQ(target->Measurement_Condition, 1);
    EXPECT_STREQ(target->Output_File_Name, Path("chart").c_str());
    // The flag has to come back as the caller set it, or a second save of the same target would
    // leave out the CxF file.
    EXPECT_EQ(target->Save_CxF, 1);
    const std::string cxf = Read(Path("chart.cxf"));
    EXPECT_NE(cxf.find("Id=\"c4_2\""), std::string::npos);
    EXPECT_NE(cxf.find("Id=\"CS3\""), std::string::npos);
}

// One save reads its reference once: a reference replaced while the save runs (here as it switches
// from the first condition to the next) changes none of its files, the PrismaProfiler file of every
// condition and the CxF3 file of all three alike holding the device values of the reference as it was.
TEST_F(SaveAsDispatcherTest, OneSaveReadsItsReferenceOnce)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "PrismaProfiler QUENVARI - Horizontal (default)", Path("chart"));
    target->Three_Conditions = 1;
    // Lab and CxF stay set; the PrismaProfiler files checked below are still expected without the
    // other flags.
    target->Save_Spectral = target->Save_XYZ = target->Save_Density = 0;
    Write(Path("reference.txt"), CmykReference(4));
    std::strcpy(target->Reference_File_Name, Path("reference.txt").c_str());
    // Static, so the handler can count without capturing anything. It is set to zero separately
    // because a static is initialised only once, even if the test is repeated in the same process.
    static int switches = 0;
    switches = 0;
    device->handlers.ConditionSwitch = [](CZudiruvOperations&, ZudiruvTarget* switched, int) {
        // The first condition's files are written: the reference now gets words for its values.
        if (++switches == 2)
            Write(switched->Reference_File_Name, CgatsWithWords());
        return 1;
    };

    int saved = 0;
    const std::vector<std::string> reports = Reported([&] { saved = device->SaveTarget(target.get()); });
    // Taken off before the checks, so that no later save on this device replaces the reference
    // again.
    device->handlers.ConditionSwitch = nullptr;
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(reports, std::vector<std::string>{});
    // These two checks show that the switch handler ran and the reference really was replaced.
    // Without them the test could pass with the reference never touched.
    ASSERT_GE(switches, 3);
    ASSERT_EQ(Read(Path("reference.txt")), CgatsWithWords());
    const std::string cxf = Read(Path("chart.cxf"));
    // Cyan 10 and 40 are values of the first reference; its replacement holds only the letter x in
    // that column, so they cannot come from a second reading.
    for (const char* cyan : {"<cc:Cyan>10</cc:Cyan>", "<cc:Cyan>40</cc:Cyan>"})
        EXPECT_NE(cxf.find(cyan), std::string::npos) << cyan;
    for (const char* condition : {"_M0", "_M2", "_M1"}) {
        const std::string prisma = Path(std::string("chart") + condition + ".prisma.txt");
        EXPECT_TRUE(std::filesystem::exists(prisma)) << condition;
        // A missing file is already reported by the line above, so its contents are looked at only
        // when it exists.
        if (std::filesystem::exists(prisma))
            EXPECT_NE(Read(prisma).find("\r\n40.0000\t0.0000\t0.0000\t0.0000\t"), std::string::npos) << condition;
    }
}

TEST_F(SaveAsDispatcherTest, ConditionSuffixOfALongNameOverwritesItsEndAndIsUndone)
{
    // Two nested folders of 200 characters, because common Linux file systems limit a single path
    // component to 255 bytes.
    const std::filesystem::path deep = folder / std::string(200, 'd') / std::string(200, 'e');
    std::filesystem::create_directories(deep);
    // Fills the path up to 510 characters, one of them the slash. The two deep folders and their
    // separators take 402, so a test folder path of F characters leaves 107 - F for the file name;
    // F must not exceed 107, or the unsigned count wraps.
    const std::string name = deep.string() + "/" + std::string(510 - deep.string().size() - 1, 'n');
    ASSERT_EQ(name.size(), 510u);
    TestTarget target(1, 1, 1);
    Prepare(target, "Onyx", name);
    target->Three_Conditions = 1;
    target->Save_CxF = target->Save_Spectral = target->Save_Density = 0;

    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    EXPECT_STREQ(target->Output_File_Name, name.c_str());
    // The suffix does not lengthen the name freely: 508 kept characters and 3 of suffix make 511,
    // so the last two characters of the name give way to it.
    for (const char* suffix : {"_M0", "_M1", "_M2"})
        EXPECT_TRUE(std::filesystem::exists(name.substr(0, 508) + suffix + "_Lab.txt")) << suffix;
}

TEST_F(SaveAsDispatcherTest, EmptyOrUnknownLayoutAndBadConditionFlagWriteNothing)
{
    // The second name is a layout that is recognised in the table above yet writes nothing; both
    // must end in 0.
    for (const char* layout : {"", "Mimaki RasterLink"}) {
        TestTarget target(2, 2, 1);
        Prepare(target, layout, Path("chart"));
        EXPECT_EQ(device->SaveTarget(target.get()), 0);
    }
    TestTarget target(2, 2, 1);
    Prepare(target, "QUENVARI", Path("chart"));
    // A flag other than 0 or 1 refuses the whole save instead of counting as set.
    target->Three_Conditions = 2;
    EXPECT_EQ(device->SaveTarget(target.get()), 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(SaveAsDispatcherTest, ReadOnlyFolderFailsAndLeavesNothing)
{
    for (const char* layout : {"QUENVARI - Horizontal (default)", "Onyx", "ColorGATE", "GMG_Color"}) {
        TestTarget target(2, 2, 1);
        Prepare(target, layout, Path("chart"));
        using std::filesystem::perms;
        // Removes write permission from the folder for everyone while leaving it readable.
        std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read
                                                 | perms::group_exec | perms::others_read | perms::others_exec);
        // Run in a child without privileges, because root may write regardless of the permission
        // bits and the save would then succeed.
        EXPECT_EQ(InChildWithoutPrivileges([&] { return device->SaveTarget(target.get()); }), 0) << layout;
        // Restored before the next layout, which shares this folder.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_TRUE(Files().empty()) << layout;
    }
}

TEST_F(SaveAsDispatcherTest, OneFailingFileFailsTheRuleButTheOthersAreWritten)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", Path("chart"));
    std::filesystem::create_directory(folder / "chart.xyz.txt"); // cannot be replaced by a file
    // One failed file turns the result to 0, but the files already written stay and the remaining
    // ones are still attempted.
    EXPECT_EQ(device->SaveTarget(target.get()), 0);
    EXPECT_EQ(Files(), (Names{"chart.den.txt", "chart.lab.txt", "chart.spd.txt", "chart.cxf"}));
}

TEST_F(SaveAsDispatcherTest, ExportsNeedADevice)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "Onyx", Path("chart"));
    EXPECT_EQ(Zudiruv_SaveTarget_d(target.get(), nullptr), 0);
    EXPECT_EQ(Zudiruv_SaveTarget_d(nullptr, device.get()), 0);
    // The same target and device succeed together, so the two zeros above come from the missing
    // argument alone.
    EXPECT_EQ(Zudiruv_SaveTarget_d(target.get(), device.get()), 1);
    EXPECT_EQ(Zudiruv_MergeProfileData_d(target.get(), folder.c_str(), nullptr), 0);
}

} // namespace
