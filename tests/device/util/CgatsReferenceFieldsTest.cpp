// The one rule by which every reader of a reference chart tells its fields apart: names in any case
// and in their spellings, labels and places as text, the device fields and colorants in order, and a
// field of no known name taken as a label only when it holds nothing but words, unless the header
// describes it as a colorant.
#include "util/CgatsReferenceFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kandrel;

// Classification looks at the name alone here; no table or header takes part.
TEST(CgatsReferenceFields, NamesCountInAnyCaseAndInTheirSpellings)
{
    using K = CgatsFieldKind;
    // The near misses matter as much as the matches: SAMPLE_IDS is Other, so a known name must
    // match whole and not just at its start. In the nCLR names the number after the underscore
    // decides: 6clr_4 is still a process channel, while 6CLR_5 is Other.
    const struct {
        const char* name;
        CgatsFieldKind kind;
    } cases[] = {
        {"SAMPLE_ID", K::SampleId}, {"SampleID", K::SampleId}, {"Sample_Id", K::SampleId}, {"sample_id", K::SampleId},
        {"SAMPLE_NAME", K::SampleName}, {"Sample_Name", K::SampleName}, {"sample_name", K::SampleName},
        {"SampleName", K::SampleName}, {"SAMPLE_LOC", K::SampleLocation}, {"PATCH_LABEL", K::Label},
        {"PatchLabel", K::Label}, {"LABEL", K::Label}, {"SECTION", K::Place}, {"Row", K::Place}, {"COL", K::Place},
        {"PAGE", K::Place}, {"LOC_X", K::Place}, {"cmyk_c", K::Cyan}, {"CMYK_K", K::Black}, {"RGB_G", K::Green},
        {"GRAY", K::Gray}, {"LAB_L", K::LabL}, {"xyz_z", K::XyzZ}, {"SPECTRAL_380", K::Spectral},
        {"spectral_nm_400", K::Spectral}, {"LCH_C", K::Measured}, {"D_VIS", K::Measured}, {"4CLR_1", K::ProcessChannel},
        {"6clr_4", K::ProcessChannel}, {"6CLR_5", K::Other}, {"ORANGE", K::Other}, {"SAMPLE_IDS", K::Other},
        {"", K::Other},
    };
    for (const auto& c : cases) {
        // The compared values are only kinds, so the trace is what tells which name failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CgatsFieldKindOf(c.name), c.kind);
    }
}

namespace {

// Reads the text and classifies it. The table is gone when this returns, so the result must not
// refer to anything inside it.
CgatsReferenceFields Classify(const std::string& text)
{
    CgatsTable table;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(table.Read(text, 4095)) << table.Fault();
    return ClassifyCgatsTable(table);
}

// Builds a whole chart around the given header lines, field names and rows. Header lines must
// bring their own line ends, while rows get theirs here.
std::string Reference(const std::string& header, const std::string& fields, const std::vector<std::string>& rows)
{
    // The field count stays 1 for each chart, so the columns the tests expect follow from the
    // names in the format section; the number of sets is the real one.
    std::string text = "CGATS.17\n" + header + "NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\n" + fields
        + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(rows.size()) + "\nBEGIN_DATA\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text + "END_DATA\n";
}

using Columns = std::vector<std::size_t>;

} // namespace

