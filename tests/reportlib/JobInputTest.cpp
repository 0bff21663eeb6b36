// The report library's job input and the start of a report run, through the exported functions
// as the program calls them, and the job record directly.
#include "ReportFixture.h"
#include "job/Job.h"
#include "kandrelvlt/kandrelvlt.h"
#include "report/ReportGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

using tessora::test::VltFolder;
using tessora::test::vltJobKeys;
using tessora::test::SmallTargetText;

namespace {

// Texts received since the last clear. SetUp and failingRun both clear it, so a comparison sees
// the texts of a single run.
std::vector<std::string> Received;
int collect(const char* text)
{
    Received.emplace_back(text);
    return 1;
}

class ReportRun : public ::testing::Test {
protected:
    // The installed handler outlives a test, and one test below replaces it with null, so it is
    // installed anew before each test.
    void SetUp() override
    {
        Received.clear();
        Zudiruv_VLT_SetAppVersion("Tessora 4.7.19");
        Zudiruv_VLT_SetErrorHandler(collect);
    }

    // Runs the report and returns the handler's texts; the result must be 0.
    std::vector<std::string> failingRun(const std::string& jobPath, const std::string& measurement = "/Measurements/m")
    {
        Received.clear();
        EXPECT_EQ(Zudiruv_Generate_Xml_VltReport(jobPath.c_str(), (vlt.folder + measurement).c_str(),
                                                 vlt.folder.c_str()),
                  0)
            << jobPath;
        return Received;
    }

    VltFolder vlt;
};

// The handler must receive exactly these texts: the tables compare whole strings, so one changed
// word fails a case.
const std::string Missing = "The jobfile passed as parameter does not exist.";
const std::string Invalid = "The jobfile passed as parameter has an invalid format";
const std::string NoReference = "Job does not have valid reference information";
const std::string NoTolerance = "No tolerance information";
const std::string ToleranceFailed = "Tolerance file could not be loaded";
const std::string ReferenceFailed = "Reference file could not be loaded";
const std::string ChartReferenceFailed = "Chart reference file could not be loaded";
const std::string ChartReferenceCount = "Chart reference file with incorrect number of sets";
const std::string MeasurementInvalid = "Measurement file is invalid.";

} // namespace

