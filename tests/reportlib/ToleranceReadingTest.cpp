// Both readers of the tolerance file, the program's (lenient) and the report library's (strict),
// over the same texts; and the report library's path and split helpers.
#include "report/FolderPaths.h"
#include "report/ToleranceSettings.h"
#include "vltcore/NumberText.h"
#include "vltcore/ToleranceFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

using vltcore::ToleranceReading;
using vltcore::ToleranceRecord;

namespace {

// Runs short XML texts through readToleranceXml and checks the verdict, the record left behind and
// the reason given, then tries the path, split and number helpers on literal inputs. Most texts
// are built from Head, setFile and a few elements, so a case shows just what it varies. A record
// goes in prefilled with a starting threshold, which lets a test tell a value taken from the text
// from one left alone. Two tests also write a set to disk and load it through ToleranceSettings,
// where the reason gains the file name.
const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<!DOCTYPE boost_serialization>\n"
                         "<boost_serialization signature=\"serialization::archive\" version=\"7\">\n";

// The body goes in verbatim, so doubled, empty or nested elements reach the reader unchanged.
std::string setFile(const std::string& settingsBody)
{
    return Head + " <settings class_id=\"0\" tracking_level=\"0\" version=\"1\">\n" + settingsBody +
           " </settings>\n</boost_serialization>\n";
}

// The record is kept beside the verdict because a read that returns false may still have changed
// it.
struct Outcome {
    bool ok;
    ToleranceRecord record;
};

// Choose a start that differs from the values in the text; a field that still holds it afterwards
// was not supplied by the text.
Outcome read(const std::string& text, ToleranceReading reading, float start)
{
    Outcome outcome{false, ToleranceRecord::withThreshold(start)};
    outcome.ok = vltcore::readToleranceXml(text, outcome.record, reading);
    return outcome;
}

} // namespace

TEST(ToleranceFile, WrittenSetReadsBackTheSameInBothReaders)
{
    ToleranceRecord written = ToleranceRecord::cleared();
    written.reportTypes = {"FOGRA_PSD", "IDEAllianceDCS_2009"};
    written.colorDistanceFormula = 7; // not range-checked
    written.averageTotalError = 1000.0f;
    written.maximumTotalError = 0.126f;
    written.mr_blackpoint = -2.5f;
    const std::string text = vltcore::writeToleranceXml(written);
    // The indent and line end are part of the match, so this pins the layout as well as the two
    // decimals.
    EXPECT_NE(text.find("  <averageTotalError>1000.00</averageTotalError>\n"), std::string::npos);
    EXPECT_NE(text.find("  <maximumTotalError>0.13</maximumTotalError>\n"), std::string::npos);
    EXPECT_NE(text.find("  <mr_blackpoint>-2.50</mr_blackpoint>\n"), std::string::npos);

    for (ToleranceReading reading : {ToleranceReading::Lenient, ToleranceReading::Strict}) {
        // Starting at 0 makes a skipped key visible, as the three thresholds compared below are
        // not 0.
        const Outcome back = read(text, reading, 0.0f);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.record.reportTypes, written.reportTypes);
        EXPECT_EQ(back.record.colorDistanceFormula, 7);
        EXPECT_FLOAT_EQ(back.record.averageTotalError, 1000.0f);
        EXPECT_FLOAT_EQ(back.record.maximumTotalError, 0.13f) << "the two-decimal value, not the unrounded one";
        EXPECT_FLOAT_EQ(back.record.mr_blackpoint, -2.5f);
    }
}

TEST(ToleranceFile, NumbersIgnoreTheProcessLocale)
{
    // A null return leaves the locale unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ToleranceRecord written = ToleranceRecord::withThreshold(2.5f);
    const std::string text = vltcore::writeToleranceXml(written);
    EXPECT_EQ(text.find("2,50"), std::string::npos);
    Outcome back = read(text, ToleranceReading::Lenient, 0.0f);
    // The locale belongs to the whole process and is put back before the test ends. Keep fatal
    // assertions out of the lines above, since their early return would leave the German locale
    // set for later tests.
    std::setlocale(LC_NUMERIC, "C");
    // withThreshold put 2.5 here. A scan that followed the German locale would stop at the point
    // in "2.50" and yield 2.
    EXPECT_FLOAT_EQ(back.record.cp_averageTotalError, 2.5f);
}

