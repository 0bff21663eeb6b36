#include "ExchangeFixture.h"

#include "util/CgatsTable.h"

#include <algorithm>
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
        target->Profile_File_Name[0] = '\0';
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

    // A new folder with the fixture's files, for the next case of a table.
    void Fresh()
    {
        TearDown();
        SetUp();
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

// A reference's form, as the merge meets it: its data format, its rows.
std::string ReferenceOf(const std::string& fields, const std::vector<std::string>& rows)
{
    std::string text = "CGATS.17\r\nORIGINATOR\t\"chart maker\"\r\nNUMBER_OF_FIELDS\t"
        + std::to_string(std::count(fields.begin(), fields.end(), ' ') + 1) + "\r\nBEGIN_DATA_FORMAT\r\n" + fields
        + "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS\t" + std::to_string(rows.size()) + "\r\nBEGIN_DATA\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text + "END_DATA\r\n";
}

// The merge takes the reference's columns by their names: SAMPLE_ID leads, SAMPLE_NAME pairs the rows
// with the measured patches where the reference has that column, every device column reaches the
// merged file whole and in its order, and measured columns are left out. A reference whose device
// cells are no numbers, or whose rows hold fewer cells than its fields, is refused, naming the row
// and the field, and nothing is written.
TEST_F(ProfileMergeTest, TheReferenceIsReadByItsFieldNames)
{
    const struct {
        const char* what;
        std::string reference;
        std::string merged; // as Little CMS reads it; empty: refused
        std::string refusal;
    } cases[] = {
        {"with SAMPLE_NAME", Reference(3), MergedOfTheFixture, ""},
        {"SAMPLE_ID and device values only",
         ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", {"1 10 5 0 0", "2 20 5 0 0", "3 30 5 0 0"}),
         MergedOfTheFixture, ""},
        {"device values, XYZ and Lab, as published data sets give them",
         ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B",
             {"1\t10\t5\t0\t0\t80.1\t83.2\t70.3\t93.1\t-0.5\t2.5", "2\t20\t5\t0\t0\t70\t71\t72\t80\t-9\t-8",
              "3\t30\t5\t0\t0\t60\t61\t62\t70\t-19\t-18"}),
         MergedOfTheFixture, ""},
        {"the name before the id", ReferenceOf("SAMPLE_NAME SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K",
                                       {"P1 1 10 5 0 0", "P2 2 20 5 0 0", "P3 3 30 5 0 0"}),
         MergedOfTheFixture, ""},
        {"SampleID, as some layouts name it", ReferenceOf("SampleID Sample_Name CMYK_C CMYK_M CMYK_Y CMYK_K",
                                                  {"1 P1 10 5 0 0", "2 P2 20 5 0 0", "3 P3 30 5 0 0"}),
         MergedOfTheFixture, ""},
        {"no SAMPLE_ID: the measurement's ids",
         ReferenceOf("CMYK_C CMYK_M CMYK_Y CMYK_K", {"10 5 0 0", "20 5 0 0", "30 5 0 0"}), MergedOfTheFixture, ""},
        {"RGB device values without a name",
         ReferenceOf("SAMPLE_ID RGB_R RGB_G RGB_B", {"1 255 0 12.5", "2 0 255 0", "3 0 0 255"}),
         "NUMBER_OF_FIELDS\t7\nNUMBER_OF_SETS\t3\nFIELDS\tSAMPLE_ID\tRGB_R\tRGB_G\tRGB_B\tLAB_L\tLAB_A\tLAB_B\n"
         "ROW\t1\t255\t0\t12.5\t50\t1\t2\nROW\t2\t0\t255\t0\t60\t-1\t3\nROW\t3\t0\t0\t255\t70\t0.5\t-4\n",
         ""},
        {"rows in another order, with names",
         ReferenceOf("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K",
             {"3 A3 30 5 0 0", "1 A1 10 5 0 0", "2 A2 20 5 0 0"}),
         MergedOfTheFixture, ""},
        {"locations are no names: rows in their order",
         ReferenceOf("SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K",
             {"1 A3 10 5 0 0", "2 A1 20 5 0 0", "3 A2 30 5 0 0"}),
         MergedOfTheFixture, ""},
        {"a row of more cells than its fields: the fields' cells alone",
         ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", {"1 10 5 0 0", "2 20 5 0 0 extra", "3 30 5 0 0"}),
         MergedOfTheFixture, ""},
        {"a word in a measured column", ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L",
                                           {"1 10 5 0 0 n/a", "2 20 5 0 0 60", "3 30 5 0 0 70"}),
         MergedOfTheFixture, ""},
        {"words as device values",
         ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", {"1 x y z w", "2 x y z w", "3 x y z w"}), "",
         "row 1: CMYK_C \"x\" is no number"},
        {"a word in a later row, tab-separated",
         ReferenceOf("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K",
             {"1\tA1\t10\t5\t0\t0", "2\tA2\t20\t5\t0\t0", "3\tA3\t30\t5\tnone\t0"}),
         "", "row 3: CMYK_Y \"none\" is no number"},
        {"an empty device cell", ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K",
                                     {"1\t10\t5\t0\t0", "2\t\t5\t0\t0", "3\t30\t5\t0\t0"}),
         "", "row 2: CMYK_C \"\" is no number"},
        {"a number beyond any double", ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K",
                                           {"1 10 5 0 0", "2 20 5 0 0", "3 30 5 0 1e999"}),
         "", "row 3: CMYK_K \"1e999\" is no number"},
        {"a short row", ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", {"1 10 5 0 0", "2 20 5 0", "3 30 5 0 0"}),
         "", "row 2: CMYK_K is missing"},
        {"a short row of a reference with measured columns",
         ReferenceOf("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
             {"1 10 5 0 0 90 1 2", "2 20 5 0 0 80 1 2", "3 30 5 0 0 70 1"}),
         "", "row 3: LAB_B is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Write(Path("chart.ref"), c.reference);
        int merged = 0;
        const std::vector<std::string> reports = Reported([&] { merged = device->MergeProfileData(target.get(), folder.c_str()); });
        // The program asks the library the same question before it tells the user why.
        char fault[256] = "x";
        EXPECT_EQ(Zudiruv_CheckProfileReference(Path("chart.ref").c_str(), fault, sizeof fault), c.refusal.empty() ? 1 : 0);
        EXPECT_EQ(fault, c.refusal);
        if (c.refusal.empty()) {
            ASSERT_EQ(merged, 1) << (reports.empty() ? "" : reports.back());
            EXPECT_EQ(Dump(Path("chart.CIE")), c.merged) << Read(Path("chart.CIE"));
            EXPECT_EQ(Read(Path("chart.txt")), Read(Path("chart.CIE")));
            continue;
        }
        EXPECT_EQ(merged, 0);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "0x110C Error in Input File <" + Path("chart.ref") + ">. Code " + c.refusal + ".\n (Kandrel)\n");
        EXPECT_EQ(Files(), (std::set<std::string>{"chart.lab.txt", "chart.ref"}));
    }
}

