#include "ExchangeFixture.h"

#include <cstring>
#include <filesystem>

using namespace exchange_test;

namespace {

class SaveAsDispatcherTest : public ExchangeTest {
protected:
    void Prepare(TestTarget& target, const char* layout, const std::string& output)
    {
        FillMeasurement(target);
        std::strcpy(target->File_Format, layout);
        std::strcpy(target->Output_File_Name, output.c_str());
        target->Save_Spectral = target->Save_Lab = target->Save_XYZ = target->Save_Density = target->Save_CxF = 1;
    }
};

using Names = std::set<std::string>;
const Names kCgats = {"chart.den.txt", "chart.lab.txt", "chart.xyz.txt", "chart.spd.txt"};

Names With(Names names, const Names& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

TEST_F(SaveAsDispatcherTest, EveryLayoutNameWritesItsFiles)
{
    const struct {
        const char* layout;
        Names files;
        const char* labMarker; // first line of chart.lab.txt, "" when there is none
    } cases[] = {
        {" ", {}, ""},
        {"QUENVARI - Horizontal (default)", With(kCgats, {"chart.cxf"}), "SaveTarget_Lab direction=1 condition=0\n"},
        {"QUENVARI - Horizontal (right left)", kCgats, "SaveTarget_Lab direction=0 condition=0\n"},
        {"QUENVARI Density", {"chart.txt"}, ""},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", With(kCgats, {"chart.cxf"}),
         "SaveTarget_Lab1 condition=0\n"},
        {"QUENVARI - Vertical (right - left)", kCgats, "SaveTarget_Lab2 condition=0\n"},
        {"Onyx", {"chart.txt", "chart.Spec", "chart_Lab.txt"}, ""},
        {"ColorGATE", {"chart.txt"}, ""},
        {"Scanvec Amiable", {"chart.txt", "chart_XYZ.txt"}, ""},
        {"ColorBurst", {"chart.txt"}, ""},
        {"Roland VersaWorks", With(kCgats, {"chart.txt"}), "SaveTarget_Lab direction=1 condition=0\n"},
        {"DURST_DENSTEST", {"chart.txt"}, ""},
        {"GMG_Color", {"chart.txt"}, ""},
        {"DuPont Cromanet CS", {}, ""},
        {"Ergosoft PosterPrint V9", {"chart.txt", "chart.Spec", "chart_Lab.txt"}, ""},
        {"MonacoPROFILER", {"chart.txt"}, ""},
        {"MonacoProfiler (default, Vertical left - right)", {"chart.txt"}, ""},
        {"MonacoProfiler (Horizontal right - left)", {"chart.txt"}, ""},
        {"Agfa ColorTune", kCgats, "SaveTarget_Lab1 condition=0\n"},
        {"Mimaki RasterLink", {}, ""},
        {"Mimaki Profiling", {}, ""},
        {"Bodoni Systems pressSIGN", {}, ""},
        {"Curve2", kCgats, "SaveTarget_Lab direction=0 condition=0\n"},
        {"PrismaProfiler QUENVARI - Horizontal (default)", With(kCgats, {"chart.cxf", "chart.prisma.txt"}),
         "SaveTarget_Lab direction=1 condition=0\n"},
    };
    const std::filesystem::path referenceFolder = folder / "ref";
    std::filesystem::create_directory(referenceFolder);
    const std::string reference = (referenceFolder / "chart.ref.txt").string();
    std::string referenceText = "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\n"
                                "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                                "NUMBER_OF_SETS 6\r\nBEGIN_DATA\r\n";
    for (int i = 1; i <= 6; ++i)
        referenceText += std::to_string(i) + "\tA" + std::to_string(i) + "\t" + std::to_string(i * 10) + "\t0\t0\t0\r\n";
    Write(reference, referenceText + "END_DATA\r\n");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        for (const auto& name : Files())
            std::filesystem::remove(folder / name);
        TestTarget target(3, 2, 1);
        Prepare(target, c.layout, Path("chart"));
        std::strcpy(target->Reference_File_Name, reference.c_str());

        EXPECT_EQ(device->SaveTarget(target.get()), c.files.empty() ? 0 : 1);
        EXPECT_EQ(Files(), c.files);
        if (*c.labMarker) {
            EXPECT_EQ(Read(Path("chart.lab.txt")), c.labMarker);
        }
    }
}

TEST_F(SaveAsDispatcherTest, MakerLayoutAddsOpacityRawDumpsAndKeepsTheGivenExtension)
{
    TestTarget target(3, 2, 1);
    Prepare(target, "QUENVARI", Path("chart.csv"));
    target->AutoPositioning_Mode = 106;
    target->Translucency_Mode = 1;
    target->Save_Debug = 1;
    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    EXPECT_EQ(Files(), (Names{"chart.den.csv", "chart.opacity.csv", "chart.lab.csv", "chart.xyz.csv", "chart.spd.csv",
                              "chart.adc10.csv", "chart.cxf", "chart.adc.csv", "chart.dark.csv", "chart.white.csv",
                              "chart.adc_white.csv"}));
}

