// Reference rows and their colour classes, the CGATS reader (against Little CMS's own reading of
// Argyll's reference files), the CGATS.17 writer read back by Little CMS, and the CxF3 reader.
#include "EvaluationTestSupport.h"

#include "evaluationcore/ReferenceColourTransforms.h"
#include "kandrel/exchange.h"

#include <clocale>
#include <cmath>
#include <map>
#include <vector>

using evaltest::TempDir;

namespace {

// Tone values in percent, in the order of the braces in the tables below: {50, 39, 41, 0} is cyan
// 50, magenta 39, yellow 41 and no black.
struct Cmyk {
    double c, m, y, k;
};

// The set receives the owner's address, so the owner has to outlive it. The helper fills in the
// tone values only; the caller has to set hasCmyk on the owner itself.
std::unique_ptr<ReferenceFileSet> row(ReferenceFile& owner, Cmyk v)
{
    auto s = std::make_unique<ReferenceFileSet>(&owner);
    s->cyan = v.c;
    s->magenta = v.m;
    s->yellow = v.y;
    s->black = v.k;
    return s;
}

} // namespace

// Rows are built one by one from a table and asked for their classes. The classes overlap:
// 0/100/100/0 is both a secondary and a boundary colour, and 100/0/0/100 is both a boundary colour
// and a black overprint.
TEST(ReferenceFileSet, ColourClassesFollowTheToneValues)
{
    ReferenceFile owner;
    // The predicates are asked of a file that declares CMYK columns. The flag belongs to the owner
    // and not to the row, so one setting serves all the rows built here.
    owner.hasCmyk = true;
    struct Case {
        Cmyk v;
        // The expected answers, in the order in which the loop asks for them. isPrimaryOrSecondary
        // has no column of its own, because its answer follows from the first two.
        bool primary, secondary, boundary, blackOrOverprint, grey, g7Grey;
    };
    // Several rows stand close to a limit. Black of 0.0001 is enough to end a primary, and so is
    // cyan of 99.6, yet both stay boundary colours. 50/39/41 matches the G7 grey while 50/38.9/40
    // does not. Cyan 15 or 25 with 10/10 is a grey balance patch, but 20/10/10 is not. No row here
    // is both a grey balance patch and a G7 grey.
    const std::vector<Case> cases{
        {{100, 0, 0, 0}, true, false, true, false, false, false},
        {{100, 0, 0, 0.0001}, false, false, true, false, false, false},
        {{99.6, 0, 0, 0}, false, false, true, false, false, false},
        {{0, 0, 0, 0}, false, false, true, false, false, true},
        {{0, 0, 0, 100}, false, false, false, true, false, false},
        {{100, 0, 0, 100}, false, false, true, true, false, false},
        {{100, 40, 0, 0}, false, false, true, false, false, false},
        {{40, 100, 0, 0}, false, false, true, false, false, false},
        {{100, 70, 0, 0}, false, false, false, false, false, false},
        {{70, 70, 70, 0}, false, false, false, false, false, false},
        {{70, 70, 0, 0}, false, false, true, false, false, false},
        {{0, 100, 100, 0}, false, true, true, false, false, false},
        {{100, 100, 100, 0}, false, false, false, true, false, true},
        {{15, 10, 10, 0}, false, false, false, false, true, false},
        {{25, 10, 10, 0}, false, false, false, false, true, false},
        {{45, 20, 20, 0}, false, false, false, false, false, false},
        {{8, 5, 5, 0}, false, false, false, false, false, true},
        {{20, 10, 10, 0}, false, false, false, false, false, false},
        {{50, 39, 41, 0}, false, false, false, false, false, true},
        {{50, 38.9, 40, 0}, false, false, false, false, false, false},
        {{100, 100, 100, 0}, false, false, false, true, false, true},
        {{50, 40, 40, 1}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The unique_ptr is held in a named variable so that the reference taken from it stays
        // valid until the end of this turn.
        const auto owned = row(owner, c.v);
        const ReferenceFileSet& s = *owned;
        // The trace puts the tone values, such as 50/38.9/40/0, into a failure message; the
        // expectations alone would show just a true and a false.
        SCOPED_TRACE(testing::Message() << c.v.c << "/" << c.v.m << "/" << c.v.y << "/" << c.v.k);
        EXPECT_EQ(s.isPrimary(), c.primary);
        EXPECT_EQ(s.isSecondary(), c.secondary);
        EXPECT_EQ(s.isPrimaryOrSecondary(), c.primary || c.secondary);
        EXPECT_EQ(s.isBoundaryColor(), c.boundary);
        EXPECT_EQ(s.isBlackOrOverprint(), c.blackOrOverprint);
        EXPECT_EQ(s.isGrayBalancePatch(), c.grey);
        EXPECT_EQ(s.matchesG7GrayBalance(), c.g7Grey);
    }
    // Rows without tone values answer false to every predicate.
    const ReferenceFileSet unset(&owner);
    // The owner still has hasCmyk set, so these false answers come from the row's unset tone
    // values and not from the flag of the file.
    EXPECT_FALSE(unset.isBoundaryColor() || unset.isPrimary() || unset.matchesG7GrayBalance() || unset.isGrayBalancePatch());
}

// The two red values lie on either side of the half: 254.6 rounds to 255 and counts as white,
// 254.4 rounds to 254 and does not. Green and blue stay at 255, so red alone decides.
TEST(ReferenceFileSet, RgbWhiteRoundsHalfUpAndNeedsRgbValues)
{
    ReferenceFile owner;
    ReferenceFileSet s(&owner);
    s.red = 254.6;
    s.green = s.blue = 255;
    // The values already round to white here, but the owner does not yet declare RGB columns,
    // which is enough for a false answer.
    EXPECT_FALSE(s.isRgbWhite());
    // The flag is set after the row was built and still changes its answer, so a row asks its
    // owner at the time of the call and keeps no copy of the flag.
    owner.hasRgb = true;
    EXPECT_TRUE(s.isRgbWhite());
    s.red = 254.4;
    EXPECT_FALSE(s.isRgbWhite());
}

// The column names alone decide which flags are set: SAMPLE_ID, the four CMYK columns and the
// three LAB columns are found, and nothing is reported for RGB or for extra channels.
TEST(ReferenceFileCgats, ColumnConventionsAndProcessColours)
{
    TempDir dir;
    // Eight fields and two rows. The ids differ in kind on purpose: "1" is a number and "A1" is
    // not, and the row of the second must still load with its colour.
    auto ref = evaltest::loadReference(dir, "plain.txt",
        "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 100 0 0 0 55 -37 -50\nA1 0 0 0 0 95 0 -2\nEND_DATA\n");
    EXPECT_TRUE(ref->hasSampleId && ref->hasCmyk && ref->hasLab);
    EXPECT_FALSE(ref->hasRgb);
    EXPECT_EQ(ref->extraChannelCount, 0);
    ASSERT_EQ(ref->sets.size(), 2u);
    EXPECT_EQ(ref->sets[0]->sampleId, 1);
    EXPECT_EQ(ref->sets[1]->sampleId, 0); // "A1" is no number
    EXPECT_DOUBLE_EQ(ref->sets[0]->labB, -50);
    EXPECT_EQ(ref->channelLab.size(), 4u); // the four process colours
}

// The first four numbered columns are read as CMYK and the rest as extra channels. Two indexes are
// in play: channelLab counts from cyan, while extraChannels and extraChannelNames count from the
// fifth channel, so Orange is channelLab[4] but extraChannelNames[0].
TEST(ReferenceFileCgats, ExtraChannelsFromChannelInfoAndDeviceColumns)
{
    TempDir dir;
    // ChannelInfo numbers start at 0, so ChannelInfo4 describes column 6CLR_5. The last entry
    // gives its colour as RGB and not as Lab, which makes the reader convert it.
    std::string text = "CGATS.17\n"
                       "ChannelInfo0 \"Cyan,Lab,55 -37 -50 \"\nChannelInfo1 \"Magenta,Lab,48 74 -3 \"\n"
                       "ChannelInfo2 \"Yellow,Lab,89 -5 93 \"\nChannelInfo3 \"Black,Lab,16 0 0 \"\n"
                       "ChannelInfo4 \"Orange,Lab,62.5 45.3 60.1 \"\nChannelInfo5 \"Red,RGB,255 0 0 \"\n"
                       "NUMBER_OF_FIELDS 10\nBEGIN_DATA_FORMAT\n"
                       "SAMPLE_ID 6CLR_1 6CLR_2 6CLR_3 6CLR_4 6CLR_5 6CLR_6 LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 10 20 30 40 50 60 70 1 2\nEND_DATA\n";
    auto ref = evaltest::loadReference(dir, "six.txt", text);
    EXPECT_TRUE(ref->hasCmyk);
    EXPECT_TRUE(ref->hasChannelInfo);
    EXPECT_EQ(ref->extraChannelCount, 2);
    // The pattern keeps the column prefix with %1 in the place of its digit: 6CLR_ becomes %1CLR_.
    EXPECT_EQ(ref->channelNamePattern, "%1CLR_");
    ASSERT_EQ(ref->sets.size(), 1u);
    // The device cells of the row are 10 20 30 40 50 60: the fourth, 40, is black, and 50 and 60
    // go to the two extra channels.
    EXPECT_DOUBLE_EQ(ref->sets[0]->black, 40);
    EXPECT_DOUBLE_EQ(ref->sets[0]->extraChannels[0], 50);
    EXPECT_DOUBLE_EQ(ref->sets[0]->extraChannels[1], 60);
    EXPECT_EQ(ref->extraChannelNames[0], "Orange");
    ASSERT_EQ(ref->channelLab.size(), 6u);
    EXPECT_DOUBLE_EQ(ref->channelLab[4][1], 45.3);
    // RGB channel information is converted: pure sRGB red.
    const auto red = ReferenceColourTransforms::rgbToLab(255, 0, 0);
    // The conversion returns a result that may be empty, so it is asserted before it is
    // dereferenced.
    ASSERT_TRUE(red);
    EXPECT_NEAR(ref->channelLab[5][0], (*red)[0], 1e-3);
    EXPECT_NEAR(ref->channelLab[5][1], (*red)[1], 1e-3);
}

// Covers a second numbering style, where the digit stands inside the prefix, and a file with more
// colorant columns than are counted.
TEST(ReferenceFileCgats, PatternsAndTheEleventhExtraChannel)
{
    TempDir dir;
    std::string header = "CGATS.17\nPLUS_1_COLOR \"Green|60|-60|20\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n";
    auto pc = evaltest::loadReference(dir, "pc.txt",
        header + "PC6_1 PC6_2 PC6_3 PC6_4 PC6_5 PC6_6\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 2 3 4 5 6\nEND_DATA\n");
    // Here the digit is in the middle of the prefix, so PC6_ gives PC%1_, with the underscore kept
    // behind the placeholder.
    EXPECT_EQ(pc->channelNamePattern, "PC%1_");
    // Six numbered columns less the four process colours leave two extra channels, though the
    // header names only the first of them.
    EXPECT_EQ(pc->extraChannelCount, 2);
    EXPECT_EQ(pc->extraChannelNames[0], "Green"); // from PLUS_1_COLOR

    std::string names = "SAMPLE_ID";
    std::string values = "1";
    // Adds twelve columns X1 to X12 with the values 1 to 12. Together with SAMPLE_ID that makes
    // the 13 fields declared below; the two numbers have to be changed together.
    for (int k = 1; k <= 12; ++k) {
        names += " X" + std::to_string(k);
        values += " " + std::to_string(k);
    }
    auto many = evaltest::loadReference(dir, "many.txt",
        "CGATS.17\nNUMBER_OF_FIELDS 13\nBEGIN_DATA_FORMAT\n" + names + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n"
            + values + "\nEND_DATA\n");
    // Twelve columns are offered and eleven are counted. The file still loads, and the surplus
    // column is left out of the count.
    EXPECT_EQ(many->extraChannelCount, 11);
}

// The digit in the prefix does not limit the number of columns: 4CLR_5 is a fifth channel beside
// the four process colours and becomes the one extra channel.
TEST(ReferenceFileCgats, NumberedProcessColumnsWithoutChannelInfoAreCmyk)
{
    // Little CMS glues a name that starts with a digit to the one before it ("SAMPLE_ID4CLR_1").
    TempDir dir;
    auto ref = evaltest::loadReference(dir, "four.txt",
        "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\nSAMPLE_ID 4CLR_1 4CLR_2 4CLR_3 4CLR_4 4CLR_5 LAB_L LAB_A LAB_B\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 0 0 100 0 7 89 -5 93\nEND_DATA\n");
    EXPECT_TRUE(ref->hasCmyk);
    EXPECT_EQ(ref->extraChannelCount, 1);
    ASSERT_EQ(ref->sets.size(), 1u);
    // The row reads 0 0 100 0 7 after its id, so 100 belongs to the third column, yellow, and 7 to
    // the extra channel.
    EXPECT_DOUBLE_EQ(ref->sets[0]->yellow, 100);
    EXPECT_DOUBLE_EQ(ref->sets[0]->extraChannels[0], 7);
    // An id of 1 shows that SAMPLE_ID was found as a column of its own, although the name after it
    // starts with a digit.
    EXPECT_EQ(ref->sets[0]->sampleId, 1);
}

// The header values stand bare after a tab and hold spaces, which the reader has to quote before
// the parser sees them. The test also checks that this leaves no trace on the disk.
TEST(ReferenceFileCgats, UnquotedHeaderValuesAreMendedInMemoryOnly)
{
    TempDir dir;
    const std::string text = "CGATS.17\nDESCRIPTOR\tProof A\nFILE_DESCRIPTOR\t7 colours\nORIGINATOR\t\"Quoted one\"\n"
                             "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 50 0 0\nEND_DATA\n";
    const std::string path = dir.write("unquoted.txt", text);
    ReferenceFile ref;
    ASSERT_TRUE(ref.load(path));
    // FILE_DESCRIPTOR ends in the same word and follows later with another value, so this also
    // shows that "7 colours" has not replaced "Proof A".
    EXPECT_EQ(ref.descriptor, "Proof A");
    // A value that is quoted in the file comes back without its quotes and is not wrapped in a
    // second pair.
    EXPECT_EQ(ref.originator, "Quoted one");
    EXPECT_EQ(evaltest::readAll(path), text); // the user's file keeps every byte
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ReferenceFileCgats, AHeaderWordInADataLineIsNoHeader)
{
    // Only a line that starts with the keyword gets its value quoted; a sample named like a header
    // keyword keeps its numbers apart.
    TempDir dir;
    const std::string path = dir.write("named.txt",
        "CGATS.17\nDESCRIPTOR\tProof B\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\n"
        "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 ORIGINATOR 50 1.5 -2\nEND_DATA\n");
    ReferenceFile ref;
    ASSERT_TRUE(ref.load(path));
    EXPECT_EQ(ref.descriptor, "Proof B");
    ASSERT_EQ(ref.sets.size(), 1u);
    EXPECT_EQ(ref.sets[0]->sampleName, "ORIGINATOR");
    // If the text after ORIGINATOR were quoted as a header value, 50 1.5 -2 would become one cell
    // and the Lab columns would have no numbers of their own.
    EXPECT_EQ(ref.sets[0]->labL, 50.0);
    EXPECT_EQ(ref.sets[0]->labB, -2.0);
}

// Two kinds of input: a file in which whole lines are wrapped in quotes, so keywords and cells
// have to be freed first, and a maker's header line whose File_Format entry gives the layout name.
TEST(ReferenceFileCgats, SpreadsheetQuotedLinesAndMakerLayoutName)
{
    TempDir dir;
    // The quotes enclose complete lines and not single cells: "1 50 0 0" has to come apart into
    // four cells again, as the declared four fields demand.
    const std::string body = "\"CGATS.17\"\n\"QUENVARI_INFO_4 File_Format=QUENVARI - Horizontal (default),Patches_X=20\"\n"
                             "\"NUMBER_OF_FIELDS 4\"\n\"BEGIN_DATA_FORMAT\"\n\"SAMPLE_ID LAB_L LAB_A LAB_B\"\n\"END_DATA_FORMAT\"\n"
                             "\"NUMBER_OF_SETS 1\"\n\"BEGIN_DATA\"\n\"1 50 0 0\"\n\"END_DATA\"\n";
    auto quoted = evaltest::loadReference(dir, "quoted.txt", body);
    ASSERT_EQ(quoted->sets.size(), 1u);
    EXPECT_DOUBLE_EQ(quoted->sets[0]->labL, 50);

    // The same content without the quotes, so that in the loops below only the file name differs
    // from one load to the next.
    const std::string made = "CGATS.17\nQUENVARI_INFO_4 File_Format=QUENVARI - Horizontal (default),Patches_X=20\nNUMBER_OF_FIELDS 4\n"
                             "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 50 0 0\nEND_DATA\n";
    // The maker's header counts in a Lab export by its ending, whatever dots the name holds.
    for (const char* name : {"m.lab.txt", "Run.1-2026121800270000.lab.txt", "x.y.z.lab.txt"}) {
        SCOPED_TRACE(name);
        auto maker = evaltest::loadReference(dir, name, made);
        // The name is the text between File_Format= and the next comma. Its own spaces, hyphen and
        // brackets stay, and Patches_X=20 is not part of it.
        EXPECT_EQ(maker->layoutName, "QUENVARI - Horizontal (default)");
    }
    // The near misses: no Lab ending at all, "lab.txt" with no dot before it, and ".lab.txt" in
    // the middle of the name instead of at its end. The content holds the same maker's line, so
    // the name alone turns it off.
    for (const char* name : {"chart.txt", "lab.txt", "m.lab.txt.bak.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(evaltest::loadReference(dir, name, made)->hasLayoutName);
    }
}

// Three results for a file without LAB columns: Lab computed from RGB, no Lab because a GRAY
// column gives nothing to compute it from, and no Lab because the caller switched the computing
// off.
TEST(ReferenceFileCgats, FilesWithoutLabGetItDerived)
{
    TempDir dir;
    auto rgb = evaltest::loadReference(dir, "rgb.txt",
        "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
        "BEGIN_DATA\n1 255 255 255\nEND_DATA\n");
    // hasLab is true although the file has no LAB column, so after a plain load the flag does not
    // tell measured colour from computed colour.
    EXPECT_TRUE(rgb->hasLab);
    // RGB 255/255/255 is white, hence an L* of 100; the tolerance allows for the arithmetic of the
    // conversion.
    EXPECT_NEAR(rgb->sets[0]->labL, 100, 0.01);
    auto none = evaltest::loadReference(dir, "none.txt",
        "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID GRAY\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
        "BEGIN_DATA\n1 7\nEND_DATA\n");
    EXPECT_FALSE(none->hasLab);
    // A row without Lab holds 255 in labL, which lies outside the L* range of 0 to 100. Code that
    // uses the colour has to ask hasLab first.
    EXPECT_DOUBLE_EQ(none->sets[0]->labL, 255);
    EXPECT_DOUBLE_EQ(none->sets[0]->gray, 7);

    // A reader that must tell given colour from computed colour keeps the file's absence.
    ReferenceFile given;
    // The switch has to be set before load, since the derivation takes place during loading. The
    // file read next is the one written at the start of this test.
    given.deriveMissingLab = false;
    ASSERT_TRUE(given.load(dir.file("rgb.txt")));
    EXPECT_FALSE(given.hasLab);
    EXPECT_DOUBLE_EQ(given.sets[0]->labL, 255);
}

// Each kind of bad input gets a ReferenceFile of its own, so no result can stem from an earlier
// load.
TEST(ReferenceFileCgats, BadFilesFailCleanly)
{
    TempDir dir;
    ReferenceFile missing, empty, garbage;
    EXPECT_FALSE(missing.load(dir.file("nothing.txt")));
    EXPECT_FALSE(empty.load(dir.write("empty.txt", "")));
    // The explicit length of 13 covers the twelve characters and the terminating zero of the
    // literal, so the file also holds a zero byte.
    EXPECT_FALSE(garbage.load(dir.write("garbage.txt", std::string("\x01\x02\x03 no cgats", 13))));
    // A folder opens as a stream does, and its first read fails: it is refused as what it is.
    std::filesystem::create_directory(dir.file("folder.txt"));
    ReferenceFile folder, folderAsCxf;
    EXPECT_FALSE(folder.load(dir.file("folder.txt")));
    EXPECT_EQ(folder.loadFailure, ReferenceFile::LoadFailure::Folder);
    // The CxF reader is called directly, because the folder's name ends in .txt; it has to refuse
    // the folder as well.
    EXPECT_FALSE(folderAsCxf.loadCxf(dir.file("folder.txt")));
}

// A cell read as a number that holds a word, or a row short of cells, refuses the file naming the
// row and the field, in the words of the profile merge: the IT8 parser alone reads a word as 0 and
// lets a short row take its cells from the next. Everything else reads as it always did.
TEST(ReferenceFileCgats, AWordForANumberOrAShortRowRefusesTheFileNamingTheRowAndTheField)
{
    // Builds a file around a field list and its rows. The field count is the number of spaces plus
    // one, so names must be parted by exactly one space: the CMYK list has four spaces and gives
    // 5. NUMBER_OF_SETS is fixed at 2, so each case needs two rows, and the rows must end in a
    // line break because END_DATA follows directly.
    const auto cgats = [](const std::string& fields, const std::string& rows) {
        const std::size_t count = std::count(fields.begin(), fields.end(), ' ') + 1;
        return "CGATS.17\nNUMBER_OF_FIELDS " + std::to_string(count) + "\nBEGIN_DATA_FORMAT\n" + fields
            + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n" + rows + "END_DATA\n";
    };
    const std::string cmyk = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    const std::string named = "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B";
    // Rows in the fault text count from 1 by their place in the data. A row with several faults is
    // reported for the first: "x y z w" names CMYK_C alone, and "2 20 5", which lacks yellow and
    // black, names CMYK_Y. A cell is quoted as it stands in the file, so an empty quoted cell
    // shows its own two quotes inside those of the message.
    const struct {
        const char* what;
        std::string text;
        std::string fault; // empty: the file loads
        double secondCyan; // of a file that loads
    } cases[] = {
        {"words for device values", cgats(cmyk, "1 x y z w\n2 20 5 0 0\n"), "row 1: CMYK_C \"x\" is no number", 0},
        {"a word for one of them", cgats(cmyk, "1 10 5 0 0\n2 20 5 0 k\n"), "row 2: CMYK_K \"k\" is no number", 0},
        {"a word for a Lab value", cgats(named, "1 A1 10 5 0 0 50 0 0\n2 A2 20 5 0 0 60 n/a 3\n"),
         "row 2: LAB_A \"n/a\" is no number", 0},
        {"a decimal comma", cgats(named, "1 A1 10 5 0 0 50,5 0 0\n2 A2 20 5 0 0 60 1 3\n"),
         "row 1: LAB_L \"50,5\" is no number", 0},
        {"an empty text for a number", cgats("SAMPLE_ID RGB_R RGB_G RGB_B", "1 255 \"\" 0\n2 0 0 0\n"),
         "row 1: RGB_G \"\"\"\" is no number", 0},
        {"a word for a spectral value", cgats("SAMPLE_ID SPECTRAL_400 SPECTRAL_410", "1 0.5 0.5\n2 0.5 none\n"),
         "row 2: SPECTRAL_410 \"none\" is no number", 0},
        {"a word for an extra channel", cgats("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K ORANGE", "1 10 5 0 0 x\n2 20 5 0 0 0\n"),
         "row 1: ORANGE \"x\" is no number", 0},
        {"the last row short", cgats(cmyk, "1 10 5 0 0\n2 20 5\n"), "row 2: CMYK_Y is missing", 0},
        {"the first row short, the parser filling it from the next", cgats(cmyk, "1 10 5 0\n2 20 5 0 0\n"),
         "row 1: CMYK_K is missing", 0},
        {"tab-separated, a row short", cgats(cmyk, "1\t10\t5\t0\t0\n2\t20\t5\t0\n"), "row 2: CMYK_K is missing", 0},
        {"a good reference with SAMPLE_NAME", cgats(named, "1 A1 10 5 0 0 50 0 0\n2 A2 20 5 0 0 60 1 3\n"), "", 20},
        {"a good reference without SAMPLE_NAME", cgats(cmyk, "1 10 5 0 0\n2 20 5 0 0\n"), "", 20},
        {"tab-separated quoted names, a text for SAMPLE_ID", cgats(named, "A1\t\"Patch 1\"\t10\t5\t0\t0\t50\t0\t0\n"
                                                                         "A2\t\"Patch 2\"\t21.5\t5\t0\t0\t60\t1\t3\n"), "", 21.5},
        {"quoted numbers, a comment line and a blank line", cgats(cmyk, "1 \"10\" 5 0 0\n# checked\n\n2 \"20\" 5 0 +0\n"), "", 20},
        {"a word in a column read as no number", cgats("SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K",
                                                       "1 top 10 5 0 0\n2 bottom 20 5 0 0\n"), "", 20},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceFile ref;
        // The cases share one file name, and the text is written anew for each. The ReferenceFile
        // is new each time too, so the fault and the rows belong to this case.
        const bool loaded = ref.load(dir.write("ref.txt", c.text));
        EXPECT_EQ(loaded, c.fault.empty());
        EXPECT_EQ(ref.loadFault, c.fault);
        if (!loaded) {
            EXPECT_EQ(ref.loadFailure, ReferenceFile::LoadFailure::RefusedRow);
            EXPECT_TRUE(ref.sets.empty());
            // A refused file has no rows, and the checks after this point would index into an
            // empty list.
            continue;
        }
        EXPECT_EQ(ref.loadFailure, ReferenceFile::LoadFailure::None);
        // The comment and the blank line of one case must not count as rows, so two rows are
        // expected there as well.
        ASSERT_EQ(ref.sets.size(), 2u);
        EXPECT_DOUBLE_EQ(ref.sets[1]->cyan, c.secondCyan);
        // Magenta is 5 in the second row of each case that loads. A row shifted by one cell would
        // show here even if its cyan happened to fit.
        EXPECT_DOUBLE_EQ(ref.sets[1]->magenta, 5);
    }
    // A later load of a good file forgets the refused row.
    ReferenceFile again;
    EXPECT_FALSE(again.load(dir.write("words.txt", cases[0].text)));
    // The cases are picked by position: 0 is the one with words for device values, 11 the good
    // reference without SAMPLE_NAME. A case inserted before either of them shifts these numbers.
    EXPECT_TRUE(again.load(dir.write("good.txt", cases[11].text)));
    EXPECT_TRUE(again.loadFault.empty());
}

// Reference charts in the forms peers' tools write them (tests/fixtures/cgats/reference_forms), read by
// the program's reader and checked by the profile merge's: both take or refuse each alike, in the same
// words. Field names count in any case and in their spellings, a quoted number is that number, labels
// and places are text and no colorants, and the colorants of PLUS_n_COLOR keywords or ChannelInfo
// lines follow CMYK; a word where a device value belongs refuses the reference.
TEST(ReferenceFileCgats, ReferenceFormsOfPeersReadAsTheProfileMergeReadsThem)
{
    // Each form is a file name with what both readers have to make of it. In seven_channels the
    // seven device values are four for CMYK and three for the colorants, so the length of
    // secondDevice has to be four plus the number of colorants, or three for RGB.
    const struct {
        const char* form;
        std::string fault; // empty: taken
        bool rgb;
        std::vector<std::string> colorants; // beyond CMYK
        std::string secondName;             // the second row's sample name; empty: the form has none
        std::vector<double> secondDevice;   // its RGB, or its CMYK and colorants
    } forms[] = {
        {"named", "", false, {}, "A2", {20, 5, 0, 2}},
        {"unnamed", "", false, {}, "", {20, 5, 0, 2}},
        {"published", "", false, {}, "", {20, 5, 0, 2}},
        {"lower_case", "", false, {}, "A2", {20, 5, 0, 2}},
        {"spellings", "", false, {}, "A2", {20, 5, 0, 2}},
        {"sample_name_camel", "", false, {}, "A2", {20, 5, 0, 2}},
        {"quoted_numbers", "", false, {}, "A2", {20, 5, 0, 2}},
        {"labels", "", false, {}, "A2", {20, 5, 0, 2}},
        {"cromanet", "", false, {}, "A2", {20, 5, 0, 2}},
        {"places", "", false, {}, "A2", {20, 5, 0, 2}},
        {"worded_places", "", false, {}, "", {20, 5, 0, 2}},
        {"rgb", "", true, {}, "", {255, 40, 12.5}},
        {"plus_colors", "", false, {"Orange", "Green", "Violet"}, "A2", {20, 5, 0, 2, 2, 52, 98}},
        {"plus_colors_comment", "", false, {"Orange"}, "", {20, 5, 0, 2, 2}},
        {"seven_channels", "", false, {"Orange", "Green", "Violet"}, "", {2, 13, 24, 35, 46, 57, 68}},
        {"plus_worded_colorant", "row 1: ORANGE \"none\" is no number", false, {}, "", {}},
        {"worded_colorant", "row 2: ORANGE \"x\" is no number", false, {}, "", {}},
        {"worded_cmyk", "row 3: CMYK_C \"x\" is no number", false, {}, "", {}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const std::string path = std::string(REFERENCE_FORMS) + "/" + f.form + ".txt";
        ReferenceFile ref;
        const bool loaded = ref.load(path);
        EXPECT_EQ(ref.loadFault, f.fault);
        // Cleared for each form, so that a reference that is taken compares equal to the empty
        // fault text and cannot show the message of the form before.
        char fault[256] = {};
        // The check answers 1 for a reference it takes and 0 for one it refuses. It gets the same
        // path as the reader above, and both fault texts are held against the same expected
        // string, which is what ties their wording together.
        EXPECT_EQ(Zudiruv_CheckProfileReference(path.c_str(), fault, sizeof fault), f.fault.empty() ? 1 : 0);
        EXPECT_EQ(fault, f.fault);
        if (!f.fault.empty()) {
            EXPECT_FALSE(loaded);
            // For a refused form the device values in the table are empty and there are no rows to
            // compare.
            continue;
        }
        ASSERT_TRUE(loaded);
        ASSERT_EQ(ref.sets.size(), 3u);
        EXPECT_EQ(ref.hasRgb, f.rgb);
        EXPECT_EQ(ref.hasCmyk, !f.rgb);
        // Asserted and not just expected, because the loops below use this count to index the
        // names and the channel values.
        ASSERT_EQ(ref.extraChannelCount, static_cast<int>(f.colorants.size()));
        for (std::size_t k = 0; k < f.colorants.size(); ++k)
            EXPECT_EQ(ref.extraChannelNames[k], f.colorants[k]);
        EXPECT_EQ(ref.hasSampleName, !f.secondName.empty());
        const ReferenceFileSet& second = *ref.sets[1];
        EXPECT_EQ(second.sampleName, f.secondName);
        EXPECT_EQ(second.sampleId, 2);
        // Gathers the values in the order of the table: the RGB or CMYK values first, then the
        // extra channels in the order of their columns.
        std::vector<double> device = f.rgb ? std::vector<double>{second.red, second.green, second.blue}
                                           : std::vector<double>{second.cyan, second.magenta, second.yellow, second.black};
        for (int k = 0; k < ref.extraChannelCount; ++k)
            device.push_back(second.extraChannels[static_cast<std::size_t>(k)]);
        // The comparison is exact and covers the length as well. It can be exact because the
        // table's values, whole numbers and 12.5, have exact binary forms.
        EXPECT_EQ(device, f.secondDevice);
    }
    // Places held as numbers place the rows; places of words are passed over.
    ReferenceFile places, worded;
    ASSERT_TRUE(places.load(std::string(REFERENCE_FORMS) + "/places.txt"));
    EXPECT_TRUE(places.hasPage && places.hasLocation);
    EXPECT_EQ(places.sets[1]->locX, 2);
    ASSERT_TRUE(worded.load(std::string(REFERENCE_FORMS) + "/worded_places.txt"));
    EXPECT_FALSE(worded.hasPage || worded.hasLocation);
    // The page stays at -1, its value when no page was read, although the file has a column with
    // words for it.
    EXPECT_EQ(worded.sets[1]->page, -1);
}

// The IT8 parser takes a table of at most 32,766 sets: one more is refused as too many rows, not
// as a file that is no CGATS.
TEST(ReferenceFileCgats, TheLargestTableIsReadAndOneRowMoreIsToldTooMany)
{
    TempDir dir;
    // Row i carries its own number as SAMPLE_ID and -(i % 90) as a*, so a row can be recognised
    // after loading. When i is a multiple of 90 the cell reads "-0", which is still a number.
    const auto table = [](int rows) {
        std::string text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                           "END_DATA_FORMAT\nNUMBER_OF_SETS "
            + std::to_string(rows) + "\nBEGIN_DATA\n";
        for (int i = 1; i <= rows; ++i)
            text += std::to_string(i) + " 50.5 -" + std::to_string(i % 90) + " 3\n";
        return text + "END_DATA\n";
    };
    ReferenceFile largest;
    ASSERT_TRUE(largest.load(dir.write("largest.txt", table(ReferenceFile::MaxCgatsRows))));
    ASSERT_EQ(largest.sets.size(), std::size_t(ReferenceFile::MaxCgatsRows));
    EXPECT_EQ(largest.sets.back()->sampleId, ReferenceFile::MaxCgatsRows);
    // The last row is checked by its content: with 32,766 rows, 32766 % 90 is 6, so a* has to be
    // -6. A table cut short or shifted would give another value.
    EXPECT_DOUBLE_EQ(largest.sets.back()->labA, -double(ReferenceFile::MaxCgatsRows % 90));
    // One row above the limit and a count far above it must give the same reason.
    for (const int rows : {ReferenceFile::MaxCgatsRows + 1, 50000}) {
        ReferenceFile tooMany;
        EXPECT_FALSE(tooMany.load(dir.write("too-many.txt", table(rows)))) << rows;
        EXPECT_EQ(tooMany.loadFailure, ReferenceFile::LoadFailure::TooManyRows) << rows;
        EXPECT_TRUE(tooMany.sets.empty());
    }
}

// Argyll's reference files read with the same rows and L*a*b* that Little CMS's IT8 reader sees;
// the files are not touched.
TEST(ReferenceFileCgats, ArgyllReferenceFilesMatchLittleCms)
{
    for (const char* name : {"ColorChecker.cie", "ColorCheckerPassport.cie", "QPcard_202.cie"}) {
        const std::string path = std::string("/usr/share/color/argyll/ref/") + name;
        // The skip ends the whole test at the first file that is not there, so the names after it
        // are not compared either.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is not installed";
        // The checksum is taken before the load and again after it; equal sums show that reading
        // left the file's bytes as they were.
        const std::string before = evaltest::run("md5sum " + path);
        ReferenceFile ref;
        ASSERT_TRUE(ref.load(path)) << name;
        EXPECT_EQ(evaltest::run("md5sum " + path), before);

        int status = -1;
        const std::string dump = evaltest::run(std::string(IT8DUMP_PATH) + " " + path, &status);
        ASSERT_EQ(status, 0);
        std::vector<std::string> fields;
        std::vector<std::vector<std::string>> rows;
        // The dump holds one "field NAME" line for each column and one "row" line with
        // tab-separated cells. Cutting off 6 and 4 characters removes exactly the prefixes "field
        // " and "row ".
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("field ", 0) == 0)
                fields.push_back(line.substr(6));
            else if (line.rfind("row ", 0) == 0) {
                std::vector<std::string> cells;
                std::istringstream cellStream(line.substr(4));
                for (std::string cell; std::getline(cellStream, cell, '\t');)
                    cells.push_back(cell);
                rows.push_back(cells);
            }
        }
        // Gives the position of a field in the dump's cells. For a name that is not there it gives
        // the number of fields, which lies past the last one, so the name has to be known to exist
        // before the result is used as an index.
        auto column = [&](const std::string& f) { return std::find(fields.begin(), fields.end(), f) - fields.begin(); };
        // The row counts have to agree before the rows are walked in step.
        ASSERT_EQ(ref.sets.size(), rows.size()) << name;
        // Makes sure the three Lab columns exist, since the loop below indexes the cells with
        // their positions.
        for (const char* field : {"LAB_L", "LAB_A", "LAB_B"})
            ASSERT_NE(std::find(fields.begin(), fields.end(), field), fields.end()) << name << " " << field;
        ASSERT_TRUE(ref.hasLab);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_NEAR(ref.sets[r]->labL, std::stod(rows[r][column("LAB_L")]), 1e-9);
            EXPECT_NEAR(ref.sets[r]->labA, std::stod(rows[r][column("LAB_A")]), 1e-9);
            EXPECT_NEAR(ref.sets[r]->labB, std::stod(rows[r][column("LAB_B")]), 1e-9);
            // SAMPLE_IDs such as "A01" are no numbers: the row's id reads 0.
            if (ref.hasSampleId) {
                EXPECT_EQ(ref.sets[r]->sampleId, std::atoi(rows[r][column("SAMPLE_ID")].c_str())) << r;
            }
            if (ref.hasSampleName) {
                // In these files the name is expected to come from the SAMPLE_LOC column, so that
                // is the cell it is compared with.
                EXPECT_EQ(ref.sets[r]->sampleName, rows[r][column("SAMPLE_LOC")]) << r;
            }
        }
    }
}

