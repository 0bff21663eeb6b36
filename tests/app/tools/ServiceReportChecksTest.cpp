// The rules of the service report analyzer, without widgets: the reference file's rows, the
// report's name-value lines and the verdict on one value.
#include "tools/CSVParser.h"
#include "tools/DQTarget.h"
#include "tools/ReportEntry.h"

#include <gtest/gtest.h>

namespace {

// Feeds the parsers and DQTarget::checkValue with literal text and compares what comes back. This
// helper turns a reference line into a ReferenceRow through CSVParser::parseLine, so the verdict
// cases pass through the parser as well. A line that gives no row is recorded as a failure and
// replaced by an empty row, so that the caller can go on.
ReferenceRow row(const QString& line)
{
    const std::optional<ReferenceRow> parsed = CSVParser::parseLine(line);
    EXPECT_TRUE(parsed.has_value()) << line.toStdString();
    return parsed.value_or(ReferenceRow{});
}

struct CheckCase {
    const char* line;  // the reference row
    const char* value; // the report's value
    // 0 is a pass, 1 a warning, 2 an error.
    int verdict;
    const char* message;
};

// The fourth field is the target; the next four are offsets from it: lower and upper warning, then
// lower and upper error. A limit belongs to its range: with 100, 5 and 10, the value 95 passes, 94
// and 90 warn, and 89 is an error although it is below 95 too, because the error limit outranks
// the warning one. An empty margin leaves its side open, written as * in the message.
const CheckCase CheckCases[] = {
    // int, target 100, lower margins 5 (warning) and 10 (error), no upper ones.
    {"Lamp;int;NAME;100;5;;10;;0;", "95", 0, "OK"},
    {"Lamp;int;NAME;100;5;;10;;0;", "94", 1, "Warning: value slightly out of range: [95,*] (down)\n"},
    {"Lamp;int;NAME;100;5;;10;;0;", "90", 1, "Warning: value slightly out of range: [95,*] (down)\n"},
    {"Lamp;int;NAME;100;5;;10;;0;", "89", 2, "Error: value out of range [90,*] (down)\n"},
    {"Lamp;int;NAME;100;5;;10;;0;", "100000", 0, "OK"},
    // The leading signed integer, not the digits joined.
    {"Offset;int;NAME;0;3;3;;;0;", "-5", 1, "Warning: value slightly out of range: [-3,3] (down)\n"},
    {"Offset;int;NAME;0;3;3;;;0;", "-1.5", 0, "OK"},
    {"Time;int;NAME;100;5;5;;;0;", "120 ms", 1, "Warning: value slightly out of range: [95,105] (up)\n"},
    {"Time;int;NAME;0;5;5;;;0;", "no digits", 0, "OK"},
    {"Time;int;NAME;0;5;5;;;0;", "99999999999999999999999", 1, "Warning: value slightly out of range: [-5,5] (up)\n"},
    // Two-sided: the upper side is checked when the lower one passed.
    {"Gain;int;NAME;100;5;7;;;0;", "108", 1, "Warning: value slightly out of range: [95,107] (up)\n"},
    {"Gain;int;NAME;100;5;7;;9;0;", "110", 2, "Error: value out of range [*,109] (up)\n"},
    {"Gain;int;NAME;100;5;7;8;9;0;", "107", 0, "OK"},
    // double with decimal commas; no upper error margin, so nothing above is an error.
    {"Ratio;double;NAME;0,5;;0,1;;;0;", "0.6", 0, "OK"},
    {"Ratio;double;NAME;0,5;;0,1;;;0;", "0.61", 1, "Warning: value slightly out of range [*,0.60] (up)\n"},
    {"Ratio;double;NAME;0,5;;0,1;;;0;", "9000", 1, "Warning: value slightly out of range [*,0.60] (up)\n"},
    {"Ratio;double;NAME;0,5;0,1;;0,2;;0;", "0.2", 2, "Error: value out of range: [0.30,*] (down)\n"},
    // The integration times carry their unit; under another name the value does not convert.
    {"Reflection Integration time;double;NAME;100;5;5;;;0;", "120 ms", 1,
     "Warning: value slightly out of range [95.00,105.00] (up)\n"},
    {"Reflection Integration time;double;NAME;120;5;5;;;0;", "120 ms", 0, "OK"},
    {"Other time;double;NAME;120;5;5;;;0;", "120 ms", 1, "Warning: value slightly out of range: [115.00,125.00] (down)\n"},
    // bool, string, rows without a judgement.
    {"Lamp OK;bool;NAME;OK;;;;;0;", "1", 0, "OK"},
    {"Lamp OK;bool;NAME;true;;;;;0;", "no", 2, "Error: Value doesn't match to: 'true'"},
    {"Label;string;NAME; Pvq ;;;;;0;", "Pvq  ", 0, "OK"},
    {"Model;string;NAME;Pvq;;;;;0;", "PVQ", 2, "Error: Value doesn't match to: 'Pvq'"},
    {"Model;custom;NAME;Pvq;;;;;0;", "other", 0, "OK"},
    {"Model;empty;NAME;Pvq;;;;;0;", "other", 0, "OK"},
    {"Model;int;NAME;;1;1;;;0;", "500", 0, "OK"},
};

} // namespace