TEST(ToleranceFile, ReadersDifferOnlyWhereTheyShould)
{
    // The least that both readers accept: one report type and a formula, with no thresholds.
    const std::string one = "  <reportType>FOGRA_PSD</reportType>\n  <colorDistanceFormula>3</colorDistanceFormula>\n";
    // Rows 1 and 2 are read again by index after the loop, so a new row belongs behind them.
    struct Case {
        const char* what;
        std::string text;
        bool lenient;
        // Strict wants a reportType directly inside settings and settings directly below the root,
        // while Lenient accepts a set without either. Both demand a formula, and no row passes
        // Strict but fails Lenient.
        bool strict;
    } cases[] = {
        {"plain", setFile(one + "  <averageTotalError>2.5</averageTotalError>\n"), true, true},
        {"reordered, extra elements and attributes", setFile("  <averageTotalError a=\"1\">2.5</averageTotalError>\n  <extra>x</extra>\n" + one), true, true},
        {"doubled type", setFile(one + "  <reportType>FOGRA_PSD</reportType>\n"), true, true},
        {"no line breaks", Head.substr(0, Head.size() - 1) + "<settings>" + one + "</settings></boost_serialization>", true, true},
        {"no report type", setFile("  <colorDistanceFormula>3</colorDistanceFormula>\n"), true, false},
        {"report type one level deeper", setFile("  <x><reportType>FOGRA_PSD</reportType></x>\n  <colorDistanceFormula>3</colorDistanceFormula>\n"), true, false},
        {"settings one level deeper", Head + "<a><settings>" + one + "</settings></a></boost_serialization>", true, false},
        {"no formula", setFile("  <reportType>FOGRA_PSD</reportType>\n"), false, false},
        {"no settings", Head + "</boost_serialization>", false, false},
        {"not XML", "<boost_serialization><settings>", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text, ToleranceReading::Lenient, 0.0f).ok, c.lenient) << c.what;
        EXPECT_EQ(read(c.text, ToleranceReading::Strict, 0.0f).ok, c.strict) << c.what;
    }
    // Where both read a file, they read the same values.
    const Outcome lenient = read(cases[1].text, ToleranceReading::Lenient, 1000.0f);
    const Outcome strict = read(cases[1].text, ToleranceReading::Strict, 1000.0f);
    EXPECT_EQ(lenient.record.reportTypes, strict.record.reportTypes);
    EXPECT_EQ(lenient.record.colorDistanceFormula, 3);
    EXPECT_EQ(strict.record.colorDistanceFormula, 3);
    EXPECT_FLOAT_EQ(strict.record.averageTotalError, 2.5f);
    EXPECT_FLOAT_EQ(lenient.record.averageTotalError, 2.5f);
    EXPECT_FLOAT_EQ(strict.record.mr_blackpoint, 1000.0f) << "a missing key keeps the creator's value";
    // Row 2 lists FOGRA_PSD twice. Report types form a set, so the repeat counts once; a repeated
    // threshold or formula refuses the file instead.
    EXPECT_EQ(read(cases[2].text, ToleranceReading::Strict, 0).record.reportTypes.size(), 1u);
}

