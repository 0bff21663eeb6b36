#include "ExchangeFixture.h"

#include <cstring>
#include <unistd.h>

using namespace exchange_test;

namespace {

std::string Export(const char* fields, const std::vector<std::string>& rows)
{
    std::string text = "ORIGINATOR          \"Kandrel Version: 5.45\"\r\n"
                       "DESCRIPTOR          \"Output Characterisation\"\r\n"
                       "CREATED             \"May 4, 2021  09:05\"\r\n\r\n"
                       "QUENVARI_INFO_0     \"Mode=Reflection\"\r\n\r\n";
    int count = 1;
    for (const char* p = fields; *p; ++p)
        count += *p == '\t';
    text += "NUMBER_OF_FIELDS    " + std::to_string(count - 1) + "\r\nKEYWORD             SAMPLE_NAME\r\n";
    text += std::string("BEGIN_DATA_FORMAT\r\n") + fields + "\r\nEND_DATA_FORMAT\r\n\r\n";
    text += "NUMBER_OF_SETS      " + std::to_string(rows.size()) + "\r\nLGOROWLENGTH        3\r\n\r\nBEGIN_DATA\r\n";
    for (const auto& row : rows)
        text += row + "\r\n";
    return text + "END_DATA\r\n\r\n\r\n";
}

std::string Reference(int rows)
{
    std::string text = "CGATS.17\r\nORIGINATOR\t\"chart maker\"\r\nNUMBER_OF_FIELDS\t6\r\nBEGIN_DATA_FORMAT\r\n"
                       "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                       "NUMBER_OF_SETS\t" + std::to_string(rows) + "\r\nBEGIN_DATA\r\n";
    for (int i = 1; i <= rows; ++i)
        text += std::to_string(i) + "\tP" + std::to_string(i) + "\t" + std::to_string(i * 10) + "\t5\t0\t0\r\n";
    return text + "END_DATA\r\n";
}

// The fixture's reference and Lab export merged, as Little CMS reads the result.
const char* const MergedOfTheFixture = "NUMBER_OF_FIELDS\t8\nNUMBER_OF_SETS\t3\n"
                                       "FIELDS\tSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n"
                                       "ROW\t1\t10\t5\t0\t0\t50\t1\t2\n"
                                       "ROW\t2\t20\t5\t0\t0\t60\t-1\t3\n"
                                       "ROW\t3\t30\t5\t0\t0\t70\t0.5\t-4\n";

class ProfileMergeTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        std::filesystem::create_directories(folder / "data" / "References");
        std::strcpy(device->paths.s_pZudiruvPath, Path("data").c_str());
        std::strcpy(target->Output_File_Name, Path("chart").c_str());
        std::strcpy(target->Reference_File_Name, Path("chart.ref").c_str());
        Write(Path("chart.ref"), Reference(3));
        Write(Path("chart.lab.txt"), Export("SAMPLE_ID\tSAMPLE_NAME\tLAB_L\tLAB_A\tLAB_B\t",
                                           {"1\tA1\t50.000\t1.000\t2.000\t", "2\tA2\t60.000\t-1.000\t3.000\t",
                                            "3\tA3\t70.000\t0.500\t-4.000\t"}));
    }

    void WriteXyz()
    {
        Write(Path("chart.xyz.txt"), Export("SAMPLE_ID\tSAMPLE_NAME\tXYZ_X\tXYZ_Y\tXYZ_Z\t",
                                            {"1\tA1\t10.000\t11.000\t12.000\t", "2\tA2\t20.000\t21.000\t22.000\t",
                                             "3\tA3\t30.000\t31.000\t32.000\t"}));
    }

    TestTarget target{3, 1, 1};
};

TEST_F(ProfileMergeTest, ReferenceAndLabExportMergeIntoOneFileAndItsCieCopy)
{
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);

    ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);

    const std::string merged = Read(Path("chart.txt"));
    EXPECT_EQ(merged, Read(Path("chart.CIE")));
    EXPECT_STREQ(target->Profile_File_Name, Path("chart.CIE").c_str());
    EXPECT_NE(merged.find("NUMBER_OF_FIELDS    8\r\n"), std::string::npos) << merged;
    EXPECT_EQ(merged.find("SAMPLE_NAME"), std::string::npos);
    EXPECT_EQ(merged.substr(0, 10), "CGATS.17\r\n");
    EXPECT_EQ(Dump(Path("chart.CIE")), MergedOfTheFixture);
    Dump(Path("chart.txt"));

    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after) << "the merge leaves the current directory alone";
}