TEST(DQTarget, ChecksEachTypeAgainstItsLimits)
{
    for (const CheckCase& c : CheckCases) {
        QString message;
        EXPECT_EQ(DQTarget::checkValue(row(QString::fromUtf8(c.line)), QString::fromUtf8(c.value), message), c.verdict)
            << c.line << " / " << c.value;
        // The whole text counts, with the line break that ends the range messages and the colon
        // that some of them lack.
        EXPECT_EQ(message.toStdString(), c.message) << c.line << " / " << c.value;
    }
}

// Blanks and a sign may come first, and reading stops at the first other character: -1.5 gives -1,
// which is why the Offset row with margins of 3 passes it.
TEST(DQTarget, LeadingInteger)
{
    const std::pair<const char*, qint64> cases[] = {{"-5", -5}, {"120 ms", 120}, {"-1.5", -1}, {" +7x", 7},
                                                    {"ms 120", 0}, {"", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(DQTarget::leadingInteger(QString::fromUtf8(text)), number) << text;
}

TEST(CSVParser, LinesThatGiveNoRow)
{
    // In turn: an empty line, a comment, nine fields because the last semicolon is missing, the
    // type IGNORE, and two keys that are refused, the first in spite of its blanks.
    for (const char* line : {"", "#Lamp;int;NAME;1;;;;;0;", "Lamp;int;NAME;1;;;;;0", "Lamp;IGNORE;NAME;1;;;;;0;",
                             " Key ;int;NAME;1;;;;;0;", "name;int;NAME;1;;;;;0;"})
        EXPECT_FALSE(CSVParser::parseLine(QString::fromUtf8(line)).has_value()) << line;
}

TEST(CSVParser, KeyWithBracketsAndAlternativeName)
{
    // The key holds three names: the brackets are dropped for the full name, the part before them
    // is the base name, and the part after $ the alternative.
    const ReferenceRow r = row(QStringLiteral("Lamp[ 1]$Lamp one;Int;NAME;12;*;2;;3;42;a note;extra"));
    EXPECT_EQ(r.name, QStringLiteral("Lamp 1"));
    EXPECT_EQ(r.baseName, QStringLiteral("Lamp"));
    EXPECT_EQ(r.alternativeName, QStringLiteral("Lamp one"));
    EXPECT_EQ(r.type, QStringLiteral("Int"));
    // The third field is NAME, and the row's own name takes its place.
    EXPECT_EQ(r.description, QStringLiteral("Lamp 1"));
    EXPECT_TRUE(r.hasTarget);
    EXPECT_FALSE(r.hasLowerWarningMargin) << "\"*\" is no margin";
    EXPECT_TRUE(r.hasUpperWarningMargin);
    EXPECT_FALSE(r.hasLowerErrorMargin);
    EXPECT_TRUE(r.hasUpperErrorMargin);
    EXPECT_EQ(r.number, 42);
    EXPECT_EQ(r.note, QStringLiteral("a note"));
    // Any of the three names will do, in upper or lower case.
    for (const char* name : {"lamp 1", "LAMP", "lamp ONE"})
        EXPECT_TRUE(r.matches(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(r.matches(QString()));
}

TEST(CSVParser, UnreadableFileGivesNoRows)
{
    EXPECT_TRUE(CSVParser(QStringLiteral("/nonexistent/ServiceReportReference_X.csv")).parse().isEmpty());
}

TEST(ReportEntry, Lines)
{
    struct Case {
        const char* line;
        bool entry;
        const char* name;
        const char* value;
    };
    // An equals sign wins over a colon that stands before it: a:b=c splits after a:b. A second
    // equals sign ends the value, so 1 = 2 gives 1. Names and values lose their outer blanks, but
    // a tab inside a value stays. A name with nothing after it gives no entry.
    const Case cases[] = {
        {"a=b:c", true, "a", "b:c"},
        {"a:b=c", true, "a:b", "c"},
        {" Key = 1 = 2", true, "Key", "1"},
        {"Reflection Integration time: 120 ms", true, "Reflection Integration time", "120 ms"},
        {"Repeat Measurement on Reflection Reference White: 0.12\tOK", true,
         "Repeat Measurement on Reflection Reference White", "0.12\tOK"},
        {"ORIGINATOR: Tessora", false, "", ""},
        {"INSTRUMENTATION: Zudiruv", false, "", ""},
        {"Warning: lamp: old", false, "", ""},
        {"Error: wheel: stuck", false, "", ""},
        {"Serial: ", false, "", ""},
        {"   ", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<ReportEntry> e = parseReportLine(QString::fromUtf8(c.line));
        ASSERT_EQ(e.has_value(), c.entry) << c.line;
        if (e) {
            EXPECT_EQ(e->name, QString::fromUtf8(c.name));
            EXPECT_EQ(e->value, QString::fromUtf8(c.value));
        }
    }
    // CR LF counts as one line end, a lone CR does too, and the last LF adds no fourth entry.
    EXPECT_EQ(parseReportText(QStringLiteral("a=1\r\nb=2\rc=3\n")).size(), 3);
}
