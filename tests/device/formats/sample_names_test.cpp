// Sample ids and names of the CGATS rows.
#include "cgats_support.h"

#include "formats/CgatsText.h"
#include "formats/SampleNames.h"

#include <cstring>
#include <filesystem>
#include <utility>

using namespace cgats_test;

namespace {

// Selects which of the two formatters a case calls.
enum class Kind { Rows, Columns };

// Position and Line count from 0, Page from 1. Width goes into the target's horizontal size and
// matters only to the millimetre names.
struct NameCase {
    const char* What;
    Kind Order;
    int Columns, Lines, Pages, Mode;
    double Width;
    int Position, Line, Page;
    const char* Expected;
};

TEST(SampleNames, TableOfNames)
{
    const NameCase cases[] = {
        {"first patch", Kind::Rows, 25, 4, 1, 0, 0, 0, 0, 1, "1\tA1\t"},
        {"fourth patch of line two", Kind::Rows, 25, 4, 1, 0, 0, 3, 1, 1, "29\tB4\t"},
        {"line 25 is Z", Kind::Rows, 2, 60, 1, 0, 0, 0, 25, 1, "51\tZ1\t"},
        {"after Z comes a", Kind::Rows, 2, 60, 1, 0, 0, 1, 26, 1, "54\ta2\t"},
        {"then b", Kind::Rows, 2, 60, 1, 0, 0, 0, 27, 1, "55\tb1\t"},
        {"z is the last letter", Kind::Rows, 2, 60, 1, 0, 0, 0, 51, 1, "103\tz1\t"},
        // Group names start with a digit: quoted, or Little CMS reads them glued to the cell before.
        {"past z the group form", Kind::Rows, 2, 60, 1, 0, 0, 0, 52, 1, "105\t\"3A1\"\t"},
        {"page 2 of 20 lines", Kind::Rows, 4, 20, 2, 0, 0, 0, 0, 2, "81\tU1\t"},
        {"page 2 of 30 lines", Kind::Rows, 4, 30, 2, 0, 0, 0, 0, 2, "121\t\"2E1\"\t"},
        {"group 51", Kind::Rows, 1, 26, 2, 0, 0, 0, 25, 2, "52\t\"2Z1\"\t"},
        {"millimetres", Kind::Rows, 30, 2, 1, 106, 300.0, 6, 0, 1, "7\tA7-60mm\t"},
        {"millimetres without width", Kind::Rows, 30, 2, 1, 106, 0.0, 6, 0, 1, "7\tA7-0mm\t"},
        {"millimetres on page 2", Kind::Rows, 10, 2, 2, 107, 100.0, 3, 1, 2, "34\tD4-30mm\t"},
        {"column-wise", Kind::Columns, 5, 10, 1, 0, 0, 2, 4, 1, "25\tC5\t"},
        {"column-wise ignores mm", Kind::Columns, 5, 10, 1, 106, 100, 2, 4, 1, "25\tC5\t"},
        {"column-wise page 2", Kind::Columns, 30, 2, 2, 0, 0, 0, 1, 2, "62\t\"2E2\"\t"},
        {"column-wise past z", Kind::Columns, 60, 1, 1, 0, 0, 55, 0, 1, "56\t\"3D1\"\t"},
    };
    auto device = MakeDevice();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.What);
        ZudiruvTarget t{};
        t.Patches_X = c.Columns;
        t.Patches_Y = c.Lines;
        t.Number_of_Pages = c.Pages;
        t.AutoPositioning_Mode = c.Mode;
        t.Target_Size_X = c.Width;
        // Old content that must be gone afterwards: the formatter replaces the string and does not
        // append to it.
        std::string out = "old";
        const int result = c.Order == Kind::Rows ? kandrel::FormatSampleName(&t, c.Position, c.Line, c.Page, out)
                                                 : kandrel::FormatSampleNameColumnwise(&t, c.Position, c.Line, c.Page, out);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, c.Expected);
    }
}

// The shipped charts' references name their patches as the measurement files do (10 x 10 a page),
// so that a report or a profile pairs each measured patch with its own reference row by name.
TEST(SampleNames, ShippedReferencesNameThePatchesAsTheMeasurementDoes)
{
    for (const auto& [file, pages] : {std::pair{"Tessora CMYK 100.txt", 1}, {"Tessora CMYK 200.txt", 2}, {"Tessora RGB 100.txt", 1}}) {
        SCOPED_TRACE(file);
        std::string text = ReadFile(std::filesystem::path(SHIPPED_REFERENCES) / file);
        // Dropping the carriage returns lets the searches below work with either kind of line end.
        std::erase(text, '\r');
        // The line feed belongs to the search text; without it BEGIN_DATA_FORMAT, which comes
        // earlier in a CGATS file, would match first.
        const std::size_t begin = text.find("BEGIN_DATA\n");
        ASSERT_NE(begin, std::string::npos);
        ZudiruvTarget t{};
        t.Patches_X = 10;
        t.Patches_Y = 10;
        t.Number_of_Pages = pages;
        std::size_t at = begin + std::strlen("BEGIN_DATA\n");
        for (int page = 1; page <= pages; ++page)
            for (int line = 0; line < 10; ++line)
                for (int position = 0; position < 10; ++position) {
                    std::string measured;
                    ASSERT_EQ(kandrel::FormatSampleName(&t, position, line, page, measured), 1);
                    // Finds the second tab of the row, the one after the name, so the compared
                    // piece has the same shape as the formatter's output, such as 1, tab, A1, tab.
                    const std::size_t end = text.find('\t', text.find('\t', at) + 1);
                    ASSERT_NE(end, std::string::npos);
                    EXPECT_EQ(text.substr(at, end + 1 - at), measured);
                    // The rest of the row holds the colour values and is skipped; the next row
                    // starts after the line feed.
                    at = text.find('\n', at) + 1;
                }
    }
}