// A reference that names the measured patches pairs its rows with them by name, whatever its order;
// one that names them otherwise (above: P1..P3 against A1..A3) pairs them row by row.
TEST_F(ProfileMergeTest, AReferenceNamingThePatchesPairsByName)
{
    Write(Path("chart.ref"), "CGATS.17\r\nNUMBER_OF_FIELDS\t6\r\nBEGIN_DATA_FORMAT\r\n"
                             "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                             "NUMBER_OF_SETS\t3\r\nBEGIN_DATA\r\n"
                             "1\tA3\t30\t5\t0\t0\r\n2\tA1\t10\t5\t0\t0\r\n3\tA2\t20\t5\t0\t0\r\nEND_DATA\r\n");
    ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
    EXPECT_EQ(Dump(Path("chart.CIE")), MergedOfTheFixture);
}

TEST_F(ProfileMergeTest, XyzAndSpectralExportsAddTheirColumns)
{
    WriteXyz();
    Write(Path("chart.spd.txt"), Export("SAMPLE_ID\tSAMPLE_NAME\tSPECTRAL_380\tSPECTRAL_390\t",
                                        {"1\tA1\t0.100\t0.200\t", "2\tA2\t0.300\t0.400\t", "3\tA3\t0.500\t0.600\t"}));
    ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
    EXPECT_EQ(Dump(Path("chart.CIE")),
              "NUMBER_OF_FIELDS\t13\nNUMBER_OF_SETS\t3\n"
              "FIELDS\tSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\tSPECTRAL_380\tSPECTRAL_390\n"
              "ROW\t1\t10\t5\t0\t0\t10\t11\t12\t50\t1\t2\t0.1\t0.2\n"
              "ROW\t2\t20\t5\t0\t0\t20\t21\t22\t60\t-1\t3\t0.3\t0.4\n"
              "ROW\t3\t30\t5\t0\t0\t30\t31\t32\t70\t0.5\t-4\t0.5\t0.6\n");
}

// CGATS separates fields by any white space: a reference written with blanks, its sample names
// quoted (one with a blank inside), merges like a tab-separated one.
TEST_F(ProfileMergeTest, BlankSeparatedReferenceMergesItsColumns)
{
    Write(Path("chart.ref"), "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\n"
                             "SAMPLE_ID SAMPLE_NAME  CMYK_C CMYK_M CMYK_Y CMYK_K\r\nEND_DATA_FORMAT\r\n"
                             "NUMBER_OF_SETS 3\r\nBEGIN_DATA\r\n"
                             "1 \"P 1\" 10 5 0 0\r\n2   \"P2\" 20 5 0 0\r\n3 P3\t30 5 0 0\r\nEND_DATA\r\n");
    ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
    EXPECT_EQ(Dump(Path("chart.CIE")), MergedOfTheFixture);
}

// A chart maker's reference carries its target Lab (and more) beside the device values: the merged
// file keeps the device values and one set of Lab, the measured one, whatever the separator.
TEST_F(ProfileMergeTest, ReferenceMeasuredColumnsGiveWayToTheMeasurement)
{
    const char* references[] = {
        "CGATS.17\r\nNUMBER_OF_FIELDS\t10\r\nBEGIN_DATA_FORMAT\r\n"
        "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tLAB_L\tCMYK_M\tLAB_A\tLAB_B\tCMYK_Y\tXYZ_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
        "NUMBER_OF_SETS\t3\r\nBEGIN_DATA\r\n"
        "1\tP1\t10\t91\t5\t-9\t-8\t0\t77\t0\r\n2\tP2\t20\t92\t5\t-9\t-8\t0\t77\t0\r\n"
        "3\tP3\t30\t93\t5\t-9\t-8\t0\t77\t0\r\nEND_DATA\r\n",
        "CGATS.17\r\nNUMBER_OF_FIELDS 10\r\nBEGIN_DATA_FORMAT\r\n"
        "SAMPLE_ID SAMPLE_NAME CMYK_C LAB_L CMYK_M LAB_A LAB_B CMYK_Y XYZ_Y CMYK_K\r\nEND_DATA_FORMAT\r\n"
        "NUMBER_OF_SETS 3\r\nBEGIN_DATA\r\n"
        "1 \"P 1\" 10 91 5 -9 -8 0 77 0\r\n2 P2 20 92 5 -9 -8 0 77 0\r\n3 P3 30 93 5 -9 -8 0 77 0\r\nEND_DATA\r\n",
    };
    for (const char* reference : references) {
        Write(Path("chart.ref"), reference);
        ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1) << reference;
        EXPECT_EQ(Dump(Path("chart.CIE")), "NUMBER_OF_FIELDS\t8\nNUMBER_OF_SETS\t3\n"
                                           "FIELDS\tSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n"
                                           "ROW\t1\t10\t5\t0\t0\t50\t1\t2\n"
                                           "ROW\t2\t20\t5\t0\t0\t60\t-1\t3\n"
                                           "ROW\t3\t30\t5\t0\t0\t70\t0.5\t-4\n")
            << reference;
        std::strcpy(target->Profile_File_Name, "");
    }
}