// Writes CMYK with two extra channels and checks the result in three ways: the structure and
// properties through the Little CMS dump, the exact cells in the file's text, and the values
// through this program's own reader.
TEST(ReferenceFileWriter, CmykPlusTwoRoundTripsThroughLittleCms)
{
    TempDir dir;
    ReferenceFile out;
    // The flags decide which columns are written. The rows get no sampleId below, yet the first
    // one is expected to start with 1 in the file.
    out.hasSampleId = out.hasCmyk = out.hasLab = true;
    out.extraChannelCount = 2;
    out.extraChannelNames[0] = "Orange";
    out.extraChannelNames[1] = "Green";
    out.rowLength = 2;
    out.descriptor = "Proof A";
    // The first entry has a tab between keyword and value and has to come through. The second has
    // none and must not replace the first one's value.
    out.headerLines = {"PROCESSCOLOR_ID\t\"6 1 Cyan\"", "PROCESSCOLOR_ID no tab"};
    // One Lab value for each channel: the four process colours first, then Orange and Green in the
    // order of extraChannelNames. Six values match the six channels.
    for (const LabValue& lab : std::vector<LabValue>{{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {62.5, 45.3, 60.1}, {60, -60, 20}})
        out.channelLab.push_back(lab);
    for (int r = 0; r < 2; ++r) {
        auto s = std::make_unique<ReferenceFileSet>(&out);
        s->cyan = 12.5;
        // Magenta is 0 in the first row and 10 in the second, the one difference between them,
        // which lets the reload be checked for the right row.
        s->magenta = r * 10;
        s->yellow = 0;
        s->black = 100;
        s->extraChannels[0] = 33;
        s->extraChannels[1] = 66.25;
        // Three decimals on purpose: written with two, 50.126 becomes 50.13 by rounding, while
        // cutting it off would give 50.12.
        s->labL = 50.126;
        s->labA = -1;
        s->labB = 2;
        out.sets.push_back(std::move(s));
    }
    const std::string path = dir.file("six.lab.ref");
    ASSERT_TRUE(out.saveCGATS(path));

    int status = -1;
    const std::string dump = evaltest::run(std::string(IT8DUMP_PATH) + " " + path, &status);
    ASSERT_EQ(status, 0) << dump;
    // One SAMPLE_ID, six channels and three Lab columns make ten fields.
    EXPECT_NE(dump.find("fields 10"), std::string::npos) << dump;
    EXPECT_NE(dump.find("sets 2"), std::string::npos);
    // Little CMS re-forms numbers and digit-led names as it parses: the cells as written are checked
    // in the file's own text.
    const std::string text = evaltest::readAll(path);
    EXPECT_NE(text.find("SAMPLE_ID\t6CLR_1\t6CLR_2\t6CLR_3\t6CLR_4\t6CLR_5\t6CLR_6\tLAB_L\tLAB_A\tLAB_B"), std::string::npos) << text;
    // The number format depends on the column: CMYK has four decimals (12.5000), the extra
    // channels only the digits they need (33 and 66.25), and Lab two (50.13). The id is padded
    // with a space in front.
    EXPECT_NE(text.find(" 1\t12.5000\t0.0000\t0.0000\t100.0000\t33\t66.25\t50.13\t-1.00\t2.00"), std::string::npos) << text;
    EXPECT_NE(dump.find("property NUMBER_OF_FIELDS=10"), std::string::npos);
    // Channels are numbered from 0, so Orange, the fifth, is ChannelInfo4. The space at the end of
    // the value belongs to the format, as in the files read above.
    EXPECT_NE(dump.find("property ChannelInfo4=Orange,Lab,62.5 45.3 60.1 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("property PROCESSCOLOR_ID=6 1 Cyan\n"), std::string::npos) << dump;

    ReferenceFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_TRUE(back.hasCmyk);
    EXPECT_EQ(back.extraChannelCount, 2);
    EXPECT_EQ(back.channelNames(), out.channelNames());
    ASSERT_EQ(back.channelLab.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.channelLab[k][c], out.channelLab[k][c], 1e-9);
    ASSERT_EQ(back.sets.size(), 2u);
    EXPECT_DOUBLE_EQ(back.sets[1]->magenta, 10);
    EXPECT_DOUBLE_EQ(back.sets[1]->extraChannels[1], 66.25);
    // The reload gives the rounded 50.13 and not the 50.126 that was set: saving keeps two
    // decimals of Lab, and the rest is lost.
    EXPECT_DOUBLE_EQ(back.sets[1]->labL, 50.13);
    EXPECT_EQ(back.rowLength, 2);
    EXPECT_EQ(back.descriptor, "Proof A");
    // The entry went in with a tab and comes back with a space between keyword and value; the
    // quotes are kept.
    EXPECT_EQ(back.processColorIdLines().front(), "PROCESSCOLOR_ID \"6 1 Cyan\"");
}

// A client in a locale with a decimal comma (any Qt program) writes and reads the same file.
TEST(ReferenceFileWriter, TheSameFileAndValuesInEveryLocale)
{
    // The locale belongs to the whole process. A destructor sets it back even when a failed ASSERT
    // leaves the test early, so the tests that run afterwards are not affected.
    struct BackToC {
        ~BackToC() { std::setlocale(LC_ALL, "C"); }
    } backToC;
    TempDir dir;
    ReferenceFile out;
    out.hasSampleId = out.hasCmyk = out.hasLab = true;
    out.rowLength = 1;
    for (const double cyan : {12.5, 0.25}) {
        auto s = std::make_unique<ReferenceFileSet>(&out);
        s->cyan = cyan;
        s->magenta = s->yellow = s->black = 0;
        s->labL = 50.126;
        s->labA = -0.5;
        s->labB = 2.75;
        out.sets.push_back(std::move(s));
    }
    std::string inC;
    // "C" has to come first: its file becomes the text with which those of the other locales are
    // compared.
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locales-all provides " << locale;
        // Asking with a null pointer changes nothing. The answer is copied into a string because
        // later setlocale calls may overwrite the returned buffer.
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_TRUE(out.saveCGATS(dir.file("ref.txt")));
        ReferenceFile back;
        ASSERT_TRUE(back.load(dir.file("ref.txt")));
        // Saving and loading must leave the caller's number format as they found it, not switched
        // to "C".
        EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
        const std::string text = evaltest::readAll(dir.file("ref.txt"));
        if (inC.empty())
            inC = text;
        // In the first turn the text is compared with itself; the check gains its meaning from the
        // second locale on.
        EXPECT_EQ(text, inC);
        ASSERT_EQ(back.sets.size(), 2u);
        // A reader that followed a locale with a decimal comma would stop at the point and take
        // 0.25 for 0.
        EXPECT_DOUBLE_EQ(back.sets[1]->cyan, 0.25);
        EXPECT_DOUBLE_EQ(back.sets[1]->labA, -0.5);
        EXPECT_DOUBLE_EQ(back.sets[1]->labB, 2.75);
        EXPECT_EQ(back.rowLength, 1);
    }
}

// Names Little CMS's own writer leaves bare but its reader would glue to the cell before (a later
// page's "2A1", non-ASCII letters) are written quoted: both readers take every name back whole.
TEST(ReferenceFileWriter, EveryNameReadsBackWhole)
{
    TempDir dir;
    ReferenceFile out;
    out.hasSampleId = out.hasSampleName = out.hasLab = true;
    // Each name is a different trap: "2A1" starts with a digit, "3E12" can pass for a number, "x
    // y" holds a space and one consists of non-ASCII bytes. "A1" and "Z9" are the plain ones
    // around them.
    const std::vector<std::string> names = {"A1", "2A1", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0", "x y", "3E12", "Z9"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        auto s = std::make_unique<ReferenceFileSet>(&out);
        s->sampleId = int(k + 1);
        s->sampleName = names[k];
        // L* runs 0, 10, 20 up to 50, so a name that swallowed the cell after it or a row out of
        // order shows in the number as well.
        s->labL = 10.0 * double(k);
        out.sets.push_back(std::move(s));
    }
    ASSERT_TRUE(out.saveCGATS(dir.file("names.txt")));
    ReferenceFile back;
    ASSERT_TRUE(back.load(dir.file("names.txt")));
    ASSERT_EQ(back.sets.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(back.sets[k]->sampleName, names[k]);
        EXPECT_DOUBLE_EQ(back.sets[k]->labL, 10.0 * double(k));
    }
    const std::string dump = evaltest::run(std::string(IT8DUMP_PATH) + " " + dir.file("names.txt"));
    // The tabs on both sides pin the whole cell: "row 2", a tab, 2A1 and a tab are found only if
    // the name was neither glued to the id nor cut.
    for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_NE(dump.find("row " + std::to_string(k + 1) + "\t" + names[k] + "\t"), std::string::npos) << names[k] << "\n" << dump;
}

// The file has three RGB channels and no channelLab at all, so no ChannelInfo line may be written.
TEST(ReferenceFileWriter, ChannelInfoOnlyWhenEveryChannelHasLab)
{
    TempDir dir;
    ReferenceFile rgb;
    rgb.hasRgb = true;
    auto s = std::make_unique<ReferenceFileSet>(&rgb);
    s->red = 1;
    s->green = 2;
    s->blue = 3;
    rgb.sets.push_back(std::move(s));
    ASSERT_TRUE(rgb.saveCGATS(dir.file("rgb.txt")));
    const std::string dump = evaltest::run(std::string(IT8DUMP_PATH) + " " + dir.file("rgb.txt"));
    EXPECT_EQ(dump.find("ChannelInfo"), std::string::npos);
    // Neither an id nor Lab is flagged, which leaves the three RGB columns as the only fields.
    EXPECT_NE(dump.find("fields 3"), std::string::npos);
    // Saving does not create the folders of the path; it reports the failure through its return
    // value.
    EXPECT_FALSE(rgb.saveCGATS(dir.file("no/such/folder/rgb.txt")));
}

// Reads one chart twice, by the general way and with a layout name given. Spot colours are matched
// to extra channels by their position in the object, while the channel information is matched by
// name.
TEST(ReferenceFileCxf, ObjectsSpotColoursAndChannelInfo)
{
    TempDir dir;
    const std::string cxf = R"(<?xml version="1.0" encoding="UTF-8"?>
<cc:CxF xmlns:cc="http://colorexchangeformat.com/CxF3-core">
 <cc:FileInformation><cc:Creator>Maker</cc:Creator><cc:CreationDate>2026-01-05</cc:CreationDate><cc:Description>Chart</cc:Description></cc:FileInformation>
 <cc:Resources><cc:ObjectCollection>
  <cc:Object ObjectType="Standard" Id="s"/>
  <cc:Object ObjectType="Target" Id="P1">
   <cc:ColorValues><cc:ColorCIELab><cc:L>50</cc:L><cc:a>1</cc:a><cc:B>2</cc:B></cc:ColorCIELab>
    <cc:ReflectanceSpectrum>0.5 0.25</cc:ReflectanceSpectrum></cc:ColorValues>
   <cc:DeviceColorValues><cc:ColorCMYKPlusN><cc:Cyan>10</cc:Cyan><cc:Magenta>20</cc:Magenta><cc:Yellow>30</cc:Yellow><cc:Black>40</cc:Black>
    <cc:SpotColor><cc:Name>Orange</cc:Name><cc:Percentage>50</cc:Percentage></cc:SpotColor>
    <cc:SpotColor><cc:Percentage>60</cc:Percentage></cc:SpotColor>
    <cc:SpotColor><cc:Name>Violet</cc:Name><cc:Percentage>70</cc:Percentage></cc:SpotColor>
   </cc:ColorCMYKPlusN></cc:DeviceColorValues>
  </cc:Object>
  <cc:Object ObjectType="Target" Id="P2">
   <cc:DeviceColorValues><cc:ColorCMYKPlusN><cc:Cyan>1</cc:Cyan><cc:Magenta>2</cc:Magenta><cc:Yellow>3</cc:Yellow><cc:Black>4</cc:Black>
    <cc:SpotColor><cc:Name>Other</cc:Name><cc:Percentage>5</cc:Percentage></cc:SpotColor>
    <cc:SpotColor><cc:Percentage>6</cc:Percentage></cc:SpotColor>
   </cc:ColorCMYKPlusN></cc:DeviceColorValues>
  </cc:Object>
 </cc:ObjectCollection></cc:Resources>
 <cc:CustomResources><bb:ChannelInfo xmlns:bb="b"><bb:Channel name="Cyan" L="55" a="-37" b="-50"/><bb:Channel name="Orange" L="62" a="45" b="60"/></bb:ChannelInfo></cc:CustomResources>
</cc:CxF>
)";
    // Two spaces are put before the XML declaration, where strict XML allows nothing, and the
    // reader has to accept the text all the same.
    auto ref = evaltest::loadReference(dir, "chart.cxf", "  " + cxf.substr(0));
    // The collection holds three objects, but the one of type Standard is no patch. The ids 1 and
    // 2 below count the Target objects only.
    ASSERT_EQ(ref->sets.size(), 2u);
    EXPECT_EQ(ref->rowLength, 1);
    EXPECT_EQ(ref->originator, "Maker");
    EXPECT_EQ(ref->sets[0]->sampleId, 1);
    EXPECT_EQ(ref->sets[1]->sampleId, 2);
    EXPECT_EQ(ref->sets[0]->sampleName, "P1");
    EXPECT_DOUBLE_EQ(ref->sets[0]->labB, 2);
    EXPECT_DOUBLE_EQ(ref->sets[0]->spectrum()[1], 0.25);
    // The first patch has three spot colours and the second two, so the count is the larger one.
    EXPECT_EQ(ref->extraChannelCount, 3);
    EXPECT_EQ(ref->extraChannelNames[0], "Orange");
    // The second spot colour has no name in either patch and is called after its position, counted
    // from 1. The first keeps Orange, though the second patch calls it Other.
    EXPECT_EQ(ref->extraChannelNames[1], "Spot 2");
    EXPECT_EQ(ref->extraChannelNames[2], "Violet");
    EXPECT_DOUBLE_EQ(ref->sets[1]->extraChannels[1], 6);
    // The second patch has no third spot colour, and its channel reads 0.
    EXPECT_DOUBLE_EQ(ref->sets[1]->extraChannels[2], 0);
    ASSERT_GE(ref->channelLab.size(), 5u);
    EXPECT_DOUBLE_EQ(ref->channelLab[0][0], 55);
    // The channel list holds just Cyan and Orange, yet Orange lands at index 4 and not 1: its
    // place follows from the channel's name, four process colours and then the first extra
    // channel.
    EXPECT_DOUBLE_EQ(ref->channelLab[4][1], 45);

    ReferenceFile quenvari;
    const std::string layout = "QUENVARI - Horizontal (default)";
    ASSERT_TRUE(quenvari.loadCxf(dir.file("chart.cxf"), &layout));
    // A layout name handed to loadCxf makes the rows of this derived type, which keeps its
    // spectrum in another place than the base class.
    EXPECT_NE(dynamic_cast<QuenvariReferenceFileSet*>(quenvari.sets[0].get()), nullptr);
    EXPECT_DOUBLE_EQ(quenvari.sets[0]->spectrum()[0], 0.5);
    // spectralValues stays at 0 while spectrum() gives the 0.5 of the file. Code that needs the
    // spectrum of a row has to go through spectrum().
    EXPECT_DOUBLE_EQ(quenvari.sets[0]->spectralValues[0], 0);

    ReferenceFile broken;
    // The first text is not well-formed, as its inner element is not closed. The one after it is
    // well-formed but has a different root element. Both are refused.
    EXPECT_FALSE(broken.load(dir.write("broken.cxf", "<cc:CxF><unclosed></cc:CxF>")));
    ReferenceFile noRoot;
    EXPECT_FALSE(noRoot.load(dir.write("noroot.cxf", "<other/>")));
}

// A value that is no finite number, in any colour element, refuses the file with that reason:
// read as 0 or as infinity it would be judged.
TEST(ReferenceFileCxf, AValueThatIsNoFiniteNumberRefusesTheFile)
{
    TempDir dir;
    // Builds a file with one patch in which only L* and the spectrum vary; a* and b* stay at 1 and
    // 2.
    const auto cxf = [](const std::string& lab, const std::string& spectrum) {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<cc:CxF xmlns:cc="http://colorexchangeformat.com/CxF3-core"><cc:Resources><cc:ObjectCollection>
  <cc:Object ObjectType="Target" Id="P1"><cc:ColorValues><cc:ColorCIELab><cc:L>)" +
               lab + R"(</cc:L><cc:a>1</cc:a><cc:B>2</cc:B></cc:ColorCIELab>
    <cc:ReflectanceSpectrum>)" + spectrum + R"(</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object>
</cc:ObjectCollection></cc:Resources></cc:CxF>
)";
    };
    // 1e-400 is too small for a double and becomes 0, yet it is finite and loads. 1e400 is beyond
    // the largest double. 1e39 still fits a double but exceeds the largest float, about 3.4e38,
    // and is refused too. The last two cases put the bad value second and first in the spectrum,
    // so both places are checked.
    const struct {
        const char* lab;
        const char* spectrum;
        bool loads;
    } cases[] = {{"50", "0.5 0.25", true},   {"1e-400", "0.5 0.25", true}, {"nan", "0.5 0.25", false},
                 {"inf", "0.5 0.25", false}, {"1e400", "0.5 0.25", false}, {"-1e400", "0.5 0.25", false},
                 {"1e39", "0.5 0.25", false}, {"50", "0.5 nan", false},   {"50", "1e400 0.25", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lab) + " / " + c.spectrum);
        ReferenceFile ref;
        EXPECT_EQ(ref.load(dir.write("values.cxf", cxf(c.lab, c.spectrum))), c.loads);
        EXPECT_EQ(ref.loadFailure,
                  c.loads ? ReferenceFile::LoadFailure::None : ReferenceFile::LoadFailure::NotFiniteNumber);
        if (!c.loads) {
            // The patch's other values are good, but one bad number discards the whole file, and
            // no half-read row is left behind.
            EXPECT_TRUE(ref.sets.empty());
        }
    }
}