TEST_F(ReportRun, EveryEarlyFailureTellsTheHandlerWhy)
{
    // Every temporary job text must be gone after the table.
    const std::string tmp = vlt.root + "/tmp";
    // TMPDIR leads to a folder of the test's own, so the emptiness check at the end is not
    // disturbed by files of other programs.
    std::filesystem::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);

    // Both elements are left open, so the file exists but is not well-formed XML. It must give the
    // same text as a tolerance file that is absent.
    vlt.write("Tolerances/Broken.xml", "<boost_serialization><settings>");
    // A reference with a seventh set does not fit the six patches.
    std::string seven;
    {
        std::ifstream in(tessora::test::FixtureFolder + "quoted-header.txt", std::ios::binary);
        seven.assign(std::istreambuf_iterator<char>(in), {});
        // The count and the rows change together, so the file agrees with itself and differs from
        // the chart just by holding 7 sets instead of 6. 16 is the length of "NUMBER_OF_SETS 6".
        seven.replace(seven.find("NUMBER_OF_SETS 6"), 16, "NUMBER_OF_SETS 7");
        // Replacing 0 characters inserts the row before the match. The line end belongs to the
        // search text because END_DATA alone would also match the start of END_DATA_FORMAT,
        // further up in the file.
        seven.replace(seven.find("END_DATA\r\n"), 0, "7 \"extra\" 0 0 0 0 50 0 0\r\n");
    }
    // The same seven sets are used in two roles and give two different texts: as the job's
    // reference the file "could not be loaded", as the chart's reference it has an "incorrect
    // number of sets".
    vlt.write("VLTReferences/Seven.txt", seven);
    vlt.write("References/Seven.ref", seven);
    // Folders named as job files.
    std::filesystem::create_directories(vlt.folder + "/Template/dir.xml");
    std::filesystem::create_directories(vlt.folder + "/Template/dir.txt");
    // The rows are grouped by the input that fails, from the job file to the measurement. The
    // first argument of vltJobKeys decides the reference check: 0, 4, abc, 1x and an empty one
    // fail it, while 1, 2 and 3 get as far as the tolerance set. Paths that climb out of their
    // folder with ".." are refused like files that are absent.
    struct Case {
        std::string job;
        std::string text;
    } cases[] = {
        {vlt.folder + "/Template/missing.xml", Missing},
        {vlt.xmlJob("chart.xml", "<Type>eChartJob</Type>\n"), Invalid},
        {vlt.xmlJob("empty-target.xml", vltJobKeys(), ""), Invalid},
        {vlt.write("Template/no-target.xml", "<Job><Type>eVLTJob</Type></Job>"), Invalid},
        {vlt.write("Template/job.dat", "<Job/>"), Invalid},
        {vlt.write("Template/bad.xml", "<Job><Type>eVLTJob</Type>"), Invalid},
        {vlt.folder + "/Template/dir.xml", Invalid},
        {vlt.folder + "/Template/dir.txt", Invalid},
        {vlt.xmlJob("ref0.xml", vltJobKeys("0")), NoReference},
        {vlt.xmlJob("ref4.xml", vltJobKeys("4")), NoReference},
        {vlt.xmlJob("refabc.xml", vltJobKeys("abc")), NoReference},
        {vlt.xmlJob("ref1x.xml", vltJobKeys("1x")), NoReference},
        {vlt.xmlJob("refnone.xml", vltJobKeys("")), NoReference},
        {vlt.xmlJob("nosettings.xml", vltJobKeys("1", "")), NoTolerance},
        {vlt.xmlJob("unreadable.xml", vltJobKeys("2", "Tolerances/Broken.xml")), ToleranceFailed},
        {vlt.xmlJob("absent.xml", vltJobKeys("2", "Tolerances/Absent.xml")), ToleranceFailed},
        {vlt.xmlJob("escaping.xml", vltJobKeys("3", "Tolerances/../../x")), ToleranceFailed},
        {vlt.xmlJob("noref.xml", vltJobKeys("1", "Tolerances/Press.xml", "")), ReferenceFailed},
        {vlt.xmlJob("refgone.xml", vltJobKeys("1", "Tolerances/Press.xml", "VLTReferences/Gone.txt")), ReferenceFailed},
        {vlt.xmlJob("refescape.xml", vltJobKeys("1", "Tolerances/Press.xml", "VLTReferences/../References/Strip.ref")), ReferenceFailed},
        {vlt.xmlJob("refcount.xml", vltJobKeys("1", "Tolerances/Press.xml", "VLTReferences/Seven.txt")), ReferenceFailed},
        {vlt.xmlJob("chartgone.xml", vltJobKeys(), std::string(SmallTargetText) + "Reference_File_Name=References/Gone.ref\n"), ChartReferenceFailed},
        {vlt.xmlJob("chartcount.xml", vltJobKeys(), std::string(SmallTargetText) + "Reference_File_Name=References/Seven.ref\n"), ChartReferenceCount},
        {vlt.xmlJob("nomeasurement.xml", vltJobKeys()), MeasurementInvalid},
    };
    // Just the case that expects MeasurementInvalid names a measurement that does not exist; the
    // others get the good one, so their failure comes from the job. Comparing with a list of one
    // text also catches a second report for the same failure.
    for (const Case& c : cases)
        EXPECT_EQ(failingRun(c.job, c.text == MeasurementInvalid ? "/Measurements/none" : "/Measurements/m"),
                  std::vector<std::string>{c.text})
            << c.job;

    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a temporary job text was left behind";
    ::unsetenv("TMPDIR");
}