TEST(SampleNames, NoNameLeavesTheLettersOrAscii)
{
    // Runs far past the 52 upper and lower case letters, where plain counting on from z would
    // leave the alphabet.
    for (int k = 0; k < 2000; ++k) {
        for (const std::string& name : {kandrel::SampleLetter(k), kandrel::SampleGroupName(k)})
            for (char c : name)
                ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << k;
    }
}

TEST(SampleNames, NamedSamplesUseTheStoredName)
{
    auto device = MakeDevice();
    auto target = MakeTarget(*device, 3, 2, 2);
    target->t.Named_Samples = 1;
    // This is the last patch of a 3 x 2 target with two pages. It is number 12 counted by rows (6
    // + 3 + 2 + 1) and by columns (6 + 4 + 1 + 1), so one expected text serves both formatters.
    std::memcpy(target->Patch(2, 1, 2).Sample_Name, "Paper white 12345678", 20); // no terminator
    std::string out;
    for (auto format : {kandrel::FormatSampleName, kandrel::FormatSampleNameColumnwise}) {
        EXPECT_EQ(format(&target->t, 2, 1, 2, out), 1);
        EXPECT_EQ(out, "12\t\"Paper white 12345678\"\t") << "the blank is kept, the name quoted";
    }
}

// A name that is not a bare CGATS word (non-ASCII letters, a leading digit or sign, quotes, the
// comment sign) is written as a quoted string, so that CGATS readers take it as one value.
TEST(SampleNames, NamesThatAreNoBareWordsAreQuoted)
{
    struct Case {
        const char* stored;
        const char* written;
    };
    // A tab inside a name would split the cell, so it becomes an underscore, and the result is
    // then a bare word that needs no quotes. Double quotes inside a name become single ones, as
    // they would end the quoted string early.
    const Case cases[] = {
        {"Cyan", "Cyan"},
        {"Sample_1", "Sample_1"},
        {"Warm Red", "\"Warm Red\""},
        {"Tab\tbed", "Tab_bed"},
        {"\xD0\xAD\xD1\x82\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xBD_186", "\"\xD0\xAD\xD1\x82\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xBD_186\""},
        {"M\xC3\xBCller", "\"M\xC3\xBCller\""},
        {"186", "\"186\""},
        {"-3", "\"-3\""},
        {"a#b", "\"a#b\""},
        {"say\"hi\"", "\"say'hi'\""},
        {"", "Sample_1"}, // no empty cell: Little CMS would read the one before it
    };
    auto device = MakeDevice();
    auto target = MakeTarget(*device, 1, 1, 1);
    target->t.Named_Samples = 1;
    for (const Case& c : cases) {
        // The copy below brings no terminator, so the field is cleared first; otherwise -3 stored
        // after 186 would read as -36.
        std::memset(target->Patch(1, 0, 0).Sample_Name, 0, sizeof target->Patch(1, 0, 0).Sample_Name);
        std::memcpy(target->Patch(1, 0, 0).Sample_Name, c.stored, std::strlen(c.stored));
        std::string out;
        EXPECT_EQ(kandrel::FormatSampleName(&target->t, 0, 0, 1, out), 1);
        EXPECT_EQ(out, std::string("1\t") + c.written + "\t") << c.stored;
    }
}

TEST(CgatsDate, CreatedTextToIso)
{
    char iso[26];
    struct Case { const char* Created; const char* Iso; };
    // Runs of blanks are accepted, and a single-digit day or hour is padded to two digits.
    const Case good[] = {
        {"March 4, 2024  09:07", "2024-03-04T09:07:00"},
        {"July 15, 2023  23:59", "2023-07-15T23:59:00"}, // summer keeps its wall-clock time
        {"January  1,  2000   0:00", "2000-01-01T00:00:00"},
    };
    for (const Case& c : good) {
        ASSERT_TRUE(kandrel::FormatCgatsDate(c.Created, iso)) << c.Created;
        EXPECT_STREQ(iso, c.Iso);
    }
    // Each text breaks one thing, among them the case of the month, the comma, the colon, a
    // missing time, the range of day or hour, and a year too large for an integer. The last one
    // contains a real month name but does not start with it.
    for (const char* bad : {"", "march 4, 2024  09:07", "March 4 2024  09:07", "March 4, 2024  09.07", "March 4, 2024",
             "March 40, 2024  09:07", "March 4, 2024  25:00", "March 4, 99999999999  09:07", "Smarch 4, 2024  09:07"})
        EXPECT_FALSE(kandrel::FormatCgatsDate(bad, iso)) << bad;
    // What the writers store reads back.
    const std::time_t now = std::time(nullptr);
    ASSERT_TRUE(kandrel::FormatCgatsDate(kandrel::FormatCreated(now).c_str(), iso));
    // The first 16 characters reach to the minute, as in 2024-03-04T09:07. The created text holds
    // no seconds, so these cannot survive the way back.
    EXPECT_EQ(std::string(iso).substr(0, 16), kandrel::FormatIsoLocal(now).substr(0, 16));
}

} // namespace
