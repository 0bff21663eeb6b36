#include "report/MeasurementPlacement.h"

#include "kandrel/target.h"
#include "reference/ReferenceFile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kandrelvlt {

const MeasurementPlacement::Routine* MeasurementPlacement::routineFor(std::string_view layoutName)
{
    using R = Routine;
    static constexpr std::array<std::pair<std::string_view, Routine>, 22> Routines = {{
        {"QUENVARI - Horizontal (default)", R::RowsLeftToRight},
        {"QUENVARI - Horizontal (right left)", R::RowsRightToLeft},
        {"QUENVARI Density", R::RowsLeftToRight},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", R::ColumnsLeftToRight},
        {"QUENVARI - Vertical (right - left)", R::ColumnsRightToLeft},
        {"Onyx", R::RowsLeftToRight},
        {"ColorGATE", R::RowsLeftToRight},
        {"Scanvec Amiable", R::RowsLeftToRight},
        {"ColorBurst", R::RowsLeftToRight},
        {"Roland VersaWorks", R::RowsLeftToRight},
        {"DURST_DENSTEST", R::RowsLeftToRight},
        {"GMG_Color", R::RowsLeftToRight},
        {"DuPont Cromanet CS", R::RowsLeftToRight},
        {"Ergosoft PosterPrint V9", R::RowsLeftToRight},
        // Placed row by row, although the orientation table counts it down the columns.
        {"MonacoPROFILER", R::RowsLeftToRight},
        {"MonacoProfiler (default, Vertical left - right)", R::ColumnsLeftToRight},
        {"MonacoProfiler (Horizontal right - left)", R::RowsRightToLeft},
        {"Agfa ColorTune", R::ByRowNumbers},
        {"Mimaki RasterLink", R::RowsLeftToRight},
        {"Mimaki Profiling", R::RowsLeftToRight},
        {"Bodoni Systems pressSIGN", R::RowsLeftToRight},
        {"Curve2", R::RowsRightToLeft},
    }};
    for (const auto& entry : Routines)
        if (entry.first == layoutName)
            return &entry.second;
    return nullptr;
}

MeasurementPlacement::MeasurementPlacement(ZudiruvTarget& target, const ReferenceFile& measured)
    : target_(target)
    , measured_(measured)
{
}

bool MeasurementPlacement::place(std::string_view layoutName)
{
    if (!target_.Row_Table)
        Zudiruv_InitTarget(&target_);
    if (!target_.Row_Table)
        return false;
    spectralCount_ = layoutName.rfind("QUENVARI", 0) == 0 ? 41 : 36;
    const Routine* routine = routineFor(layoutName);
    usedFallback_ = routine == nullptr;
    if (!routine)
        return placeOrdered(Routine::RowsLeftToRight);
    if (*routine == Routine::ByRowNumbers)
        return placeByRowNumbers();
    return placeOrdered(*routine);
}

void MeasurementPlacement::write(const ReferenceFileSet& row, int page, int y, int x)
{
    ZudiruvData& patch = target_.Row_Table[y + page * target_.Patches_Y][x];
    patch.Lab_L = row.lab[0];
    patch.Lab_a = row.lab[1];
    patch.Lab_b = row.lab[2];
    patch.Measured = 1;
    const std::vector<double>& spectrum = row.spectrum();
    const std::size_t count = std::min(spectrum.size(), static_cast<std::size_t>(spectralCount_));
    std::copy_n(spectrum.begin(), count, &patch.d[ZUDIRUV_INDEX_SPECTRUM]);
}

bool MeasurementPlacement::placeOrdered(Routine routine)
{
    const int columns = target_.Patches_X, rows = target_.Patches_Y, pages = target_.Number_of_Pages;
    if (columns < 1 || rows < 1)
        return true;
    const int perPage = columns * rows;
    const int count = std::min(target_.Number_of_Patches, measured_.rowCount());
    for (int i = 0; i < count; ++i) {
        const int page = i / perPage;
        if (page >= pages)
            break;
        const bool byRows = routine == Routine::RowsLeftToRight || routine == Routine::RowsRightToLeft;
        int y = byRows ? (i / columns) % rows : i % rows;
        int x = byRows ? i % columns : (i / rows) % columns;
        if (routine == Routine::RowsRightToLeft || routine == Routine::ColumnsRightToLeft)
            x = columns - 1 - x;
        write(measured_.rowAt(i), page, y, x);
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
