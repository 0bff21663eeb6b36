/*
 * Tests the two CxF3 writers by saving small in-memory targets through the fixture's device and
 * checking the files they leave. Each test sizes a target, has FillMeasurement give its patches
 * predictable readings, sets the fields under test and then saves. ValidatedSummary covers
 * validity and structure, while Read gives the raw text where exact tags, tabs or decimals matter.
 * Expected numbers follow from the formulas in FillMeasurement, so changing those means changing
 * strings here. A test's own change to a reading or a measuring time must come after
 * FillMeasurement, which overwrites them.
 */
#include "ExchangeFixture.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <sys/stat.h>

using namespace exchange_test;

namespace {

// Adds CxF checking to the shared fixture, which supplies a fresh device and temporary folder for
// each test.
class CxfWriterTest : public ExchangeTest {
protected:
    // Validates against the CxF3 schema and returns the python summary of the file.
    std::string ValidatedSummary(const std::string& path)
    {
        // Both tools are checked with EXPECT, since ASSERT cannot be used in a function that
        // returns a value. A file that breaks the schema therefore still goes on to the summary,
        // and the caller's own checks add to the failure output.
        std::string output;
        EXPECT_EQ(Run({XMLLINT_PATH, "--noout", "--schema", TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd", path},
                      &output),
                  0)
            << output;
        // The summary is plain "key=value" lines. Callers search for them with the closing newline
        // included, so that "objects=1\n" cannot match a file with 12 objects.
        std::string summary;
        EXPECT_EQ(Run({PYTHON_PATH, TESSORA_SOURCE_DIR "/tests/device/formats/exchange/cxf_summary.py", path}, &summary),
                  0)
            << summary;
        return summary;
    }
};

TEST_F(CxfWriterTest, FullFileOfTwoPagesValidatesWithIdsRunningAcrossPages)
{
    // Three columns by two lines on two pages make 12 patches. Lines are lettered on across the
    // pages, so page 2 begins at C1 and the ids run on to c12.
    TestTarget target(3, 2, 2);
    FillMeasurement(target);
    // Chooses which of the filled density sets is written. Each set has its own base value, so the
    // first patch's 0.3000 below can only come from Density_T.
    target->Density = 2;
    // Ampersand, angle brackets and quotes need escaping in XML, and the two-byte letter is
    // already UTF-8. The summary must give the text back exactly, which shows that it is escaped
    // once and not converted a second time.
    std::strcpy(target->Job_Text, "Job=A&B <\"x\">,Customer=M\xc3\xbcller,");
    std::strcpy(target->Instrument_Info, "Model \xe9 SN=1"); // Latin-1 byte from an old record
    std::strcpy(target->QR_Code_Text, "QR&1");
    std::strcpy(target.Patch(1, 0, 0).Sample_Name, "A&B <1>");
    std::strcpy(device->identity.s_pSerialNumber2, "12345");
    const std::string path = Path("full.cxf");

    ASSERT_EQ(device->SaveTarget_Cxf(target.get(), path.c_str()), 1);
    const std::string summary = ValidatedSummary(path);
    EXPECT_NE(summary.find("objects=12\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("ids=c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12\n"), std::string::npos) << summary;
    // A patch without a name of its own is named as the CGATS files name it.
    EXPECT_NE(summary.find("names=A&B <1>|A2|A3|B1|B2|B3|C1|C2|C3|D1|D2|D3\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("refs=CS1\nspecs=CS1\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("custom QUENVARI_INFO=Job=A&B <\"x\">,Customer=M\xc3\xbcller,\n"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("custom QrCode=QR&1\n"), std::string::npos) << summary;
    // The single byte E9 must come out as the UTF-8 pair C3 A9. Left as it was, it would make the
    // XML malformed, while the job text above has to keep the UTF-8 it already holds.
    EXPECT_NE(summary.find("model=Model \xc3\xa9 SN=1"), std::string::npos) << summary;

    const std::string text = Read(path);
    EXPECT_EQ(text.find('\r'), std::string::npos) << "CxF3 lines end in LF alone";
    // The raw text shows the escaped form of the name that the summary gives back decoded, and
    // also fixes the three-tab indentation.
    EXPECT_NE(text.find("\t\t\t<cc:Object ObjectType=\"Target\" Name=\"A&amp;B &lt;1&gt;\" Id=\"c1\">\n"),
              std::string::npos);
    // Pages are numbered from 1 in the tags, so the patches of the second page carry the value 2.
    EXPECT_NE(text.find("<cc:Tag Name=\"Page\" Value=\"2\"/>"), std::string::npos);
    EXPECT_NE(text.find("<cc:SerialNumber>12345</cc:SerialNumber>"), std::string::npos);
    EXPECT_NE(text.find("<cc:Aperture>6 mm</cc:Aperture>"), std::string::npos);
    EXPECT_NE(text.find("<cc:L>95.000</cc:L>"), std::string::npos);
    EXPECT_NE(text.find("<cc:Density>0.3000</cc:Density>\n\t\t\t\t\t\t<cc:Status>T</cc:Status>"), std::string::npos)
        << "the target's density standard is Status T";
}

// The variant changes the order of the objects but not their ids. With three columns and two
// lines, the ids count along the lines (c1 to c3, then c4 to c6), while the objects go down each
// column: c1, c4, then c2, c5, then c3, c6.
TEST_F(CxfWriterTest, ProfileMakerVariantWalksColumnsAndValidates)
{
    TestTarget target(3, 2, 1);
    FillMeasurement(target);
    // The target is marked as not reflective on purpose, because the check below wants no
    // transmittance spectrum even then.
    target->Reflection = 0;
    target->Density = 1;
    // This text and the serial number are filled in so that their absence from the file is the
    // variant's doing and not the result of empty fields.
    std::strcpy(target->QR_Code_Text, "not in this variant");
    // Line and position count from 0, so this is the last patch, c6. Its X must appear as the
    // plain number, without scaling.
    target.Patch(1, 1, 2).Position_X = 1200;
    target.Patch(1, 1, 2).Position_Y = 3400;
    std::strcpy(device->identity.s_pSerialNumber2, "12345");
    const std::string path = Path("pm.cxf");

    ASSERT_EQ(device->SaveTarget_CxfProfileMaker(target.get(), path.c_str()), 1);
    const std::string summary = ValidatedSummary(path);
    EXPECT_NE(summary.find("objects=6\nids=c1,c4,c2,c5,c3,c6\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("specs=CS1\n"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("QrCode"), std::string::npos) << summary;

    const std::string text = Read(path);
    EXPECT_EQ(text.find("TransmittanceSpectrum"), std::string::npos) << "the variant always writes reflectance";
    EXPECT_EQ(text.find("TagCollection"), std::string::npos);
    EXPECT_EQ(text.find("SerialNumber"), std::string::npos);
    EXPECT_NE(text.find("<cc:CustomAttributeString Label=\"X\">1200</cc:CustomAttributeString>"), std::string::npos);
    EXPECT_NE(text.find("<cc:Density>0.200</cc:Density>"), std::string::npos) << "three decimals, Status M";
}

TEST_F(CxfWriterTest, ThreeConditionFileHoldsEveryPatchPerConditionAndRestoresTheCondition)
{
    // Four patches under three conditions give 12 objects. The suffix after the underscore tells
    // the conditions apart, which keeps the ids unique, and all the patches of one condition come
    // before the next condition begins.
    TestTarget target(2, 2, 1);
    FillMeasurement(target);
    target->Three_Conditions = 1;
    // The save has to go through all three conditions, yet the target belongs to the caller, so
    // the value set here must still be there afterwards.
    target->Measurement_Condition = 1;
    const std::string path = Path("three.cxf");

    ASSERT_EQ(device->SaveTarget_Cxf(target.get(), path.c_str()), 1);
    const std::string summary = ValidatedSummary(path);
    EXPECT_NE(summary.find("objects=12\nids=c1_0,c2_0,c3_0,c4_0,c1_1,c2_1,c3_1,c4_1,c1_2,c2_2,c3_2,c4_2\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("refs=CS1,CS2,CS3\nspecs=CS1,CS2,CS3\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("illuminations=M0_Incandescent,M1_Daylight,M2_UVExcluded\n"), std::string::npos)
        << summary;
    EXPECT_EQ(target->Measurement_Condition, 1);
}

// With the chart's reference, every object carries the device values of its reference row, as the
// profiling files pair them (a Cromanet chart's by ROW and COL, else by name where the reference
// names every patch, else in order; the chart's layout given where the file is written in another): CMYK,
// CMYK and the colorants beyond it by their names, RGB; a reference the profiling files refuse, one that
// cannot be read (missing, a folder, a FIFO, never waited on), or a value no CxF3 percentage can be,
// gives the objects none, and the file validates all the same. Such a reference is reported once, in the
// words of the other writers of a reference; a good one, or none, is not.
TEST_F(CxfWriterTest, ObjectsCarryTheDeviceValuesOfTheirReferenceRows)
{
    const std::string forms = REFERENCE_FORMS;
    Write(Path("reordered.txt"), "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y "
                                 "CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n3 A3 30 5 0 3\n1 A1 10 5 0 1\n"
                                 "2 A2 20 5 0 2\nEND_DATA\n");
    // Listed from the right, each row's ROW and COL naming its patch, its SAMPLE_NAME another's.
    Write(Path("placed.txt"), "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y "
                              "CMYK_K SECTION ROW COL\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n1 A1 30 5 0 3 S 1 3\n"
                              "2 A2 20 5 0 2 S 1 2\n3 A3 10 5 0 1 S 1 1\nEND_DATA\n");
    // Without a SAMPLE_NAME column the rows pair in order. The 120 in row 2 therefore concerns A2,
    // which loses its device values while A1 keeps its own.
    Write(Path("beyond.txt"), "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n"
                              "NUMBER_OF_SETS 3\nBEGIN_DATA\n10 5 0 1\n120 5 0 2\n30 5 0 3\nEND_DATA\n");
    // The two placed.txt cases show that the layout decides the pairing. As a Cromanet chart, A1
    // is ROW 1 COL 1, the last row, and gets 10 5 0 1; under the other layout, the row named A1
    // gives it 30 5 0 3. The members with defaults stand last so that most cases can leave them
    // out.
    const struct {
        const char* what;
        std::string reference;
        std::string first, second; // the summary's lines of the first two objects; empty: none
        std::string pairingLayout = {};
        std::string reported = {}; // the one report of the save; empty: none
    } cases[] = {
        {"CMYK", forms + "/named.txt", "device A1=ColorCMYK 10 5 0 1\n", "device A2=ColorCMYK 20 5 0 2\n"},
        {"quoted numbers", forms + "/quoted_numbers.txt", "device A1=ColorCMYK 10 5 0 1\n", "device A2=ColorCMYK 20 5 0 2\n"},
        {"CMYK and three colorants", forms + "/plus_colors.txt", "device A1=ColorCMYKPlusN 10 5 0 1 ORANGE:1 GREEN:51 VIOLET:99\n",
         "device A2=ColorCMYKPlusN 20 5 0 2 ORANGE:2 GREEN:52 VIOLET:98\n"},
        {"seven channels", forms + "/seven_channels.txt", "device A1=ColorCMYKPlusN 1 12 23 34 7CLR_5:45 7CLR_6:56 7CLR_7:67\n",
         "device A2=ColorCMYKPlusN 2 13 24 35 7CLR_5:46 7CLR_6:57 7CLR_7:68\n"},
        {"RGB", forms + "/rgb.txt", "device A1=ColorRGB 255 20 12\n", "device A2=ColorRGB 255 40 12\n"},
        {"rows in another order, by name", Path("reordered.txt"), "device A1=ColorCMYK 10 5 0 1\n",
         "device A2=ColorCMYK 20 5 0 2\n"},
        {"a Cromanet chart, by ROW and COL before SAMPLE_NAME", Path("placed.txt"), "device A1=ColorCMYK 10 5 0 1\n",
         "device A2=ColorCMYK 20 5 0 2\n", "DuPont Cromanet CS"},
        {"another layout, by SAMPLE_NAME", Path("placed.txt"), "device A1=ColorCMYK 30 5 0 3\n", "device A2=ColorCMYK 20 5 0 2\n",
         "QUENVARI - Horizontal (default)"},
        {"a value beyond a percentage", Path("beyond.txt"), "device A1=ColorCMYK 10 5 0 1\n", "", "",
         "0x110C Error in Input File <" + Path("beyond.txt") + ">. Code row 2: CMYK_C \"120\" is no percentage.\n (Kandrel)\n"},
        {"refused", forms + "/worded_cmyk.txt", "", "", "",
         "0x110C Error in Input File <" + forms + "/worded_cmyk.txt>. Code row 3: CMYK_C \"x\" is no number.\n (Kandrel)\n"},
        {"missing", Path("missing.txt"), "", "", "",
         "0x1102 Error: Unable to open file <" + Path("missing.txt") + ">. Code No such file or directory.\n (Kandrel)\n"},
        {"a folder", Path("folder.txt"), "", "", "", "0x1102 Error: Unable to open file <" + Path("folder.txt") + ">. Code Is a directory.\n (Kandrel)\n"},
        {"a FIFO", Path("fifo.txt"), "", "", "", "0x1102 Error: Unable to open file <" + Path("fifo.txt") + ">. Code Invalid argument.\n (Kandrel)\n"},
        {"no reference", "", "", ""},
    };
    std::filesystem::create_directory(Path("folder.txt"));
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // here does, so a writer that simply opened the reference would hang this test.
    ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One line of three patches gives the names A1 to A3, matching the three rows of each
        // reference written above.
        TestTarget target(3, 1, 1);
        FillMeasurement(target);
        const std::string path = Path("device.cxf");
        int written = 0;
        const std::vector<std::string> reports =
            Reported([&] { written = device->SaveTarget_CxfFrom(target.get(), path.c_str(), c.reference, c.pairingLayout); });
        // A bad reference costs only the device values: the save itself must still succeed in
        // every case.
        ASSERT_EQ(written, 1);
        // Comparing the whole list also catches a report repeated for each patch, or one given for
        // a good reference.
        EXPECT_EQ(reports, c.reported.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reported});
        const std::string summary = ValidatedSummary(path);
        // An expected line is searched for in full. Where none is expected, only the object's
        // prefix is searched for, so that no device values of any kind can pass.
        for (const auto& [object, line] : {std::pair{"device A1=", c.first}, std::pair{"device A2=", c.second}}) {
            if (line.empty())
                EXPECT_EQ(summary.find(object), std::string::npos) << summary;
            else
                EXPECT_NE(summary.find(line), std::string::npos) << summary;
        }
        // Device values bring a second specification, "Unknown", into the file. One object with
        // values is enough, as in the case where A1 has them and A2 does not.
        const bool any = !c.first.empty();
        EXPECT_NE(summary.find(any ? "specs=CS1,Unknown\n" : "specs=CS1\n"), std::string::npos) << summary;
    }
}

// The grid holds six patches throughout, and only the stated count changes. A count of 4 stops the
// list early, while 0 and -3 still give one object.
TEST_F(CxfWriterTest, PatchCountEndsTheObjectListAndAtLeastOneObjectIsWritten)
{
    const struct {
        int patches;
        const char* expected;
    } cases[] = {{0, "objects=1\n"}, {-3, "objects=1\n"}, {4, "objects=4\n"}};
    for (const auto& c : cases) {
        TestTarget target(3, 2, 1);
        FillMeasurement(target);
        // Set after filling, which goes by the grid's size, so all six patches have readings
        // whatever the count says.
        target->Number_of_Patches = c.patches;
        const std::string path = Path("count" + std::to_string(c.patches) + ".cxf");
        ASSERT_EQ(device->SaveTarget_Cxf(target.get(), path.c_str()), 1);
        const std::string summary = ValidatedSummary(path);
        EXPECT_NE(summary.find(c.expected), std::string::npos) << c.patches << "\n" << summary;
        EXPECT_NE(summary.find("specs=CS1\n"), std::string::npos) << "specification still written";
    }
}

TEST_F(CxfWriterTest, NamedSamplesWithoutPositionHaveNoLocationAndUnknownConditionNoDeviceLines)
{
    TestTarget target(2, 1, 1);
    FillMeasurement(target);
    target->Named_Samples = 1;
    target->Measurement_Condition = 4;
    // With the whole-number aperture at 0, the size is taken from Aperture_mm and keeps its
    // decimal: "4.5 mm".
    target->Measuring_Aperture = 0;
    target->Aperture_mm = 4.5;
    target.Patch(1, 0, 0).Measure_Time = -1;
    const std::string path = Path("named.cxf");
    const std::time_t before = std::time(nullptr);

    ASSERT_EQ(device->SaveTarget_Cxf(target.get(), path.c_str()), 1);
    ValidatedSummary(path);
    const std::string text = Read(path);
    EXPECT_EQ(text.find("TagCollection"), std::string::npos);
    EXPECT_EQ(text.find("DeviceIllumination"), std::string::npos);
    EXPECT_NE(text.find("<cc:Aperture>4.5 mm</cc:Aperture>"), std::string::npos);
    // A patch without a time gets the time of writing.
    char year[8];
    std::strftime(year, sizeof year, "%Y", std::localtime(&before));
    // Four tabs mark the date of an object; the file's own date has two. The filled measuring
    // times fall in 2023, so a patch that kept its filled time would show that year.
    EXPECT_NE(text.find(std::string("\t\t\t\t<cc:CreationDate>") + year), std::string::npos);
}

TEST_F(CxfWriterTest, CreationDateComesFromTheCreatedTextAndIsKeptInTheTarget)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    TestTarget target(1, 1, 1);
    FillMeasurement(target);
    // The text has two spaces before the time and gives no seconds. The conversion must cope with
    // both and write the seconds as 00.
    std::strcpy(target->Created_Text, "May 4, 2021  09:05");
    ASSERT_EQ(device->SaveTarget_Cxf(target.get(), Path("a.cxf").c_str()), 1);
    EXPECT_STREQ(target->Created_Iso, "2021-05-04T09:05:00");
    EXPECT_NE(Read(Path("a.cxf")).find("\t\t<cc:CreationDate>2021-05-04T09:05:00</cc:CreationDate>"),
              std::string::npos);

    // A CREATED text that does not convert still gives a valid date.
    TestTarget other(1, 1, 1);
    FillMeasurement(other);
    std::strcpy(other->Created_Text, "Smarch 4, 2021");
    ASSERT_EQ(device->SaveTarget_Cxf(other.get(), Path("b.cxf").c_str()), 1);
    // A full date and time such as 2021-05-04T09:05:00 has 19 characters. Only the length is
    // checked, since the replacement date is not fixed, and the schema then judges its form.
    EXPECT_EQ(std::strlen(other->Created_Iso), 19u);
    ValidatedSummary(Path("b.cxf"));
}

TEST_F(CxfWriterTest, UncreatableFileReportsAndReturnsZero)
{
    TestTarget target(1, 1, 1);
    // The parent folders do not exist, so the file cannot be created. Both writers must return 0,
    // and the first must also leave the error code for a file that cannot be opened.
    const std::string path = Path("missing/folder/x.cxf");
    EXPECT_EQ(device->SaveTarget_Cxf(target.get(), path.c_str()), 0);
    EXPECT_EQ(device->run.nLastError, 0x1102);
    EXPECT_EQ(device->SaveTarget_CxfProfileMaker(target.get(), path.c_str()), 0);
}

} // namespace
