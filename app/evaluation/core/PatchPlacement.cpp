/*
 * Maps a layout name to an order rule and a patch index to its page, row and column, and walks a
 * target's patches by joining the two. The search for an unmeasured page uses that walk and so
 * stops at the chart's patch count. The test for marked readings goes over the rows directly and
 * covers the whole grid.
 */
#include "evaluationcore/PatchPlacement.h"

#include <kandrel/records.h>

#include <array>
#include <cstring>
#include <utility>

// `columns` and `rows` must be at least 1, since both are divisors; forEachChartPatch makes sure
// of that before it calls.
PatchCell patchCell(PatchOrderRule rule, int index, int columns, int rows, int pages)
{
    PatchCell cell;
    switch (rule) {
    case PatchOrderRule::RowsLeftToRight:
    case PatchOrderRule::RowsRightToLeft:
    case PatchOrderRule::ByPosition: {
        // Counts rows through all pages. With 10 columns, 4 rows and 2 pages, index 57 has r = 5
        // and column 7, so it lies on page 1, row 1; from right to left the column becomes 2.
        const int r = index / columns;
        cell.column = index % columns;
        if (rule == PatchOrderRule::RowsRightToLeft)
            cell.column = columns - 1 - cell.column;
        cell.page = pages >= 2 ? r / rows : index / (columns * rows);
        // On a single page the row is not wrapped: index 45 on 10 x 4 gives page 1, row 4, a cell
        // outside the chart that the caller has to refuse.
        cell.row = pages >= 2 ? r % rows : r;
        break;
    }
    case PatchOrderRule::ColumnsLeftToRight:
    case PatchOrderRule::ColumnsRightToLeft: {
        // Counts columns through all pages. With the same 10 x 4 chart of 2 pages, index 57 has q
        // = 14 and row 1, so it lies on page 1, column 4; mirrored within its page that is column
        // 5.
        const int q = index / rows;
        cell.row = index % rows;
        cell.page = pages >= 2 ? q / columns : index / (rows * columns);
        cell.column = pages >= 2 ? q % columns : q;
        if (rule == PatchOrderRule::ColumnsRightToLeft)
            cell.column = columns - 1 - cell.column;
        break;
    }
    }
    return cell;
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // Changes ASCII letters only, so the result does not depend on the locale and other bytes must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<PatchOrderRule> measurementPlacementRule(std::string_view layoutName, bool ignoreCase)
{
    using R = PatchOrderRule;
    // The size must equal the number of entries. Too many do not compile, while too few leave
    // entries with an empty name, which an empty layout name would match.
    static constexpr std::array<std::pair<std::string_view, R>, 22> rules = {{
        {"Agfa ColorTune", R::ByPosition},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", R::ColumnsLeftToRight},
        {"MonacoProfiler (default, Vertical left - right)", R::ColumnsLeftToRight},
        {"QUENVARI - Vertical (right - left)", R::ColumnsRightToLeft},
        {"MonacoProfiler (Horizontal right - left)", R::RowsRightToLeft},
        {"QUENVARI - Horizontal (right left)", R::RowsRightToLeft},
        {"Curve2", R::RowsRightToLeft},
        {"QUENVARI - Horizontal (default)", R::RowsLeftToRight},
        {"QUENVARI Density", R::RowsLeftToRight},
        {"Onyx", R::RowsLeftToRight},
        {"ColorGATE", R::RowsLeftToRight},
        {"Scanvec Amiable", R::RowsLeftToRight},
        {"ColorBurst", R::RowsLeftToRight},
        {"Roland VersaWorks", R::RowsLeftToRight},
        {"DURST_DENSTEST", R::RowsLeftToRight},
        {"GMG_Color", R::RowsLeftToRight},
        {"DuPont Cromanet CS", R::RowsLeftToRight},
        {"Ergosoft PosterPrint V9", R::RowsLeftToRight},
        // By rows, although the orientation table counts it down the columns: a loaded measurement
        // must land where the chart display shows it.
        {"MonacoPROFILER", R::RowsLeftToRight},
        {"Mimaki RasterLink", R::RowsLeftToRight},
        {"Mimaki Profiling", R::RowsLeftToRight},
        {"Bodoni Systems pressSIGN", R::RowsLeftToRight},
    }};
    // Whole names are compared, so "MonacoPROFILER" does not catch the longer names that begin
    // alike, even when case is ignored.
    for (const auto& [name, rule] : rules)
        if (ignoreCase ? sameIgnoringCase(name, layoutName) : name == layoutName)
            return rule;
    return std::nullopt;
}

void forEachChartPatch(const ZudiruvTarget& target, const ChartPatchVisitor& visit)
{
    const int columns = target.Patches_X, rows = target.Patches_Y, pages = target.Number_of_Pages;
    if (!target.Row_Table || columns < 1 || rows < 1 || pages < 1)
        return;
    // A layout that places by stored position lays its display out in rows, left to right.
    const std::string_view layout(target.File_Format, strnlen(target.File_Format, sizeof target.File_Format));
    // A name missing from the table is walked in rows from left to right as well, so a chart of
    // unknown layout still gets its patches visited.
    PatchOrderRule rule = measurementPlacementRule(layout, true).value_or(PatchOrderRule::RowsLeftToRight);
    if (rule == PatchOrderRule::ByPosition)
        rule = PatchOrderRule::RowsLeftToRight;
    const long long cells = static_cast<long long>(columns) * rows * pages;
    // The smaller of patch count and grid size ends the walk, so a count larger than the grid
    // cannot lead outside it.
    for (long long k = 0; k < target.Number_of_Patches && k < cells; ++k) {
        const PatchCell cell = patchCell(rule, static_cast<int>(k), columns, rows, pages);
        if (cell.page < 0 || cell.page >= pages || cell.row < 0 || cell.row >= rows || cell.column < 0
            || cell.column >= columns)
            continue;
        // Page 1 starts at entry `rows` of the table, right behind the last row of page 0.
        if (!visit(static_cast<int>(k), cell, target.Row_Table[cell.page * rows + cell.row][cell.column]))
            return;
    }
}

int firstPageWithUnmeasuredPatch(const ZudiruvTarget& target)
{
    int first = 0;
    forEachChartPatch(target, [&first](int, const PatchCell& cell, const ZudiruvData& patch) {
        // 0 means none found yet, which is why pages count from 1 here. The walk runs to the end
        // and keeps the smallest page, so the result does not rest on the order of the visits.
        if (patch.Measured == 0 && (first == 0 || cell.page + 1 < first))
            first = cell.page + 1;
        return true;
    });
    return first;
}

bool marksReadings(const ZudiruvTarget& target)
{
    if (!target.Row_Table || target.Patches_X < 1 || target.Patches_Y < 1 || target.Number_of_Pages < 1)
        return false;
    const long long rows = static_cast<long long>(target.Patches_Y) * target.Number_of_Pages;
    // One marked patch is enough, and missing rows are passed over.
    for (long long row = 0; row < rows; ++row)
        if (const ZudiruvData* line = target.Row_Table[row])
            for (int column = 0; column < target.Patches_X; ++column)
                if (line[column].Measured != 0)
                    return true;
    return false;
}
