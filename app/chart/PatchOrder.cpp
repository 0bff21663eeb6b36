/*
 * Maps the running number of a patch to its page, row and column, and uses that to put a loaded
 * measurement into a chart record. Layout names select a rule in two ways: loadedMeasurementRule
 * refuses unknown names, displayRule falls back to rows left to right. applyLayoutToMeasurement
 * looks up the rule, makes sure the record has its patch table, then writes set after set.
 */
#include "chart/PatchOrder.h"

#include "evaluation/core/ReferenceFile.h"

#include <kandrel/records.h>
#include <kandrel/target.h>

#include <map>
#include <string>

// Columns and rows must be at least 1, since both are used as divisors.
PatchCell patchCell(PatchOrderRule rule, int index, int columns, int rows, int pages)
{
    PatchCell cell;
    switch (rule) {
    case PatchOrderRule::RowsLeftToRight:
    case PatchOrderRule::RowsRightToLeft:
    case PatchOrderRule::ByPosition: {
        const int r = index / columns;
        cell.column = index % columns;
        if (rule == PatchOrderRule::RowsRightToLeft)
            cell.column = columns - 1 - cell.column;
        // With 10 columns, 5 rows and 2 pages, index 57 gives r = 5, so page 1, row 0, column 7.
        // With one page the row stays at 5, beyond the page, and page 1 tells the caller to stop.
        cell.page = pages >= 2 ? r / rows : index / (columns * rows);
        cell.row = pages >= 2 ? r % rows : r;
        break;
    }
    case PatchOrderRule::ColumnsLeftToRight:
    case PatchOrderRule::ColumnsRightToLeft: {
        // Here q counts whole columns: with 5 rows, 10 columns and 2 pages, index 57 gives q = 11
        // and row 2, so page 1, column 1, or column 8 when mirrored.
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

std::optional<PatchOrderRule> loadedMeasurementRule(const QByteArray& layoutName)
{
    using R = PatchOrderRule;
    // An entry here must agree with displayRule, or loaded values would land in other cells than
    // the display shows. Upper and lower case matter: "MonacoPROFILER" is a different key from the
    // MonacoProfiler names.
    static const std::map<std::string, R> rules = {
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
        // Rows, like the chart display: a loaded measurement must land where the display shows it.
        {"MonacoPROFILER", R::RowsLeftToRight},
        {"Mimaki RasterLink", R::RowsLeftToRight},
        {"Mimaki Profiling", R::RowsLeftToRight},
        {"Bodoni Systems pressSIGN", R::RowsLeftToRight},
    };
    const auto found = rules.find(layoutName.toStdString());
    if (found == rules.end())
        return std::nullopt;
    return found->second;
}

PatchOrderRule displayRule(const QString& layoutName)
{
    const auto is = [&](const char* name) { return layoutName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Agfa ColorTune"))
        return PatchOrderRule::ByPosition;
    if (is("QUENVARI - Vertical (left - right), ProfileMaker Reference File") ||
        is("MonacoProfiler (default, Vertical left - right)"))
        return PatchOrderRule::ColumnsLeftToRight;
    if (is("QUENVARI - Vertical (right - left)"))
        return PatchOrderRule::ColumnsRightToLeft;
    if (is("MonacoProfiler (Horizontal right - left)") || is("QUENVARI - Horizontal (right left)") || is("Curve2"))
        return PatchOrderRule::RowsRightToLeft;
    return PatchOrderRule::RowsLeftToRight;
}

// Also returns true when the data holds fewer or more sets than the chart has cells; surplus sets
// are dropped.
bool applyLayoutToMeasurement(ZudiruvTarget& target, const ReferenceFile& data, const QByteArray& layoutName,
    const std::function<void(int page, int row, int column)>& paint)
{
    const std::optional<PatchOrderRule> rule = loadedMeasurementRule(layoutName);
    if (!rule)
        return false;
    // The patches are reached through Row_Table, so a record without one is initialised first, and
    // a result of 0 is taken as failure.
    if (!target.Row_Table && Zudiruv_InitTarget(&target) == 0)
        return false;
    const int columns = target.Patches_X, rows = target.Patches_Y, pages = target.Number_of_Pages;
    if (columns < 1 || rows < 1)
        return false;
    for (int i = 0; i < static_cast<int>(data.sets.size()); ++i) {
        const ReferenceFileSet& set = *data.sets[static_cast<std::size_t>(i)];
        PatchCell cell;
        if (*rule == PatchOrderRule::ByPosition) {
            // The position comes from the set itself: locY is the row and locX the column.
            if (set.page != -1 && set.locX != -1 && set.locY != -1)
                cell = {set.page, set.locY, set.locX};
        } else {
            cell = patchCell(*rule, i, columns, rows, pages);
        }
        // For the counted rules the page never falls as i grows, so no later set could fit either.
        // This test comes before the range test because an index past a single page can also give
        // a row or column outside it.
        if (cell.page >= pages)
            break;
        if (cell.column < 0 || cell.row < 0 || cell.page < 0 || cell.column >= columns || cell.row >= rows)
            continue;
        // Row_Table stacks the pages: with 5 rows per page, page 1 row 2 is entry 7.
        ZudiruvData& patch = target.Row_Table[cell.page * rows + cell.row][cell.column];
        patch.Lab_L = set.labL;
        patch.Lab_a = set.labA;
        patch.Lab_b = set.labB;
        patch.Measured = 1;
        const double* spectrum = set.spectrum();
        for (int k = 0; k < ReferenceFileSet::SpectrumSize; ++k)
            patch.Spectrum[k] = spectrum[k];
        // Calling an empty std::function would throw, hence the test.
        if (paint)
            paint(cell.page + 1, cell.row, cell.column);
    }
    return true;
}