TEST(ToleranceFile, FailuresLeaveWhatThePartSays)
{
    // One record passes through the three reads below, so each step starts from what the previous
    // one left.
    ToleranceRecord record = ToleranceRecord::withThreshold(4.0f);
    record.reportTypes = {"QUENVARI_VLT"};
    record.colorDistanceFormula = 1;
    EXPECT_FALSE(vltcore::readToleranceXml("<a>", record, ToleranceReading::Lenient));
    EXPECT_EQ(record.reportTypes.size(), 1u) << "an XML error changes nothing";

    EXPECT_FALSE(vltcore::readToleranceXml(setFile("  <reportType>FOGRA_PSD</reportType>\n"), record,
                                           ToleranceReading::Lenient));
    // The file's types replace QUENVARI_VLT rather than join it, and do so although the read
    // returns false. After such a failure the record holds new types beside the old formula.
    EXPECT_EQ(record.reportTypes, std::set<std::string>{"FOGRA_PSD"}) << "the file's types without a formula";
    EXPECT_EQ(record.colorDistanceFormula, 1);

    // An unreadable formula and missing values keep the old ones; white space around a number is no junk.
    const std::string text = setFile(
        "  <reportType/>\n  <colorDistanceFormula>x</colorDistanceFormula>\n"
        "  <averageTotalError> 2.5\n</averageTotalError>\n  <maximumTotalError>+1e1</maximumTotalError>\n");
    ASSERT_TRUE(vltcore::readToleranceXml(text, record, ToleranceReading::Lenient));
    EXPECT_EQ(record.reportTypes, std::set<std::string>{""}) << "an empty reportType inserts the empty name";
    // A formula element that is present but unreadable still lets the read succeed, whereas a
    // missing one failed above. Thresholds are stricter: junk in one of them refuses the set.
    EXPECT_EQ(record.colorDistanceFormula, 1);
    EXPECT_FLOAT_EQ(record.averageTotalError, 2.5f);
    // A leading plus sign and an exponent are accepted, so "+1e1" reads as 10.
    EXPECT_FLOAT_EQ(record.maximumTotalError, 10.0f);
    EXPECT_FLOAT_EQ(record.grayBalanceError, 4.0f);
    EXPECT_FLOAT_EQ(record.paperWhiteTotalError, 4.0f);
}

// A limit that is not one value judges nothing in either reader: an empty element does not fall
// back to the creator's 1000, a key given twice does not take whichever copy a reader finds first,
// and a number beyond single precision does not become infinity. Only a missing key keeps the fallback.
TEST(ToleranceFile, AnEmptyDoubledOrOutOfRangeValueRefusesTheSetNamingItsKey)
{
    // The formula is already given here, which is why the row below that adds just one
    // colorDistanceFormula counts as given twice.
    const std::string head = "  <reportType>QUENVARI_VLT</reportType>\n  <colorDistanceFormula>4</colorDistanceFormula>\n";
    const struct {
        const char* body;
        // Both readers must give exactly this text. Two equal copies are refused like differing
        // ones, even with another key between them. 1e308 fits a double but not a float, so the
        // range that counts is single precision.
        const char* refusal;
    } cases[] = {
        {"  <maximumTotalError></maximumTotalError>\n", "maximumTotalError is empty"},
        {"  <maximumTotalError/>\n", "maximumTotalError is empty"},
        {"  <grayBalanceError> \n </grayBalanceError>\n", "grayBalanceError is empty"},
        {"  <maximumTotalError>2</maximumTotalError>\n  <maximumTotalError>5</maximumTotalError>\n", "maximumTotalError is given twice"},
        {"  <maximumTotalError>5</maximumTotalError>\n  <maximumTotalError>2</maximumTotalError>\n", "maximumTotalError is given twice"},
        {"  <mr_blackpoint>2</mr_blackpoint>\n  <averageTotalError>1</averageTotalError>\n  <mr_blackpoint>2</mr_blackpoint>\n",
         "mr_blackpoint is given twice"},
        {"  <colorDistanceFormula>0</colorDistanceFormula>\n", "colorDistanceFormula is given twice"},
        {"  <maximumTotalError>1e308</maximumTotalError>\n", "maximumTotalError: \"1e308\" is out of range"},
        {"  <maximumTotalError>-1e308</maximumTotalError>\n", "maximumTotalError: \"-1e308\" is out of range"},
        {"  <cp_averageTotalError>3.5e38</cp_averageTotalError>\n", "cp_averageTotalError: \"3.5e38\" is out of range"},
    };
    for (const auto& c : cases) {
        for (ToleranceReading reading : {ToleranceReading::Lenient, ToleranceReading::Strict}) {
            ToleranceRecord record = ToleranceRecord::withThreshold(1000.0f);
            std::string refusal;
            EXPECT_FALSE(vltcore::readToleranceXml(setFile(head + c.body), record, reading, &refusal)) << c.body;
            EXPECT_EQ(refusal, c.refusal) << c.body;
        }
    }
    // The largest single-precision number is still a limit; a key left out keeps the fallback.
    for (ToleranceReading reading : {ToleranceReading::Lenient, ToleranceReading::Strict}) {
        // The float limit, about 3.403e38, lies between this value and the refused 3.5e38, so the
        // two cases enclose the boundary.
        const Outcome kept = read(setFile(head + "  <maximumTotalError>3.4e38</maximumTotalError>\n"), reading, 1000.0f);
        ASSERT_TRUE(kept.ok);
        EXPECT_FLOAT_EQ(kept.record.maximumTotalError, 3.4e38f);
        EXPECT_FLOAT_EQ(kept.record.averageTotalError, 1000.0f);
    }
    // From a file, the refusal names the set.
    std::string folder = ::testing::TempDir() + "/tolerance-XXXXXX";
    // mkdtemp overwrites the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/Press 2.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load opens it.
    std::ofstream(path, std::ios::binary) << setFile(head + cases[0].body);
    kandrelvlt::ToleranceSettings library(1000.0f);
    std::string refusal;
    EXPECT_FALSE(library.load(path, &refusal));
    // load wraps the reader's reason: the last part of the path goes in front and a full stop
    // behind.
    EXPECT_EQ(refusal, "Tolerance set \"Press 2.xml\", maximumTotalError is empty.");
}