// Reference charts in the forms peers' tools write them (tests/fixtures/cgats/reference_forms): the
// merged file holds SAMPLE_ID, then every device field of the reference by its name and in its order
// (CMYK, RGB, the colorants of PLUS_n_COLOR keywords and ChannelInfo lines), each row its reference
// row's values, a quoted number as that number; labels and places (PATCH_LABEL, SampleName, SECTION,
// ROW, COL, PAGE, LOC_X) stay out of it.
TEST_F(ProfileMergeTest, ReferenceFormsOfPeersGiveEveryDeviceFieldAndNoText)
{
    const std::vector<std::string> cmyk{"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const std::vector<std::string> cmykValues{"20", "5", "0", "2"};
    const auto plus = [&](std::vector<std::string> names, std::vector<std::string> more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    const struct {
        const char* form;
        std::vector<std::string> device; // the device fields of the merged file
        std::vector<std::string> second; // their values in its second row
    } forms[] = {
        {"named", cmyk, cmykValues},
        {"unnamed", cmyk, cmykValues},
        {"published", cmyk, cmykValues},
        {"lower_case", {"cmyk_c", "cmyk_m", "cmyk_y", "cmyk_k"}, cmykValues},
        {"spellings", cmyk, cmykValues},
        {"sample_name_camel", cmyk, cmykValues},
        {"quoted_numbers", cmyk, cmykValues},
        {"labels", cmyk, cmykValues},
        {"cromanet", cmyk, cmykValues},
        {"places", cmyk, cmykValues},
        {"worded_places", cmyk, cmykValues},
        {"rgb", {"RGB_R", "RGB_G", "RGB_B"}, {"255", "40", "12.5"}},
        {"plus_colors", plus(cmyk, {"ORANGE", "GREEN", "VIOLET"}), plus(cmykValues, {"2", "52", "98"})},
        {"plus_colors_comment", plus(cmyk, {"ORANGE"}), plus(cmykValues, {"2"})},
        {"seven_channels", {"7CLR_1", "7CLR_2", "7CLR_3", "7CLR_4", "7CLR_5", "7CLR_6", "7CLR_7"},
         {"2", "13", "24", "35", "46", "57", "68"}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        Fresh();
        Write(Path("chart.ref"), Read(std::string(REFERENCE_FORMS) + "/" + f.form + ".txt"));
        ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
        // The names as the merged file writes them (Little CMS glues a name that begins with a digit to
        // the one before it), the values as Little CMS reads them.
        kandrel::CgatsTable merged;
        ASSERT_TRUE(merged.Read(Read(Path("chart.CIE")), 4095)) << merged.Fault();
        std::vector<std::string> names(merged.Fields().begin(), merged.Fields().end());
        std::vector<std::string> wanted = plus(plus({"SAMPLE_ID"}, f.device), {"LAB_L", "LAB_A", "LAB_B"});
        EXPECT_EQ(names, wanted);
        const std::string dump = Dump(Path("chart.CIE"));
        std::string second = "\nROW\t2";
        for (const std::string& value : plus(f.second, {"60", "-1", "3"}))
            second += "\t" + value;
        EXPECT_NE(dump.find(second + "\n"), std::string::npos) << dump;
    }
}

// A file that cannot be read is no reference the library could check.
TEST_F(ProfileMergeTest, AReferenceThatCannotBeReadIsNoneToCheck)
{
    char fault[256] = {};
    EXPECT_EQ(Zudiruv_CheckProfileReference(Path("none.ref").c_str(), fault, sizeof fault), -1);
    EXPECT_STREQ(fault, "No such file or directory");
    EXPECT_EQ(Zudiruv_CheckProfileReference(nullptr, nullptr, 0), -1);
    // The fault is cut to the buffer.
    Write(Path("chart.ref"), ReferenceOf("SAMPLE_ID CMYK_C", {"1 x"}));
    EXPECT_EQ(Zudiruv_CheckProfileReference(Path("chart.ref").c_str(), fault, 7), 0);
    EXPECT_STREQ(fault, "row 1:");
}

// A reference that names its patches (SAMPLE_ID, SAMPLE_NAME, then its device values) gives the
// merged file these very bytes, whatever it separates its fields with: its device values are copied
// as they stand.
TEST_F(ProfileMergeTest, AReferenceWithSampleNamesGivesTheseBytes)
{
    // The Lab export's header, which the merged file takes, with the field count of the merge.
    const auto header = [](int fields) {
        return "CGATS.17\r\nORIGINATOR          \"Kandrel Version: 5.45\"\r\nDESCRIPTOR          \"Output "
               "Characterisation\"\r\nCREATED             \"May 4, 2021  09:05\"\r\n\r\nQUENVARI_INFO_0     "
               "\"Mode=Reflection\"\r\n\r\nNUMBER_OF_FIELDS    "
            + std::to_string(fields) + "\r\nBEGIN_DATA_FORMAT\r\n";
    };
    const std::string sets = "END_DATA_FORMAT\r\n\r\nNUMBER_OF_SETS      3\r\nLGOROWLENGTH        3\r\n\r\nBEGIN_DATA\r\n";
    const struct {
        const char* what;
        std::string reference;
        bool withXyz;
        std::string merged;
    } cases[] = {
        {"tabs", Reference(3), false,
         header(8) + "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\t\r\n" + sets
             + "1\t10\t5\t0\t0\t50.000\t1.000\t2.000\t\r\n2\t20\t5\t0\t0\t60.000\t-1.000\t3.000\t\r\n"
               "3\t30\t5\t0\t0\t70.000\t0.500\t-4.000\t\r\nEND_DATA\r\n"},
        {"blanks, quoted names", "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\n"
                                 "SAMPLE_ID SAMPLE_NAME  CMYK_C CMYK_M CMYK_Y CMYK_K\r\nEND_DATA_FORMAT\r\n"
                                 "NUMBER_OF_SETS 3\r\nBEGIN_DATA\r\n"
                                 "1 \"P 1\" 10 5 0 0\r\n2   \"P2\" 20 5.50 0 0 \r\n3 P3\t30 5 0 0\r\nEND_DATA\r\n",
         false,
         header(8) + "SAMPLE_ID\tCMYK_C CMYK_M CMYK_Y CMYK_K\tLAB_L\tLAB_A\tLAB_B\t\r\n" + sets
             + "1\t10 5 0 0\t50.000\t1.000\t2.000\t\r\n2\t20 5.50 0 0\t60.000\t-1.000\t3.000\t\r\n"
               "3\t30 5 0 0\t70.000\t0.500\t-4.000\t\r\nEND_DATA\r\n"},
        {"measured columns among the device values, and XYZ",
         "CGATS.17\r\nNUMBER_OF_FIELDS\t10\r\nBEGIN_DATA_FORMAT\r\n"
         "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tLAB_L\tCMYK_M\tLAB_A\tLAB_B\tCMYK_Y\tXYZ_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
         "NUMBER_OF_SETS\t3\r\nBEGIN_DATA\r\n"
         "1\tP1\t10\t91\t5\t-9\t-8\t0\t77\t0\r\n2\tP2\t20\t92\t5\t-9\t-8\t0\t77\t0\r\n"
         "3\tP3\t30\t93\t5\t-9\t-8\t0\t77\t0\r\nEND_DATA\r\n",
         true,
         header(11) + "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\t\r\n" + sets
             + "1\t10\t5\t0\t0\t10.000\t11.000\t12.000\t50.000\t1.000\t2.000\t\r\n"
               "2\t20\t5\t0\t0\t20.000\t21.000\t22.000\t60.000\t-1.000\t3.000\t\r\n"
               "3\t30\t5\t0\t0\t30.000\t31.000\t32.000\t70.000\t0.500\t-4.000\t\r\nEND_DATA\r\n"},
        {"names in another order", "CGATS.17\r\nNUMBER_OF_FIELDS\t6\r\nBEGIN_DATA_FORMAT\r\n"
                                   "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                                   "NUMBER_OF_SETS\t3\r\nBEGIN_DATA\r\n"
                                   "7\tA3\t30.0\t5\t0\t0\r\n8\tA1\t10.0\t5\t0\t0\r\n9\tA2\t20.0\t5\t0\t0\r\nEND_DATA\r\n",
         false,
         header(8) + "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\t\r\n" + sets
             + "1\t10.0\t5\t0\t0\t50.000\t1.000\t2.000\t\r\n2\t20.0\t5\t0\t0\t60.000\t-1.000\t3.000\t\r\n"
               "3\t30.0\t5\t0\t0\t70.000\t0.500\t-4.000\t\r\nEND_DATA\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Write(Path("chart.ref"), c.reference);
        if (c.withXyz)
            WriteXyz();
        ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
        EXPECT_EQ(Read(Path("chart.CIE")), c.merged);
    }
}

// A chart laid out for DuPont Cromanet CS pairs each reference row with the patch its ROW and COL
// name, whatever order the reference lists them in, before any name; every other chart, and one
// whose places name no patch each, keeps the pairing by name or by order. The Lab export numbers its
// patches by SAMPLE_ID: one that leaves an unread patch out still pairs by place.
TEST_F(ProfileMergeTest, ACromanetChartPairsTheReferenceByRowAndColumn)
{
    // Listed from the right, each named as the Lab export names another patch.
    const std::string fromTheRight = ReferenceOf("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL",
        {"7 A1 30 5 0 0 1 1 3", "8 A2 20 5 0 0 1 1 2", "9 A3 10 5 0 0 1 1 1"});
    const std::string twice = ReferenceOf("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL",
        {"7 P1 30 5 0 0 1 1 3", "8 P2 20 5 0 0 1 1 3", "9 P3 10 5 0 0 1 1 1"});
    const std::string all = Export("SAMPLE_ID\tSAMPLE_NAME\tLAB_L\tLAB_A\tLAB_B\t",
        {"1\tA1\t50.000\t1.000\t2.000\t", "2\tA2\t60.000\t-1.000\t3.000\t", "3\tA3\t70.000\t0.500\t-4.000\t"});
    std::string partial = Export("SAMPLE_ID\tSAMPLE_NAME\tLAB_L\tLAB_A\tLAB_B\t",
        {"1\tA1\t50.000\t1.000\t2.000\t", "3\tA3\t70.000\t0.500\t-4.000\t"});
    partial.insert(partial.find("BEGIN_DATA\r\n"), "UNMEASURED_PATCHES  1\r\n");
    const char* const fields = "NUMBER_OF_FIELDS\t8\nNUMBER_OF_SETS\t3\n"
                               "FIELDS\tSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n";
    const struct {
        const char* what;
        const char* layout;
        std::string reference;
        std::string lab;
        std::string merged; // as Little CMS reads it; empty: refused
    } cases[] = {
        {"Cromanet, from the right", "DuPont Cromanet CS", fromTheRight, all,
         std::string(fields) + "ROW\t9\t10\t5\t0\t0\t50\t1\t2\nROW\t8\t20\t5\t0\t0\t60\t-1\t3\n"
                               "ROW\t7\t30\t5\t0\t0\t70\t0.5\t-4\n"},
        {"Cromanet, an unread patch left out", "DuPont Cromanet CS", fromTheRight, partial,
         "NUMBER_OF_FIELDS\t8\nNUMBER_OF_SETS\t2\n"
         "FIELDS\tSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\n"
         "ROW\t9\t10\t5\t0\t0\t50\t1\t2\nROW\t7\t30\t5\t0\t0\t70\t0.5\t-4\n"},
        {"another layout pairs by name", "QUENVARI - Horizontal (default)", fromTheRight, all,
         std::string(fields) + "ROW\t1\t30\t5\t0\t0\t50\t1\t2\nROW\t2\t20\t5\t0\t0\t60\t-1\t3\n"
                               "ROW\t3\t10\t5\t0\t0\t70\t0.5\t-4\n"},
        {"Cromanet, two rows naming one patch, in order", "DuPont Cromanet CS", twice, all,
         std::string(fields) + "ROW\t7\t30\t5\t0\t0\t50\t1\t2\nROW\t8\t20\t5\t0\t0\t60\t-1\t3\n"
                               "ROW\t9\t10\t5\t0\t0\t70\t0.5\t-4\n"},
        {"Cromanet, two rows naming one patch, an unread patch left out", "DuPont Cromanet CS", twice, partial, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Write(Path("chart.ref"), c.reference);
        Write(Path("chart.lab.txt"), c.lab);
        TestTarget chart{3, 1, 1};
        std::strcpy(chart->File_Format, c.layout);
        // The chart's record gives its layout and grid alone: the names are the call's.
        std::strcpy(chart->Reference_File_Name, "elsewhere.txt");
        const int merged = Zudiruv_MergeChartProfileData_d(chart.get(), folder.c_str(), Path("chart.ref").c_str(),
            Path("chart").c_str(), nullptr, nullptr, 0, device.get());
        EXPECT_EQ(merged, c.merged.empty() ? 0 : 1);
        if (!c.merged.empty()) {
            EXPECT_EQ(Dump(Path("chart.CIE")), c.merged);
        }
        // The merge of a record (the Tools page's, a handheld unit's synchronisation) takes its names
        // from the record, and pairs as the chart's record says all the same.
        std::filesystem::remove(Path("chart.CIE"));
        std::strcpy(chart->Reference_File_Name, Path("chart.ref").c_str());
        std::strcpy(chart->Output_File_Name, Path("chart").c_str());
        EXPECT_EQ(Zudiruv_MergeProfileData_d(chart.get(), folder.c_str(), device.get()), c.merged.empty() ? 0 : 1);
        if (!c.merged.empty()) {
            EXPECT_EQ(Dump(Path("chart.CIE")), c.merged);
        }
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
