// The one rule by which every file of a measurement pairs the rows of its reference chart with the
// chart's patches: in their order, or, on a chart laid out for DuPont Cromanet CS, by the ROW and COL
// each row names, unless those do not name one patch each.
#include "util/ReferencePairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kandrel;

namespace {

constexpr const char* Cromanet = "DuPont Cromanet CS";

std::string Reference(const std::string& fields, const std::vector<std::string>& rows)
{
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
        + std::to_string(rows.size()) + "\nBEGIN_DATA\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text + "END_DATA\n";
}

// The reference row of every patch of the chart, as the pairing gives it.
std::vector<std::ptrdiff_t> RowsOfPatches(const ReferencePairing& pairing, const ChartGrid& chart)
{
    std::vector<std::ptrdiff_t> rows;
    for (long long patch = 0; patch < chart.Patches(); ++patch)
        rows.push_back(pairing.RowOfPatch(patch));
    return rows;
}

using Rows = std::vector<std::ptrdiff_t>;

} // namespace

TEST(ReferencePairing, ACromanetChartTakesEachRowToThePatchItsRowAndColumnName)
{
    const ChartGrid chart{3, 2, 1, 6};
    const Rows inOrder{0, 1, 2, 3, 4, 5};
    const struct {
        const char* what;
        const char* layout;
        const char* fields;
        std::vector<std::string> rows;
        bool byPlace;
        Rows rowOfPatch; // patch 0 top left, 2 top right, 3 bottom left
        const char* unplaced = "";
    } cases[] = {
        {"row by row, as the places say", Cromanet, "SAMPLE_ID ROW COL", {"1 1 1", "2 1 2", "3 1 3", "4 2 1", "5 2 2", "6 2 3"},
         true, inOrder},
        {"column by column from the right", Cromanet, "SAMPLE_ID ROW COL",
         {"1 1 3", "2 2 3", "3 1 2", "4 2 2", "5 1 1", "6 2 1"}, true, {4, 2, 0, 5, 3, 1}},
        {"shuffled, the places quoted and written as decimals", "DuPont Cromanet CS and Mimaki RasterLink",
         "SAMPLE_ID COL Row", {"1 \"2\" 2", "2 1 1.0", "3 3 2", "4 1 2", "5 2 1", "6 3 +1"}, true, {1, 4, 5, 3, 0, 2}},
        {"tab-separated with a place of words beside them", Cromanet, "SAMPLE_ID\tSECTION\tROW\tCOL",
         {"1\tA\t2\t3", "2\tA\t2\t2", "3\tB\t2\t1", "4\tB\t1\t3", "5\tC\t1\t2", "6\tC\t1\t1"}, true, {5, 4, 3, 2, 1, 0}},
        {"another layout keeps the order", "QUENVARI - Horizontal (default)", "SAMPLE_ID ROW COL",
         {"1 1 3", "2 2 3", "3 1 2", "4 2 2", "5 1 1", "6 2 1"}, false, inOrder},
        {"no COL", Cromanet, "SAMPLE_ID ROW", {"1 2", "2 2", "3 2", "4 1", "5 1", "6 1"}, false, inOrder},
        {"a ROW of letters", Cromanet, "SAMPLE_ID ROW COL", {"1 B 3", "2 B 2", "3 B 1", "4 A 3", "5 A 2", "6 A 1"}, false,
         inOrder, "row 1: ROW \"B\" is no whole number from 1"},
        {"a ROW of 0", Cromanet, "SAMPLE_ID ROW COL", {"1 0 3", "2 2 2", "3 2 1", "4 1 3", "5 1 2", "6 1 1"}, false,
         inOrder, "row 1: ROW \"0\" is no whole number from 1"},
        {"a COL of a half", Cromanet, "SAMPLE_ID ROW COL", {"1 2 2.5", "2 2 2", "3 2 1", "4 1 3", "5 1 2", "6 1 1"},
         false, inOrder, "row 1: COL \"2.5\" is no whole number from 1"},
        {"a COL past the columns", Cromanet, "SAMPLE_ID ROW COL", {"1 1 4", "2 2 2", "3 2 1", "4 1 3", "5 1 2", "6 1 1"},
         false, inOrder, "row 1: ROW 1, COL 4 lies beyond the chart's 3 columns"},
        {"a ROW past the rows", Cromanet, "SAMPLE_ID ROW COL", {"1 3 1", "2 2 2", "3 2 1", "4 1 3", "5 1 2", "6 1 1"},
         false, inOrder, "row 1: ROW 3, COL 1 lies past the chart's last patch"},
        {"a place past what a number holds whole", Cromanet, "SAMPLE_ID ROW COL",
         {"1 1e300 1", "2 2 2", "3 2 1", "4 1 3", "5 1 2", "6 1 1"}, false, inOrder,
         "row 1: ROW \"1e300\" is no whole number from 1"},
        {"a place far past the chart", Cromanet, "SAMPLE_ID ROW COL",
         {"1 1 1", "2 4000000000000000 3", "3 2 1", "4 1 3", "5 1 2", "6 1 1"}, false, inOrder,
         "row 2: ROW 4000000000000000, COL 3 lies past the chart's last patch"},
        {"two rows naming one patch", Cromanet, "SAMPLE_ID ROW COL", {"1 1 1", "2 1 1", "3 1 3", "4 2 1", "5 2 2", "6 2 3"},
         false, inOrder, "row 2: ROW 1, COL 1 name the patch of row 1"},
        {"a row without its places", Cromanet, "SAMPLE_ID\tROW\tCOL", {"1\t1\t3", "2\t2\t3", "3\t1\t2", "4\t2", "5\t1\t1",
         "6\t2\t1"}, false, inOrder, "row 4: ROW and COL are missing"},
        {"fewer rows than patches, each naming its own", Cromanet, "SAMPLE_ID ROW COL", {"1 2 3", "2 1 1"}, true,
         {1, -1, -1, -1, -1, 0}},
        {"fewer rows than patches, in order", "Onyx", "SAMPLE_ID ROW COL", {"1 2 3", "2 1 1"}, false, {0, 1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CgatsTable table;
        ASSERT_TRUE(table.Read(Reference(c.fields, c.rows), 4095)) << table.Fault();
        const ReferencePairing pairing = PairCgatsReference(table, c.layout, chart);
        EXPECT_EQ(pairing.ByPlace(), c.byPlace);
        EXPECT_EQ(pairing.Unplaced(), c.unplaced);
        EXPECT_EQ(RowsOfPatches(pairing, chart), c.rowOfPatch);
        // Each row's patch is the one that takes it back.
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            const long long patch = pairing.PatchOfRow(row);
            ASSERT_GE(patch, 0) << "row " << row;
            EXPECT_EQ(pairing.RowOfPatch(patch), static_cast<std::ptrdiff_t>(row));
        }
    }
}

TEST(ReferencePairing, RowsRunOnThroughThePagesAndEndWithTheChartsLastPatch)
{
    // Two pages of 2 x 2, the second holding one patch: ROW 3 is the second page's first row.
    const ChartGrid chart{2, 2, 2, 5};
    CgatsTable table;
    ASSERT_TRUE(table.Read(Reference("SAMPLE_ID ROW COL", {"1 3 1", "2 2 2", "3 2 1", "4 1 2", "5 1 1"}), 4095));
    const ReferencePairing pairing = PairCgatsReference(table, Cromanet, chart);
    EXPECT_TRUE(pairing.ByPlace());
    EXPECT_EQ(RowsOfPatches(pairing, chart), (Rows{4, 3, 2, 1, 0}));

    // ROW 3, COL 2 lies on the second page where the chart holds no patch.
    CgatsTable past;
    ASSERT_TRUE(past.Read(Reference("SAMPLE_ID ROW COL", {"1 3 2", "2 2 2", "3 2 1", "4 1 2", "5 1 1"}), 4095));
    EXPECT_FALSE(PairCgatsReference(past, Cromanet, chart).ByPlace());

    // A reference of more rows than the chart's patches pairs its first rows in order; the others
    // belong to no patch.
    const ReferencePairing longer(7, chart);
    EXPECT_EQ(longer.PatchOfRow(4), 4);
    EXPECT_EQ(longer.PatchOfRow(5), -1);
    EXPECT_EQ(longer.RowOfPatch(5), -1);
    EXPECT_EQ(ReferencePairing(3, ChartGrid{0, 2, 1, 4}).RowOfPatch(0), -1) << "a chart without columns has no patch";
}