// A threshold that is not one number in the file's C form is refused by both readers, naming the
// key and the text: neither "0,8" read as 0 nor "abc" left at the creator's 1000 judges a report.
TEST(ToleranceFile, AValueThatIsNoNumberRefusesTheSetNamingItsKey)
{
    const std::string head = "  <reportType>QUENVARI_VLT</reportType>\n  <colorDistanceFormula>4</colorDistanceFormula>\n";
    const struct {
        const char* key;
        // Each text fails in its own way: a decimal comma, trailing letters, a doubled sign, two
        // numbers in one element. "nan" is refused although C's strtod would take it, and 1e400,
        // too large even for a double, is reported as no number, unlike 1e308 above, which is out
        // of range.
        const char* text;
    } junk[] = {{"averageTotalError", "abc"}, {"paperWhiteTotalError", "0,8"}, {"maximumTotalError", "1.5x"},
                {"mr_blackpoint", "nan"}, {"grayBalanceError", "1e400"}, {"deviationBest90Error", "--2"},
                {"cp_averageTotalError", "2 3"}};
    for (const auto& j : junk) {
        const std::string body = head + "  <" + j.key + ">" + j.text + "</" + j.key + ">\n";
        for (ToleranceReading reading : {ToleranceReading::Lenient, ToleranceReading::Strict}) {
            ToleranceRecord record = ToleranceRecord::withThreshold(1000.0f);
            std::string refusal;
            EXPECT_FALSE(vltcore::readToleranceXml(setFile(body), record, reading, &refusal)) << j.key << " " << j.text;
            EXPECT_EQ(refusal, std::string(j.key) + ": \"" + j.text + "\" is not a number");
        }
    }
    // From a file, the set is named by its file name; other failures give no reason.
    std::string folder = ::testing::TempDir() + "/tolerance-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/Junk set.xml";
    {
        // The inner block closes the stream, so the text is written out before load opens the
        // file.
        std::ofstream file(path, std::ios::binary);
        file << setFile(head + "  <averageTotalError>abc</averageTotalError>\n  <paperWhiteTotalError>0,8</paperWhiteTotalError>\n");
    }
    kandrelvlt::ToleranceSettings library(1000.0f);
    std::string refusal;
    EXPECT_FALSE(library.load(path, &refusal));
    // Two values are bad but one is reported: averageTotalError, which comes first both in this
    // file and in the key table.
    EXPECT_EQ(refusal, "Tolerance set \"Junk set.xml\", averageTotalError: \"abc\" is not a number.");
    std::string none;
    EXPECT_FALSE(library.load(folder + "/missing.xml", &none));
    // A file that cannot be opened also returns false but leaves the reason empty, so a caller
    // needs its own wording for that case.
    EXPECT_EQ(none, "");
}

