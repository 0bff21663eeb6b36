// The report values of a run, the library's template parser and the report XML, read back by
// xmllint against a schema of the format and by python3.
#include "ReportFixture.h"
#include "job/Job.h"
#include "report/ReportGenerator.h"
#include "report/TemplateParser.h"
#include "vltcore/ToleranceFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using tessora::test::VltFolder;

namespace {

// Texts the error handler got, in order of arrival. The handler is a plain function pointer with
// no context argument, so they go to a global. It outlives a single test: a test that checks it
// must clear it first.
std::vector<std::string> Received;
int collect(const char* text)
{
    Received.emplace_back(text);
    return 1;
}

// Runs the command through the shell and returns the raw status of std::system, so callers compare
// it with 0 and nothing else. Callers put paths in single quotes; a path with a quote of its own
// would break the command.
int run(const std::string& command)
{
    return std::system(command.c_str());
}

const std::string Schema = TESSORA_SOURCE_DIR "/tests/reportlib/vlt-report.xsd";
const std::string Checker = TESSORA_SOURCE_DIR "/tests/reportlib/check_vlt_report.py";

// A run loaded up to the evaluation; the test sets the evaluation's results itself.
struct LoadedRun {
    // Takes the same steps as a real run, in order: device library, measurement file, job,
    // generator, references and tolerances, measurement. The checks are EXPECT because gtest's
    // ASSERT macros cannot be used in a constructor; a failed load is therefore reported, but the
    // test body still runs.
    explicit LoadedRun(const std::string& keys, const std::string& measurementName = "Job-20240517140322P1",
                       const std::string& appVersion = "Tessora 4.7.19")
    {
        kandrelvlt::ensureDeviceLibrary();
        measurementPath = vlt.folder + "/Measurements/" + measurementName;
        std::filesystem::copy_file(tessora::test::FixtureFolder + "measurement.cxf", measurementPath + ".cxf",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(job.load(vlt.xmlJob("job.xml", keys)));
        generator = std::make_unique<kandrelvlt::ReportGenerator>(&job, measurementPath, vlt.folder);
        generator->setAppVersion(appVersion);
        generator->setErrorHandler(collect);
        int code = -1;
        EXPECT_TRUE(generator->loadReferencesAndTolerances(&job, code, measurementPath));
        EXPECT_TRUE(generator->loadMeasurement(measurementPath + ".cxf"));
        // The results are set by hand and need not agree with each other: the six patches run from
        // 0 to 0.5 * 5 = 2.5 and average 1.25, not 1.234. A report that shows 1.23 has therefore
        // printed the statistic, not an average worked out again from the patches.
        generator->evaluation().statistic[0] = 1.234;
        generator->evaluation().statistic[1] = 2.5;
        for (int patch = 0; patch < 6; ++patch)
            generator->evaluation().patches[patch] = {{50, 1, 2}, {51, 1.5, 2.5}, 0.5 * patch};
    }
    // Uses at(), so a tag the parser does not hold ends the test with an exception instead of
    // passing for an empty text, which is a valid value for $TAG_DEVICE.
    std::string tag(const char* name) const { return generator->parser().tagValues().at(name); }
    std::string report() const { return measurementPath + ".xml"; }

    // The order of the members matters: the generator holds a pointer to the job and works in the
    // folder, so it is declared last and destroyed first. The folder is declared first and removed
    // from disk last.
    VltFolder vlt;
    kandrelvlt::Job job;
    std::string measurementPath;
    std::unique_ptr<kandrelvlt::ReportGenerator> generator;
};

// Job keys for this file's tests. The texts go into the XML as they are, without escaping, which
// lets a test pass raw Latin-1 bytes.
std::string keys(const std::string& reportType = "QUENVARI_VLT", const std::string& printer = "Printer A")
{
    std::string k = "<Type>eVLTJob</Type>\n<VLTMedia>Gloss</VLTMedia>\n<VLTReportType>" + reportType + "</VLTReportType>\n"
                    "<ReferenceType>1</ReferenceType>\n<VLTSettingsFile>Tolerances/Press.xml</VLTSettingsFile>\n"
                    "<VLTReferenceFile>VLTReferences/Ref.txt</VLTReferenceFile>\n<VLTMediaType>1</VLTMediaType>\n";
    // An empty printer leaves the element out altogether instead of writing an empty one; the
    // tests for a job without a printer rely on this.
    if (!printer.empty())
        k += "<VLTPrinter>" + printer + "</VLTPrinter>\n";
    return k;
}

} // namespace

TEST(ReportValues, HeaderTexts)
{
    LoadedRun r(keys());
    ASSERT_TRUE(r.generator->produceReport());
    // Date and time come from the stamp in the measurement's name: 20240517140322 reads as
    // 2024-05-17 and 14:03:22, and the P1 after it is not part of either.
    EXPECT_EQ(r.tag("$TAG_DATE"), "2024-05-17");
    EXPECT_EQ(r.tag("$TAG_TIME"), "14:03:22");
    EXPECT_EQ(r.tag("$TAG_CREATOR"), "KandrelVLT 1.06 Tessora 4.7.19");
    // The control strip is the target's References/Strip.ref without folder and extension, while
    // the reference and the tolerance set below keep their extensions.
    EXPECT_EQ(r.tag("$TAG_CONTROL_STRIP"), "Strip");
    EXPECT_EQ(r.tag("$TAG_REFERENCE"), "Ref.txt");
    EXPECT_EQ(r.tag("$TAG_TOLERANCE"), "Press.xml");
    EXPECT_EQ(r.tag("$TAG_EVALUATION"), "Media Absolute");
    EXPECT_EQ(r.tag("$TAG_COLOR_DISTANCE_FORMULA"), "Delta E 2000");
    EXPECT_EQ(r.tag("$TAG_DELTA_E_FORMULA"), "00");
    EXPECT_EQ(r.tag("$TAG_NUM_PATCHES"), "6");
    EXPECT_EQ(r.tag("$TAG_MEASUREMENT"), r.measurementPath + ".cxf");
    EXPECT_EQ(r.tag("$TAG_DEVICE"), "") << "no cc:Model";
    EXPECT_TRUE(r.generator->parser().patchColumns()[1].empty()) << "no display colours";
    EXPECT_EQ(r.generator->parser().patchColumns()[0].size(), 6u);
    // Status 11 repeats status 10, yet no error value is stored under 11, so the two maps do not
    // share the same keys.
    EXPECT_EQ(r.generator->parser().toleranceStatus().at(11), r.generator->parser().toleranceStatus().at(10));
    EXPECT_FALSE(r.generator->parser().errorValues().count(11));
    EXPECT_FALSE(r.generator->parser().errorValues().count(14));

    LoadedRun bare(keys(), "Job-20240517140322P1", "");
    // The text getters want this flag as an argument; the tests check only the text they return.
    bool hasValue = true;
    EXPECT_EQ(bare.generator->creatorText(hasValue), "KandrelVLT 1.06") << "no trailing blank";
}

TEST(ReportValues, DateAndTimeWithoutAStampComeFromTheFileTime)
{
    LoadedRun r(keys(), "plain");
    // The name "plain" carries no stamp, so the file time has to serve. touch reads a time without
    // a zone as local time, and the expected texts are local time too, so the test does not depend
    // on the machine's time zone.
    ASSERT_EQ(run("touch -d '2024-03-09 07:05:04' '" + r.measurementPath + ".cxf'"), 0);
    bool hasValue = true;
    EXPECT_EQ(r.generator->measurementDateText(hasValue), "2024-03-09");
    EXPECT_EQ(r.generator->measurementTimeText(hasValue), "07:05:04");
}

TEST(ReportValues, DeviceFromTheCxfModel)
{
    // The cases fix where the model text is cut: an SN= part after the name stays, what follows it
    // goes, a second part that is not SN= goes as well, and a text without a comma stays whole.
    const std::pair<const char*, const char*> models[] = {
        {"QMX 1600,SN=123456,MN=42,LAN", "QMX 1600,SN=123456"}, {"QMX 1600", "QMX 1600"}, {"A,B", "A"}};
    for (const auto& [model, shown] : models) {
        LoadedRun r(keys());
        // Replaces the measurement after it was loaded, so the model must be read from the file
        // when deviceText is called. The stream is a temporary and closes at the end of this
        // statement, before that read.
        std::ofstream(r.measurementPath + ".cxf")
            << "<?xml version=\"1.0\"?>\n<cc:CxF><cc:Resources><cc:ColorSpecificationCollection><cc:ColorSpecification>"
               "<cc:MeasurementSpec><cc:Device><cc:Model>"
            << model << "</cc:Model></cc:Device></cc:MeasurementSpec></cc:ColorSpecification></cc:ColorSpecificationCollection>"
                        "</cc:Resources></cc:CxF>\n";
        bool hasValue = true;
        EXPECT_EQ(r.generator->deviceText(hasValue), shown) << model;
    }
}

TEST(ReportValues, DecimalsByReportTypeAndStatusesWithoutAChecker)
{
    LoadedRun quenvari(keys("QUENVARI_VLT"));
    EXPECT_EQ(quenvari.generator->errorValueText(0), "1.23");
    // Statistic 2 was not set by this test and holds -1, the mark of a value that was not
    // calculated; errorValueText formats it like any other number.
    EXPECT_EQ(quenvari.generator->errorValueText(2), "-1.00");
    LoadedRun fogra(keys("FOGRA_PSD"));
    EXPECT_EQ(fogra.generator->errorValueText(0), "1.2");

    // The set's averageTotalError is 3.0: at the threshold a criterion fails, a patch only above it.
    quenvari.generator->evaluation().statistic[0] = 3.0;
    // With true the call returns the colour, with false the text of the limit. 3.0 is exact in
    // float and double, so this really tests equality with the limit. Statistic 2 is gray because
    // its value is still -1.
    EXPECT_EQ(quenvari.generator->criterionStatus(true, 0), "RED");
    EXPECT_EQ(quenvari.generator->criterionStatus(false, 0), "< 3.00");
    EXPECT_EQ(quenvari.generator->criterionStatus(true, 2), "GRAY");
    EXPECT_EQ(quenvari.generator->criterionStatus(true, 30), "GRAY");
    EXPECT_EQ(quenvari.generator->criterionStatus(false, 30), " 0.00");

    // The 95th percentile decides nothing, and QUENVARI_VLT's editor sets no limit for it: not
    // checked. FOGRA_PSD_REL's editor sets one: judged.
    quenvari.generator->evaluation().statistic[8] = 0.28;
    EXPECT_EQ(quenvari.generator->criterionStatus(true, 8), "GRAY");
    EXPECT_EQ(quenvari.generator->criterionStatus(false, 8), " ");
    LoadedRun relative(keys("FOGRA_PSD_REL"));
    relative.generator->evaluation().statistic[8] = 0.28;
    // Only the fact of a judgement is checked here, not its outcome: either colour other than gray
    // passes, and below any number after the "< " does.
    EXPECT_NE(relative.generator->criterionStatus(true, 8), "GRAY");
    EXPECT_EQ(relative.generator->criterionStatus(false, 8).substr(0, 2), "< ");
}

TEST(ReportXml, TheReportPassesTheSchemaAndReadsBack)
{
    LoadedRun r(keys());
    ASSERT_TRUE(r.generator->produceReport());
    EXPECT_EQ(run("xmllint --noout --schema '" + Schema + "' '" + r.report() + "' 2>/dev/null"), 0);
    // The checker takes the report, the number of patches and then the expected values: Name=text
    // for an element's text, Name@=text for its tolerance status. Nothing after the equals sign
    // means an empty text, as for a criterion that was not calculated.
    EXPECT_EQ(run("/usr/bin/python3 '" + Checker + "' '" + r.report() +
                  "' 6 AverageTotal=1.23 AverageTotal@=Passed MaximumTotal=2.50 AverageGrayscale= "
                  "AverageGrayscale@='Not calculated' GlobalPassed=Passed DateTime=2024-05-17T14:03:22 "
                  "ReportType=QUENVARI_VLT Media=Gloss MeasurementDevice= FograPSD2022-MR-Blackpoint@='Not calculated'"),
              0);

    // Fewer reference rows than patches: one element per reference row.
    r.generator->target()->Number_of_Patches = 10;
    // Calls the writer directly, so the values gathered by produceReport above are used again and
    // only the patch count differs: 10 in the target, still 6 expected in the report.
    ASSERT_TRUE(r.generator->writeReportXml(r.report()));
    EXPECT_EQ(run("/usr/bin/python3 '" + Checker + "' '" + r.report() + "' 6 > /dev/null"), 0);
}

TEST(ReportXml, NoPrinterNoReportAndNoText)
{
    // LoadedRun installs collect as the generator's error handler, so a text sent while loading or
    // reporting would show up here. The false return is all the caller learns about the missing
    // printer.
    Received.clear();
    LoadedRun r(keys("QUENVARI_VLT", ""));
    EXPECT_FALSE(r.generator->produceReport());
    EXPECT_FALSE(std::filesystem::exists(r.report()));
    EXPECT_TRUE(Received.empty());
}

TEST(ReportXml, AFolderThatCannotBeWrittenLeavesNoFile)
{
    Received.clear();
    LoadedRun r(keys());
    const std::string folder = r.vlt.folder + "/Measurements";
    ::chmod(folder.c_str(), 0555);
    // Mode 0555 does not stop root, so the read-only half runs only where access() confirms that
    // writing is denied.
    const bool rootCanWrite = ::access(folder.c_str(), W_OK) == 0;
    if (!rootCanWrite) {
        EXPECT_FALSE(r.generator->produceReport());
        EXPECT_EQ(Received, std::vector<std::string>{"Report file could not be written"});
        EXPECT_FALSE(std::filesystem::exists(r.report()));
    }
    ::chmod(folder.c_str(), 0755);
    // Root writes anywhere: a report path that is a folder cannot be replaced either.
    std::filesystem::create_directory(r.report());
    Received.clear();
    EXPECT_FALSE(r.generator->produceReport());
    EXPECT_EQ(Received, std::vector<std::string>{"Report file could not be written"});
    // A finished report ends in .xml, so a name with .xml. inside it can only be a temporary file
    // that was left behind when the report could not be put in place.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".xml."), std::string::npos) << "temporary file left: " << entry.path();
}

TEST(ReportXml, NonAsciiNamesAndASecondRun)
{
    LoadedRun r(keys("QUENVARI_VLT", "Drucker \xC3\xBC"), "Messung-\xC3\xBC-20240517140322P1");
    ASSERT_TRUE(r.generator->produceReport());
    EXPECT_EQ(run("xmllint --noout '" + r.report() + "'"), 0);
    EXPECT_EQ(run("/usr/bin/python3 '" + Checker + "' '" + r.report() + "' 6 'Printer=Drucker \xC3\xBC' > /dev/null"), 0);

    // A Latin-1 printer name still gives a well-formed document.
    LoadedRun latin(keys("QUENVARI_VLT", "Drucker \xFC"));
    ASSERT_TRUE(latin.generator->produceReport());
    // The job held the single byte FC; the report must hold the same letter as the UTF-8 pair C3
    // BC.
    EXPECT_EQ(run("/usr/bin/python3 '" + Checker + "' '" + latin.report() + "' 6 'Printer=Drucker \xC3\xBC' > /dev/null"), 0);

    // The second report replaces the first.
    latin.generator->evaluation().statistic[0] = 9.0;
    // An average of 9.0 is above the set's limit of 3.0, and the report is still made: success
    // here means that it was written, not that the measurement passed.
    ASSERT_TRUE(latin.generator->produceReport());
    EXPECT_EQ(run("/usr/bin/python3 '" + Checker + "' '" + latin.report() + "' 6 AverageTotal=9.00 > /dev/null"), 0);
}

TEST(ReportRunEvaluation, AveragesAndMaximaAsColormathComputesThem)
{
    // python3-colormath (ΔE94 in Little CMS's symmetric form) over the fixture's reference and
    // measurement: formula code, average and maximum ΔE.
    const std::array<double, 3> expected[] = {
        {0, 1.486607, 1.486607}, {1, 1.436283, 2.511146}, {2, 1.227788, 2.114065},
        {3, 1.199710, 1.486607}, {4, 1.142620, 1.524021}};
    for (const auto& [code, average, maximum] : expected) {
        VltFolder vlt;
        // A threshold of 1000 is far above every ΔE in the table, so the verdict stays 1 whichever
        // formula is used. The set replaces the fixture's Press.xml and must be written before the
        // run reads it.
        vltcore::ToleranceRecord set = vltcore::ToleranceRecord::withThreshold(1000.0f);
        set.reportTypes = {"QUENVARI_VLT"};
        set.colorDistanceFormula = static_cast<int>(code);
        vlt.write("Tolerances/Press.xml", vltcore::writeToleranceXml(set));
        kandrelvlt::ensureDeviceLibrary();
        kandrelvlt::Job job;
        ASSERT_TRUE(job.load(vlt.xmlJob("job.xml", keys())));
        const std::string measurement = vlt.folder + "/Measurements/m";
        kandrelvlt::ReportGenerator generator(&job, measurement, vlt.folder);
        // Unlike LoadedRun, this goes through the whole run, so the statistics are computed from
        // the fixture's files and not set by hand.
        ASSERT_TRUE(generator.generate()) << code;
        EXPECT_NEAR(generator.evaluation().statistic[0], average, 1e-4) << code;
        EXPECT_NEAR(generator.evaluation().statistic[1], maximum, 1e-4) << code;
        EXPECT_EQ(generator.verdict(), 1);
        EXPECT_TRUE(std::filesystem::exists(measurement + ".xml"));
    }
}

TEST(ReportRunEvaluation, WithoutAPrinterTheRunMakesNoReport)
{
    Received.clear();
    Zudiruv_VLT_SetErrorHandler(collect);
    VltFolder vlt;
    const std::string job = vlt.xmlJob("job.xml", keys("QUENVARI_VLT", ""));
    const std::string measurement = vlt.folder + "/Measurements/m";
    EXPECT_EQ(Zudiruv_Generate_Xml_VltReport(job.c_str(), measurement.c_str(), vlt.folder.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(measurement + ".xml"));
    EXPECT_TRUE(Received.empty());
    // The handler is set for the library as a whole, not for one run; without the reset later
    // tests would still report to collect.
    Zudiruv_VLT_SetErrorHandler(nullptr);
}

std::vector<std::string> Notes;
void takeNote(const char* text)
{
    Notes.emplace_back(text);
}

// A layout placed row by row is a note of the run, not an error: it goes to the note handler, or to
// stderr for a client that installed none; the error handler, whose last text a client shows for a
// failed report, never hears of it.
TEST(ReportRunEvaluation, AnUnknownLayoutIsANoteForTheNoteHandler)
{
    const std::string note = "the chart layout \"No such layout\" has no placement of its own; placed row by row";
    // The cast gives both entries the same type, without which the list's type could not be
    // deduced.
    for (const VltNoteHandler handler : {&takeNote, static_cast<VltNoteHandler>(nullptr)}) {
        VltFolder vlt;
        std::string target = tessora::test::SmallTargetText;
        // 31 is the length of the layout name being replaced; a change to the name in
        // SmallTargetText must be followed here and in the next test.
        target.replace(target.find("QUENVARI - Horizontal (default)"), 31, "No such layout");
        const std::string job = vlt.xmlJob("job.xml", keys(), target);
        const std::string measurement = vlt.folder + "/Measurements/m";
        Received.clear();
        Notes.clear();
        Zudiruv_VLT_SetErrorHandler(collect);
        Zudiruv_VLT_SetNoteHandler(handler);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Zudiruv_Generate_Xml_VltReport(job.c_str(), measurement.c_str(), vlt.folder.c_str()), 1);
        // Ends the capture, and the handlers are reset before the checks, so a failed expectation
        // leaves neither in place for the next round.
        const std::string onStderr = ::testing::internal::GetCapturedStderr();
        Zudiruv_VLT_SetNoteHandler(nullptr);
        Zudiruv_VLT_SetErrorHandler(nullptr);
        EXPECT_TRUE(Received.empty());
        if (handler) {
            EXPECT_EQ(Notes, std::vector<std::string>{note});
            EXPECT_EQ(onStderr, "");
        } else {
            // The prefix and the line end belong to the stderr form only; a handler gets the bare
            // note.
            EXPECT_EQ(onStderr, "Kandrelvlt: " + note + "\n");
        }
    }
}

TEST(ReportRunEvaluation, AnUnknownLayoutIsPlacedRowByRowLikeOnyx)
{
    std::array<std::array<double, 44>, 2> statistics{};
    const char* layouts[] = {"Onyx", " "};
    for (int i = 0; i < 2; ++i) {
        VltFolder vlt;
        kandrelvlt::ensureDeviceLibrary();
        kandrelvlt::Job job;
        std::string target = tessora::test::SmallTargetText;
        target.replace(target.find("QUENVARI - Horizontal (default)"), 31, layouts[i]);
        ASSERT_TRUE(job.load(vlt.xmlJob("job.xml", keys(), target)));
        // Makes sure the job kept the layout name as written, even the single blank; if it were
        // trimmed or replaced, the comparison below would be about another layout.
        ASSERT_STREQ(job.target()->File_Format, layouts[i]);
        kandrelvlt::ReportGenerator generator(&job, vlt.folder + "/Measurements/m", vlt.folder);
        ASSERT_TRUE(generator.generate()) << layouts[i];
        statistics[static_cast<std::size_t>(i)] = generator.evaluation().statistic;
    }
    EXPECT_EQ(statistics[0], statistics[1]);
    // Two runs that calculated nothing would also be equal, so the average must differ from the -1
    // of a missing value.
    EXPECT_NE(statistics[0][0], -1.0);
}