TEST_F(ProfileMergeTest, MergedFileNameFollowsTheProfileName)
{
    const struct {
        const char* profile;
        const char* merged;
    } cases[] = {{"", "chart.txt"}, {"out/profile.icc", "out/profile.txt"}, {"out/profile.dfp", "out/profile.dfp"},
                 {"profile.CIE", "profile.txt"}};
    std::filesystem::create_directory(folder / "out");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        std::strcpy(target->Profile_File_Name, *c.profile ? Path(c.profile).c_str() : "");
        if (std::strchr(c.profile, '/') == nullptr && *c.profile)
            std::strcpy(target->Profile_File_Name, c.profile); // no folder: the folder argument
        ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
        EXPECT_EQ(Read(Path(c.merged)), Read(Path("chart.CIE")));
    }
}

TEST_F(ProfileMergeTest, ReferenceIsFoundInTheDataPathsReferencesFolder)
{
    std::filesystem::rename(Path("chart.ref"), folder / "data" / "References" / "chart.ref");
    std::strcpy(target->Reference_File_Name, "chart.ref");
    EXPECT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
}

TEST_F(ProfileMergeTest, MissingOrShortInputsFailWithoutWritingAFile)
{
    const struct {
        const char* what;
        std::function<void(ProfileMergeTest&)> spoil;
        int error;
    } cases[] = {
        {"reference missing", [](ProfileMergeTest& t) { std::filesystem::remove(t.Path("chart.ref")); }, 0x1109},
        // A folder opens as a stream does and fails its first read: the merge tells it as any input it cannot read.
        {"reference a folder",
         [](ProfileMergeTest& t) {
             std::filesystem::remove(t.Path("chart.ref"));
             std::filesystem::create_directory(t.Path("chart.ref"));
         },
         0x1109},
        {"Lab export a folder",
         [](ProfileMergeTest& t) {
             std::filesystem::remove(t.Path("chart.lab.txt"));
             std::filesystem::create_directory(t.Path("chart.lab.txt"));
         },
         0x110A},
        {"Lab export missing", [](ProfileMergeTest& t) { std::filesystem::remove(t.Path("chart.lab.txt")); }, 0x110A},
        {"reference shorter", [](ProfileMergeTest& t) { Write(t.Path("chart.ref"), Reference(2)); }, 0x110C},
        {"XYZ export shorter",
         [](ProfileMergeTest& t) {
             Write(t.Path("chart.xyz.txt"), Export("SAMPLE_ID\tSAMPLE_NAME\tXYZ_X\tXYZ_Y\tXYZ_Z\t", {"1\tA1\t1\t2\t3\t"}));
         },
         0x110C},
        {"reference truncated", [](ProfileMergeTest& t) { Write(t.Path("chart.ref"), "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\n"); },
         0x110C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.spoil(*this);
        device->run.nLastError = 0;
        EXPECT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 0);
        EXPECT_EQ(device->run.nLastError, c.error);
        EXPECT_FALSE(std::filesystem::exists(Path("chart.txt")));
        EXPECT_FALSE(std::filesystem::exists(Path("chart.CIE")));
        TearDown();
    }
    SetUp();
}

TEST_F(ProfileMergeTest, UnwritableCieCopyFails)
{
    std::filesystem::create_directory(folder / "chart.CIE");
    EXPECT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 0);
    EXPECT_EQ(device->run.nLastError, 0x1108);
}

} // namespace
