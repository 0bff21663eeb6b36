/*
 * Copies the L*a*b* values and spectra of the measured rows into the target's patch records. place
 * makes sure that the row table exists, sets the spectral length and picks the order rule from the
 * layout name, then hands over to placeOrdered or placeByRowNumbers. These two work out a page,
 * row and column for each measured row and store it through write. write does no range check of
 * its own, so the cell has to be valid before it is called.
 */
#include "report/MeasurementPlacement.h"

#include "kandrel/target.h"
#include "reference/ReferenceFile.h"

#include <algorithm>
#include <optional>

namespace kandrelvlt {

MeasurementPlacement::MeasurementPlacement(ZudiruvTarget& target, const ReferenceFile& measured)
    : target_(target)
    , measured_(measured)
{
}

bool MeasurementPlacement::place(std::string_view layoutName)
{
    // The table is created only when the target has none; the second test catches a creation that
    // gave no table.
    if (!target_.Row_Table)
        Zudiruv_InitTarget(&target_);
    if (!target_.Row_Table)
        return false;
    // Has to be set before any row is written, since write limits the spectrum to this count.
    spectralCount_ = layoutName.rfind("QUENVARI", 0) == 0 ? 41 : 36;
    const std::optional<PatchOrderRule> rule = measurementPlacementRule(layoutName);
    usedFallback_ = !rule;
    if (rule == PatchOrderRule::ByPosition)
        return placeByRowNumbers();
    return placeOrdered(rule.value_or(PatchOrderRule::RowsLeftToRight));
}

void MeasurementPlacement::write(const ReferenceFileSet& row, int page, int y, int x)
{
    // Pages lie below each other in one table: with 10 rows per page, row 2 of page 1 is table row
    // 12.
    ZudiruvData& patch = target_.Row_Table[y + page * target_.Patches_Y][x];
    patch.Lab_L = row.lab[0];
    patch.Lab_a = row.lab[1];
    patch.Lab_b = row.lab[2];
    patch.Measured = 1;
    const std::vector<double>& spectrum = row.spectrum();
    // A shorter spectrum fills only the values it has and leaves the later ones of the patch as
    // they were; a longer one is cut.
    const std::size_t count = std::min(spectrum.size(), static_cast<std::size_t>(spectralCount_));
    std::copy_n(spectrum.begin(), count, &patch.d[ZUDIRUV_INDEX_SPECTRUM]);
}

bool MeasurementPlacement::placeOrdered(PatchOrderRule rule)
{
    const int columns = target_.Patches_X, rows = target_.Patches_Y, pages = target_.Number_of_Pages;
    if (columns < 1 || rows < 1)
        return true;
    const int count = std::min(target_.Number_of_Patches, measured_.rowCount());
    // A file that leaves out the patches without a reading lists the rest with gaps: where each of
    // its rows names its place, the place decides.
    bool byPlace = count > 0 && count < target_.Number_of_Patches;
    // One row without a complete place is enough to return to the layout's order for all of them.
    // With 98 rows for 100 patches, all 98 must name page, column and row.
    for (int i = 0; byPlace && i < count; ++i) {
        const ReferenceFileSet& row = measured_.rowAt(i);
        byPlace = row.page != -1 && row.column != -1 && row.row != -1;
    }
    if (byPlace)
        return placeByRowNumbers();
    for (int i = 0; i < count; ++i) {
        const PatchCell cell = patchCell(rule, i, columns, rows, pages);
        if (cell.page >= pages)
            break;
        write(measured_.rowAt(i), cell.page, cell.row, cell.column);
    }
    return true;
}

bool MeasurementPlacement::placeByRowNumbers()
{
    const int columns = target_.Patches_X, rows = target_.Patches_Y, pages = target_.Number_of_Pages;
    const int count = std::min(target_.Number_of_Patches, measured_.rowCount());
    for (int i = 0; i < count; ++i) {
        const ReferenceFileSet& row = measured_.rowAt(i);
        int page = row.page, x = row.column, y = row.row;
        if (page == -1 || x == -1 || y == -1)
            page = x = y = 0;
        // A page past the last one ends the whole placement, while a bad row or column number
        // below skips just that one row.
        if (page >= pages)
            break;
        // Numbers below -1 address no patch.
        if (page < 0 || x < 0 || y < 0 || x >= columns || y >= rows)
            continue;
        write(row, page, y, x);
    }
    return true;
}

} // namespace kandrelvlt