// A value that is not a finite number is never judged: the file that holds it is refused with its
// own text and no report is written, whichever of the three inputs holds it. A limit is also refused
// when it is empty, given twice or beyond single precision.
TEST_F(ReportRun, ValuesThatAreNotFiniteNumbersRefuseTheirFile)
{
    // A file that cannot be opened gives an empty text, which the search in replaced then reports.
    const auto fixture = [](const std::string& name) {
        std::ifstream in(tessora::test::FixtureFolder + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Changes the first occurrence. A lambda that returns a value cannot use ASSERT, so a missing
    // pattern is recorded as a failure and the text comes back unchanged.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string cxf = fixture("measurement.cxf");
    const std::string cgats = fixture("quoted-header.txt");
    // The set is written by the library's own writer, so the text has the form the loader expects
    // and 3.0f appears as 3.00.
    const std::string tolerances = vltcore::writeToleranceXml([] {
        vltcore::ToleranceRecord set = vltcore::ToleranceRecord::cleared();
        set.reportTypes = {"QUENVARI_VLT"};
        set.averageTotalError = 3.0f;
        return set;
    }());
    const std::string limit = "<averageTotalError>3.00</averageTotalError>";
    // Stops the test if the writer's number format changes. Otherwise the tolerance cases below
    // would run with a valid set.
    ASSERT_NE(tolerances.find(limit), std::string::npos);
    // file is a path below the VLT folder, text the content put there, expected the one text for
    // the handler. Each entry spoils a single number of an otherwise good file. 1e400 belongs with
    // inf because it exceeds the largest double, about 1.8e308.
    struct Case {
        std::string file;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Measurements/m.cxf", replaced(cxf, "<cc:L>95.8000</cc:L>", "<cc:L>nan</cc:L>"), MeasurementInvalid},
        {"Measurements/m.cxf", replaced(cxf, "<cc:A>-0.1000</cc:A>", "<cc:A>inf</cc:A>"), MeasurementInvalid},
        {"Measurements/m.cxf", replaced(cxf, "<cc:B>-0.9000</cc:B>", "<cc:B>1e400</cc:B>"), MeasurementInvalid},
        {"Measurements/m.cxf", replaced(cxf, "0.050000 0.060000", "0.050000 -inf"), MeasurementInvalid},
        {"VLTReferences/Ref.txt", replaced(cgats, "95.00 0.50 -2.00", "nan 0.50 -2.00"), ReferenceFailed},
        {"VLTReferences/Ref.txt", replaced(cgats, "95.00 0.50 -2.00", "95.00 inf -2.00"), ReferenceFailed},
        {"VLTReferences/Ref.txt", replaced(cgats, "95.00 0.50 -2.00", "95.00 0.50 1e400"), ReferenceFailed},
        {"References/Strip.ref", replaced(cgats, "16.00 0.00 0.00", "16.00 NaN 0.00"), ChartReferenceFailed},
    };
    // A limit that is no number in the file's C form, or not one number at all: the handler hears
    // which set and which key.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The beginning shared by the tolerance messages. For "0,8" the handler gets: Tolerance file
    // could not be loaded: Tolerance set "Press.xml", averageTotalError: "0,8" is not a number.
    const std::string told = ToleranceFailed + ": Tolerance set \"Press.xml\", averageTotalError";
    // The decimal comma in "0,8" must not end the number early: reading just the part before it
    // would give a limit of 0.
    for (const char* junk : {"nan", "inf", "1e400", "abc", "0,8"})
        all.push_back({"Tolerances/Press.xml",
            replaced(tolerances, limit, std::string("<averageTotalError>") + junk + "</averageTotalError>"),
            told + ": \"" + junk + "\" is not a number."});
    // 1e308 still fits a double but not a float, whose largest value is about 3.4e38, so it is
    // "out of range", whereas 1e400 above is "not a number". The reasons bring their own leading
    // blank or colon.
    const struct {
        const char* limits;
        const char* reason;
    } unusable[] = {
        {"<averageTotalError></averageTotalError>", " is empty."},
        {"<averageTotalError>3.00</averageTotalError><averageTotalError>9.00</averageTotalError>", " is given twice."},
        {"<averageTotalError>1e308</averageTotalError>", ": \"1e308\" is out of range."},
    };
    for (const auto& u : unusable)
        all.push_back({"Tolerances/Press.xml", replaced(tolerances, limit, u.limits), told + u.reason});
    const std::string job = vlt.xmlJob("press.xml", vltJobKeys());
    // The report is written beside the measurement: the name /Measurements/m gives m.xml.
    const std::string report = vlt.folder + "/Measurements/m.xml";
    for (const Case& c : all) {
        const std::string path = vlt.folder + "/" + c.file;
        std::ifstream in(path, std::ios::binary);
        // The good bytes must be read before the next line overwrites the file, as they are put
        // back at the end of the pass.
        const std::string kept((std::istreambuf_iterator<char>(in)), {});
        vlt.write(c.file, c.text);
        // With any earlier report gone, a file found after the run can only come from this run.
        std::filesystem::remove(report);
        EXPECT_EQ(failingRun(job), std::vector<std::string>{c.expected}) << c.file;
        EXPECT_FALSE(std::filesystem::exists(report)) << c.file << ": a report was written";
        // Undoes the change, so the next case again has one broken file and the closing run finds
        // good inputs.
        vlt.write(c.file, kept);
    }
    // The same files with their numbers make a report.
    Received.clear();
    // The counterpart to the refusals: the same job and folder succeed, so the failures above came
    // from the changed values. Received is cleared first because the last refusal left its text
    // there.
    EXPECT_EQ(Zudiruv_Generate_Xml_VltReport(job.c_str(), (vlt.folder + "/Measurements/m").c_str(), vlt.folder.c_str()), 1);
    EXPECT_TRUE(Received.empty());
    EXPECT_TRUE(std::filesystem::exists(report));
}

TEST_F(ReportRun, WithoutAHandlerTheTextsAreDropped)
{
    // Takes out the collect handler that SetUp installed. If a text still reached it, Received
    // would not stay empty.
    Zudiruv_VLT_SetErrorHandler(nullptr);
    EXPECT_EQ(Zudiruv_Generate_Xml_VltReport((vlt.folder + "/nothing.xml").c_str(), "m", vlt.folder.c_str()), 0);
    EXPECT_EQ(Zudiruv_Generate_Xml_VltReport(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(Received.empty());
}

TEST_F(ReportRun, TheToleranceSetLoadsBelowTheVltFolder)
{
    // The test works on the job and the generator directly, so it prepares the device library
    // itself before the job is loaded.
    kandrelvlt::ensureDeviceLibrary();
    kandrelvlt::Job job;
    ASSERT_TRUE(job.load(vlt.xmlJob("press.xml", vltJobKeys("1", "Tolerances/Press.xml"))));
    kandrelvlt::ReportGenerator generator(&job, vlt.folder + "/Measurements/m", vlt.folder);
    // Neither outcome gives -1, so reading 0 or 1 afterwards proves that the call wrote the code.
    int code = -1;
    ASSERT_TRUE(generator.loadReferencesAndTolerances(&job, code, vlt.folder + "/Measurements/m"));
    EXPECT_EQ(code, 0);
    ASSERT_NE(generator.toleranceSettings(), nullptr);
    EXPECT_FLOAT_EQ(generator.toleranceSettings()->averageTotalError, 3.0f);
    EXPECT_TRUE(generator.toleranceSettings()->hasReportType("QUENVARI_VLT"));

    code = -1;
    // The job passed to the call counts, not the one the generator was built with: null is refused
    // with code 1 although the generator holds a good job.
    EXPECT_FALSE(generator.loadReferencesAndTolerances(nullptr, code, "m"));
    EXPECT_EQ(code, 1);
}

class JobRecord : public ::testing::Test {
protected:
    // These tests load jobs without a report run, so the device library is prepared here.
    void SetUp() override { kandrelvlt::ensureDeviceLibrary(); }
    VltFolder vlt;
};

TEST_F(JobRecord, XmlJobKeepsPropertiesCommandsAndTarget)
{
    kandrelvlt::Job job;
    const std::string path = vlt.xmlJob("Press-1.job.xml", "<JobName>Press</JobName>\n<VLTSettingsFile>Tolerances/Press.xml</VLTSettingsFile>\n<pos1/>\n",
                                        tessora::test::SmallTargetText,
                                        "<CommandList>A\r\nB\n\nC</CommandList>\n<VLTPrinter>P</VLTPrinter>\n<VLTPrinter>Q</VLTPrinter>\n");
    ASSERT_TRUE(job.load(path)) << "a job without Type loads";
    // The name comes from the file, not from the JobName key, and loses just its last extension:
    // Press-1.job.xml becomes Press-1.job.
    EXPECT_EQ(job.name(), "Press-1.job");
    EXPECT_FALSE(job.isVersion3());
    ASSERT_NE(job.target(), nullptr);
    EXPECT_EQ(job.target()->Patches_X, 3);
    // Loading a job fills in the target's sizes but makes no patch table yet.
    EXPECT_EQ(job.target()->Row_Table, nullptr);
    EXPECT_EQ(job.target()->Pos_Number, 1) << "\"pos1\" in any case";
    EXPECT_STREQ(job.target()->Control_Settings_File, "Tolerances/Press.xml");
    // CRLF and LF both end a command and the blank line is dropped, so "A\r\nB\n\nC" gives three
    // commands.
    EXPECT_EQ(job.commandList(), (std::vector<std::string>{"A", "B", "C"}));

    std::string value = "untouched";
    EXPECT_TRUE(job.getValue("VLTPrinter", value));
    EXPECT_EQ(value, "P") << "a repeated tag: the first pair";
    EXPECT_EQ(std::string(job.target()->Job_Text).find("VLTPrinter"), std::string::npos)
        << "keys after the target text are not in the job-data text";
    value = "untouched";
    // Unlike pos1 above, property names are matched with their case. A failed lookup leaves the
    // output argument as it was.
    EXPECT_FALSE(job.getValue("vltprinter", value));
    EXPECT_EQ(value, "untouched");
    // The job has no VLTReportTemplate, so the second name supplies the value.
    EXPECT_TRUE(job.getEitherValue("VLTReportTemplate", "JobName", value));
    EXPECT_EQ(value, "Press");
}

TEST_F(JobRecord, NoValueInjectsTargetKeysOrATolerancePath)
{
    kandrelvlt::Job job;
    // The character references decode to line breaks and angle brackets, so the value of VLTMedia
    // contains whole lines that look like target keys and a settings element. Copied into the
    // target text as they stand, they would set Patches_X to 99 and the tolerance path to
    // Tolerances/evil.xml.
    const std::string path = vlt.xmlJob(
        "inject.xml",
        "<VLTMedia>x&#13;&#10;Zudiruv_xy_version=2&#13;&#10;Patches_X=99&#13;&#10;"
        "&lt;VLTSettingsFile&gt;Tolerances/evil.xml&lt;/VLTSettingsFile&gt;</VLTMedia>\n"
        "<Zudiruv_xy_version>2</Zudiruv_xy_version>\n<VLTPrinter>P</VLTPrinter>\n");
    ASSERT_TRUE(job.load(path));
    EXPECT_STREQ(job.target()->Control_Settings_File, "");
    EXPECT_EQ(job.target()->Patches_X, 3);
    const std::string jobText = job.target()->Job_Text;
    // An ordinary key before the target still reaches the job text, so keys are not simply left
    // out altogether.
    EXPECT_NE(jobText.find("<VLTPrinter>P</VLTPrinter>"), std::string::npos) << jobText;
    std::string media;
    ASSERT_TRUE(job.getValue("VLTMedia", media));
    EXPECT_NE(media.find("\r\n"), std::string::npos) << "the property itself is kept as read";
}

TEST_F(JobRecord, TextJobsByContainment)
{
    // A ".txt" anywhere in the file name, in either case, makes it a text job: report.txt.xml
    // counts although it ends in .xml.
    struct Case {
        const char* file;
        bool version3;
    } cases[] = {{"report.txt.xml", true}, {"Press.TXT", true}, {"press.xml", false}};
    for (const Case& c : cases) {
        kandrelvlt::Job job;
        // A text job is the bare target text, while an XML job wraps the same keys in Job and
        // ZudiruvTarget.
        const std::string text = c.version3 ? std::string(tessora::test::SmallTargetText) + "Continuous_Measurement_Mode=5\nContinuous_Measurement_Page=4\n"
                                            : "<Job><ZudiruvTarget>" + std::string(tessora::test::SmallTargetText) + "</ZudiruvTarget></Job>";
        ASSERT_TRUE(job.load(vlt.write(std::string("Template/") + c.file, text))) << c.file;
        EXPECT_EQ(job.isVersion3(), c.version3) << c.file;
        if (c.version3) {
            EXPECT_EQ(job.target()->Use_AutoRecognition, 1);
            // The job asks for page 4, which the target does not have, so page 1 is taken.
            EXPECT_EQ(job.target()->Continuous_Measurement_Page, 1) << "beyond the page count";
        }
    }
    // A backslash does not separate folders here, so the whole text up to the last extension is
    // kept.
    EXPECT_EQ(kandrelvlt::jobBaseName("C:\\jobs\\a.b.xml"), "C:\\jobs\\a.b");
    // The dot in x.y belongs to a folder and is not taken for an extension.
    EXPECT_EQ(kandrelvlt::jobBaseName("/jobs/x.y/name"), "name");
}