TEST_F(SaveAsDispatcherTest, SaveFlagsChooseTheFilesAndDensityLayoutsNeedTheDensityFlag)
{
    TestTarget target(3, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", Path("chart"));
    target->Save_Density = target->Save_XYZ = target->Save_CxF = 0;
    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    EXPECT_EQ(Files(), (Names{"chart.lab.txt", "chart.spd.txt"}));

    for (const char* layout : {"DURST_DENSTEST", "QUENVARI Density"}) {
        TestTarget density(3, 2, 1);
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
    Names expected{"chart.cxf"};
    for (const char* condition : {"_M0", "_M1", "_M2"})
        for (const char* kind : {".den", ".lab", ".xyz", ".spd"})
            expected.insert(std::string("chart") + condition + kind + ".txt");
    EXPECT_EQ(Files(), expected);
    for (const char* condition : {"0", "1", "2"})
        EXPECT_EQ(Read(Path(std::string("chart_M") + condition + ".lab.txt")),
                  std::string("SaveTarget_Lab direction=1 condition=") + condition + "\n");
    // M0, M2, M1: the target ends in M1 with its name and CxF flag restored.
    EXPECT_EQ(target->Measurement_Condition, 1);
    EXPECT_STREQ(target->Output_File_Name, Path("chart").c_str());
    EXPECT_EQ(target->Save_CxF, 1);
    const std::string cxf = Read(Path("chart.cxf"));
    EXPECT_NE(cxf.find("Id=\"c4_2\""), std::string::npos);
    EXPECT_NE(cxf.find("Id=\"CS3\""), std::string::npos);
}

TEST_F(SaveAsDispatcherTest, ConditionSuffixOfALongNameOverwritesItsEndAndIsUndone)
{
    const std::filesystem::path deep = folder / std::string(200, 'd') / std::string(200, 'e');
    std::filesystem::create_directories(deep);
    const std::string name = deep.string() + "/" + std::string(510 - deep.string().size() - 1, 'n');
    ASSERT_EQ(name.size(), 510u);
    TestTarget target(1, 1, 1);
    Prepare(target, "Onyx", name);
    target->Three_Conditions = 1;
    target->Save_CxF = target->Save_Spectral = target->Save_Density = 0;

    EXPECT_EQ(device->SaveTarget(target.get()), 1);
    EXPECT_STREQ(target->Output_File_Name, name.c_str());
    for (const char* suffix : {"_M0", "_M1", "_M2"})
        EXPECT_TRUE(std::filesystem::exists(name.substr(0, 508) + suffix + "_Lab.txt")) << suffix;
}

TEST_F(SaveAsDispatcherTest, EmptyOrUnknownLayoutAndBadConditionFlagWriteNothing)
{
    for (const char* layout : {"", "Mimaki RasterLink"}) {
        TestTarget target(2, 2, 1);
        Prepare(target, layout, Path("chart"));
        EXPECT_EQ(device->SaveTarget(target.get()), 0);
    }
    TestTarget target(2, 2, 1);
    Prepare(target, "QUENVARI", Path("chart"));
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
        std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read
                                                 | perms::group_exec | perms::others_read | perms::others_exec);
        EXPECT_EQ(InChildWithoutPrivileges([&] { return device->SaveTarget(target.get()); }), 0) << layout;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_TRUE(Files().empty()) << layout;
    }
}

TEST_F(SaveAsDispatcherTest, OneFailingFileFailsTheRuleButTheOthersAreWritten)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", Path("chart"));
    std::filesystem::create_directory(folder / "chart.xyz.txt"); // cannot be replaced by a file
    EXPECT_EQ(device->SaveTarget(target.get()), 0);
    EXPECT_EQ(Files(), (Names{"chart.den.txt", "chart.lab.txt", "chart.spd.txt", "chart.cxf"}));
}

TEST_F(SaveAsDispatcherTest, ExportsNeedADevice)
{
    TestTarget target(2, 2, 1);
    Prepare(target, "Onyx", Path("chart"));
    EXPECT_EQ(Zudiruv_SaveTarget_d(target.get(), nullptr), 0);
    EXPECT_EQ(Zudiruv_SaveTarget_d(nullptr, device.get()), 0);
    EXPECT_EQ(Zudiruv_SaveTarget_d(target.get(), device.get()), 1);
    EXPECT_EQ(Zudiruv_MergeProfileData_d(target.get(), folder.c_str(), nullptr), 0);
}

} // namespace