// Each case pairs a small chart with the column numbers, counted from zero, that classification
// must yield.
TEST(CgatsReferenceFields, LabelsAndPlacesAreTextAndColorantsFollowCmyk)
{
    // With these lines ORANGE and GREEN are colorants even though they hold only the words x and
    // y: they become columns 5 and 6, and Comment, column 7, stays a label.
    const std::string plus = "PLUS_1_COLOR \"Orange|62|45|60\"\nPLUS_2_COLOR \"Green|55|-70|20\"\n";
    // The extras are those device columns that follow the first four, so they appear in both
    // lists, and name is -1 when there is no SAMPLE_NAME. A single number in any row makes an
    // unknown field a colorant: ORANGE with x and then 5 is extra column 4. ROW and COL count as
    // text although they hold 1, while PAGE and LOC_X do so only when they hold a word. In the
    // 7CLR chart X, column 2, lands in no list, columns 3 to 8 are the device fields, and 7 and 8
    // the extras.
    const struct {
        const char* what;
        std::string reference;
        Columns device, extras, texts;
        std::ptrdiff_t name;
    } cases[] = {
        {"CMYK with its name", Reference("", "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K", {"1 A1 1 2 3 4"}),
         {2, 3, 4, 5}, {}, {}, 1},
        {"the Cromanet layout's places, SECTION of letters",
         Reference("", "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL", {"1 A1 1 2 3 4 A 1 1"}),
         {2, 3, 4, 5}, {}, {6, 7, 8}, 1},
        {"a field of words alone is a label", Reference("", "SampleID SampleName CMYK_C CMYK_M CMYK_Y CMYK_K Comment",
                                                        {"1 A1 1 2 3 4 fine", "2 A2 1 2 3 4 \"not quite\""}),
         {2, 3, 4, 5}, {}, {6}, 1},
        {"a field of numbers and words is a colorant", Reference("", "CMYK_C CMYK_M CMYK_Y CMYK_K ORANGE",
                                                                 {"1 2 3 4 x", "1 2 3 4 5"}),
         {0, 1, 2, 3, 4}, {4}, {}, -1},
        {"a quoted number is a number", Reference("", "CMYK_C CMYK_M CMYK_Y CMYK_K ORANGE", {"1 2 3 4 \"5\""}),
         {0, 1, 2, 3, 4}, {4}, {}, -1},
        {"colorants described by PLUS keywords, then a label",
         Reference(plus, "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K ORANGE GREEN Comment", {"1 1 2 3 4 x y z"}),
         {1, 2, 3, 4, 5, 6}, {5, 6}, {7}, -1},
        {"channels from the first field holding 1, the ones before it passed over",
         Reference(plus, "SAMPLE_ID PATCH_LABEL X 7CLR_1 7CLR_2 7CLR_3 7CLR_4 7CLR_5 7CLR_6",
                   {"1 L a 1 2 3 4 5 6"}),
         {3, 4, 5, 6, 7, 8}, {7, 8}, {1}, -1},
        {"process channels without channel information",
         Reference("", "SAMPLE_ID 4CLR_1 4CLR_2 4CLR_3 4CLR_4 4CLR_5", {"1 1 2 3 4 5"}), {1, 2, 3, 4, 5}, {5}, {}, -1},
        {"RGB, GRAY and places of numbers", Reference("", "PAGE LOC_X LOC_Y RGB_R RGB_G RGB_B GRAY", {"1 2 3 4 5 6 7"}),
         {3, 4, 5, 6}, {}, {}, -1},
        {"places of words are text", Reference("", "PAGE LOC_X CMYK_C CMYK_M CMYK_Y CMYK_K", {"front 2 1 2 3 4"}),
         {2, 3, 4, 5}, {}, {0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CgatsReferenceFields fields = Classify(c.reference);
        // Comparing vectors also checks the order of the columns, not just which ones were found.
        EXPECT_EQ(fields.DeviceColumns(), c.device);
        EXPECT_EQ(fields.extras, c.extras);
        EXPECT_EQ(fields.texts, c.texts);
        EXPECT_EQ(fields.sampleName, c.name);
    }
    // Places holding numbers are missing from the texts, but their columns must still be found
    // through members of their own.
    const CgatsReferenceFields places = Classify(Reference("", "PAGE LOC_X LOC_Y RGB_R RGB_G RGB_B GRAY", {"1 2 3 4 5 6 7"}));
    EXPECT_EQ(places.page, 0);
    EXPECT_EQ(places.locX, 1);
    EXPECT_EQ(places.locY, 2);
}

// Works on header lines alone, without a table, so the colorants are known before any field is
// classified.
TEST(CgatsReferenceFields, TheHeaderDeclaresAndDescribesColorants)
{
    // The described count covers only colorants beyond the four process colours: seven channels
    // give 7 - 4 = 3, and Green counts although it is given in RGB rather than Lab. With Orange in
    // front the process colours are not in first place, so the five channels declare nothing and
    // the count is 0.
    const struct {
        const char* what;
        std::vector<std::string> header;
        bool declared;
        std::size_t described;
    } cases[] = {
        {"nothing", {"CGATS.17", "ORIGINATOR \"x\""}, false, 0},
        {"PLUS keywords", {"PLUS_1_COLOR \"a|1|2|3\"", "PLUS_2_COLOR \"b|1|2|3\"", "PLUS_CHANNELS 2"}, true, 2},
        {"channel information of seven channels",
         {"ChannelInfo0 \"Cyan,Lab,1 2 3\"", "ChannelInfo1 \"Magenta,Lab,1 2 3\"", "ChannelInfo2 \"Yellow,Lab,1 2 3\"",
          "ChannelInfo3 \"Black,Lab,1 2 3\"", "ChannelInfo4 \"Orange,Lab,1 2 3\"", "ChannelInfo5 \"Green,RGB,0 255 0\"",
          "ChannelInfo6 \"Violet,Lab,1 2 3\""},
         true, 3},
        {"channel information that does not begin with the process colours",
         {"ChannelInfo0 \"Orange,Lab,1 2 3\"", "ChannelInfo1 \"Cyan,Lab,1 2 3\"", "ChannelInfo2 \"Magenta,Lab,1 2 3\"",
          "ChannelInfo3 \"Yellow,Lab,1 2 3\"", "ChannelInfo4 \"Black,Lab,1 2 3\""},
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CgatsColorants colorants = DeclaredCgatsColorants(c.header);
        EXPECT_EQ(colorants.declared, c.declared);
        EXPECT_EQ(colorants.described, c.described);
    }
}
