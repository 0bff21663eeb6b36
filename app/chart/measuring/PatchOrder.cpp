/*
 * Chooses a placement rule by layout name and uses it to lay the sets of a loaded measurement into
 * the record's table. The exact lookup decides whether a measurement can be laid in at all, while
 * the display lookup falls back to a default rule. Laying in needs a rule, a table and a chart of
 * at least one column and row, checked in that order before the first write.
 */
#include "chart/measuring/PatchOrder.h"

#include "evaluation/core/ReferenceFile.h"

#include <kandrel/records.h>
#include <kandrel/target.h>

#include <algorithm>
#include <string_view>

std::optional<PatchOrderRule> loadedMeasurementRule(const QByteArray& layoutName)
{
    return measurementPlacementRule(std::string_view(layoutName.constData(), std::size_t(layoutName.size())));
}

PatchOrderRule displayRule(const QString& layoutName)
{
    // The bytes need a name of their own: the view passed on the next line points into them.
    const QByteArray name = layoutName.toUtf8();
    return measurementPlacementRule(std::string_view(name.constData(), std::size_t(name.size())), true)
        .value_or(PatchOrderRule::RowsLeftToRight);
}

bool applyLayoutToMeasurement(ZudiruvTarget& target, const ReferenceFile& data, const QByteArray& layoutName,
    const std::function<void(int page, int row, int column)>& paint)
{
    const std::optional<PatchOrderRule> rule = loadedMeasurementRule(layoutName);
    if (!rule)
        return false;
    // A record without a table gets one here; a result of 0 ends the call before any patch is
    // touched.
    if (!target.Row_Table && Zudiruv_InitTarget(&target) == 0)
        return false;
    const int columns = target.Patches_X, rows = target.Patches_Y, pages = target.Number_of_Pages;
    if (columns < 1 || rows < 1)
        return false;
    // A file that leaves out the patches without a reading (a chart saved before every patch was
    // read) lists the rest with gaps: where each of its rows names its place, the place decides.
    const bool byPlace = static_cast<long long>(data.sets.size()) < target.Number_of_Patches && !data.sets.empty()
        && std::all_of(data.sets.begin(), data.sets.end(),
            [](const auto& set) { return set->page != -1 && set->locX != -1 && set->locY != -1; });
    // For rules that count patches, the index of the set is its position in the chart, so skipped
    // sets still use up their number.
    for (int i = 0; i < static_cast<int>(data.sets.size()); ++i) {
        const ReferenceFileSet& set = *data.sets[static_cast<std::size_t>(i)];
        PatchCell cell;
        if (*rule == PatchOrderRule::ByPosition || byPlace) {
            if (set.page != -1 && set.locX != -1 && set.locY != -1)
                cell = {set.page, set.locY, set.locX};
        } else {
            cell = patchCell(*rule, i, columns, rows, pages);
        }
        // A page past the last ends the loop for all later sets, whereas a column or row outside
        // the chart skips just the one set.
        if (cell.page >= pages)
            break;
        if (cell.column < 0 || cell.row < 0 || cell.page < 0 || cell.column >= columns || cell.row >= rows)
            continue;
        // Pages count from 0 here: with 10 rows a page, page 1 and row 3 give table row 13.
        ZudiruvData& patch = target.Row_Table[cell.page * rows + cell.row][cell.column];
        patch.Lab_L = set.labL;
        patch.Lab_a = set.labA;
        patch.Lab_b = set.labB;
        patch.Measured = 1;
        const double* spectrum = set.spectrum();
        for (int k = 0; k < ReferenceFileSet::SpectrumSize; ++k)
            patch.Spectrum[k] = spectrum[k];
        // The callback gets the page counted from 1, after the patch has been filled.
        if (paint)
            paint(cell.page + 1, cell.row, cell.column);
    }
    // True says that the layout was usable, even if no set found a cell.
    return true;
}