TEST(ToleranceFile, TheKeyTableHoldsThe39KeysInFileOrder)
{
    // A fatal assertion, because the fixed index and the front and back accesses below rely on the
    // size.
    ASSERT_EQ(vltcore::ThresholdKeys.size(), 39u);
    EXPECT_EQ(vltcore::ThresholdKeys.front().name, "averageTotalError");
    EXPECT_EQ(vltcore::ThresholdKeys[16].name, "deviationTotalError");
    EXPECT_EQ(vltcore::ThresholdKeys.back().name, "mr_blackpoint");
    // The formula constant serves as the index into the names, so the two must stay in the same
    // order.
    EXPECT_EQ(vltcore::FormulaNames[vltcore::DeltaE2000], "Delta E 2000");
    EXPECT_EQ(vltcore::ReportTypeNames.size(), 11u);
}

TEST(ReportLibraryPaths, JobPathsStayBelowTheirFolder)
{
    using kandrelvlt::resolveJobPath;
    EXPECT_EQ(resolveJobPath("Tolerances/Press.xml", "Tolerances", "D:/Data/VLT"), "D:/Data/VLT/Tolerances/Press.xml");
    // Backslashes in the job's path come out as forward slashes.
    EXPECT_EQ(resolveJobPath("Tolerances\\Press.xml", "Tolerances", "/v"), "/v/Tolerances/Press.xml");
    EXPECT_EQ(resolveJobPath("VLTReferences/Ref1.txt", "VLTReferences", "/v"), "/v/VLTReferences/Ref1.txt");
    // The ".." stays inside Tolerances, so the path is accepted, and it is returned as written
    // rather than shortened.
    EXPECT_EQ(resolveJobPath("Tolerances/a/../b.xml", "Tolerances", "/v"), "/v/Tolerances/a/../b.xml");
    // A path that does not begin with the folder's name comes back unchanged, whether absolute or
    // a bare file name.
    EXPECT_EQ(resolveJobPath("/elsewhere/Press.xml", "Tolerances", "/v"), "/elsewhere/Press.xml");
    EXPECT_EQ(resolveJobPath("Press.xml", "Tolerances", "/v"), "Press.xml");
    // Refused with nullopt: paths that climb out of the folder, the folder itself, and a name that
    // merely starts with the same letters without a separator after them.
    for (const char* escaping : {"Tolerances/../../x", "Tolerances/../x.xml", "Tolerances", "Tolerances/..", "TolerancesX.xml"})
        EXPECT_EQ(resolveJobPath(escaping, "Tolerances", "/v"), std::nullopt) << escaping;
    EXPECT_EQ(kandrelvlt::joinReferencesFolder("/v"), "/v/References");
}

TEST(ReportLibraryPaths, SplitKeepsEmptyPieces)
{
    // The old content shows that splitText replaces the vector instead of appending to it.
    std::vector<std::string> pieces{"stale"};
    // The count is the number of separators plus one: three semicolons give four pieces, the last
    // one empty.
    EXPECT_EQ(kandrelvlt::splitText("a;;b;", pieces, ';'), 4u);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    // Empty text has no separator and so gives one empty piece, not zero pieces.
    EXPECT_EQ(kandrelvlt::splitText("", pieces, ';'), 1u);
    EXPECT_EQ(pieces, std::vector<std::string>{""});
    EXPECT_EQ(kandrelvlt::splitText("abc", pieces, ';'), 1u);
}

TEST(NumberText, CLocaleScanning)
{
    // Scanning skips leading blanks and stops at the first character that does not fit, so
    // trailing text is no error here, unlike "1.5x" in a threshold.
    EXPECT_EQ(vltcore::scanInt("  +12x"), 12);
    EXPECT_EQ(vltcore::scanInt("-1"), -1);
    // Without a leading number the result is nullopt, which keeps it distinct from a scanned 0.
    EXPECT_EQ(vltcore::scanInt("x1"), std::nullopt);
    EXPECT_EQ(vltcore::scanDouble("\t-0.5e1"), -5.0);
    EXPECT_EQ(vltcore::scanDouble("."), std::nullopt);
    // 0.125 is exact in binary and so a true tie, which goes to the even digit: 0.12, not 0.13.
    EXPECT_EQ(vltcore::formatFixed(0.125, 2), "0.12");
    EXPECT_EQ(vltcore::formatFixed(-1.0, 2), "-1.00");
}
