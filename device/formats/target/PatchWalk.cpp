/*
 * Gives the exports bounds-checked access to a target's patches and tells them which patches were
 * read and what densities or spectrum they hold. Rows of all pages lie one after another in a
 * single row table, which is used only when the allocation counts agree with each other.
 * MarksReadings settles for the whole record whether unread patches can be told apart, and
 * UnreadPatches asks it before counting.
 */
#include "formats/PatchWalk.h"

#include <algorithm>

namespace kandrel {

namespace {

bool AllocationTrusted(const ZudiruvTarget& t)
{
    return t.Alloc_Patches != 0 && t.Alloc_Columns > 0 && t.Alloc_Rows > 0 && t.Alloc_Pages > 0
        && static_cast<long long>(t.Alloc_Patches)
               == static_cast<long long>(t.Alloc_Columns) * t.Alloc_Rows * t.Alloc_Pages;
}

} // namespace

const ZudiruvData& PatchAt(const ZudiruvTarget& target, int page, int line, int position)
{
    // Static, so the returned reference stays valid after the call.
    static const ZudiruvData empty{};
    if (!target.Row_Table || !AllocationTrusted(target) || page < 1 || line < 0 || position < 0
        || line >= target.Patches_Y || position >= target.Alloc_Columns)
        return empty;
    const long long row = line + static_cast<long long>(page - 1) * target.Patches_Y;
    if (row >= static_cast<long long>(target.Alloc_Rows) * target.Alloc_Pages)
        return empty;
    const ZudiruvData* buffer = target.Row_Table[row];
    return buffer ? buffer[position] : empty;
}

bool MarksReadings(const ZudiruvTarget& target)
{
    if (!target.Row_Table || !AllocationTrusted(target) || target.Patches_X < 1 || target.Patches_Y < 1
        || target.Number_of_Pages < 1)
        return false;
    const long long rows = std::min(static_cast<long long>(target.Patches_Y) * target.Number_of_Pages,
        static_cast<long long>(target.Alloc_Rows) * target.Alloc_Pages);
    // The chart may claim more than was allocated, so both bounds take the smaller count.
    const int columns = std::min(target.Patches_X, target.Alloc_Columns);
    for (long long row = 0; row < rows; ++row)
        if (const ZudiruvData* buffer = target.Row_Table[row])
            for (int position = 0; position < columns; ++position)
                if (buffer[position].Measured != 0)
                    return true;
    return false;
}

long long UnreadPatches(const ZudiruvTarget& target)
{
    const bool marksReadings = MarksReadings(target);
    long long unread = 0;
    // Without marks nothing counts as unread. A negative Number_of_Patches becomes 0 here, since
    // the walk would take it as no limit.
    if (marksReadings)
        WalkPatches(target, {WalkOrder::Rows, false, target.Number_of_Patches > 0 ? target.Number_of_Patches : 0},
            [&](const ZudiruvData& patch, int, int, int) {
                unread += LeftOutOfExports(marksReadings, patch) ? 1 : 0;
                return true;
            });
    return unread;
}

Densities PatchDensities(const ZudiruvData& patch, int standard)
{
    const double* rgb = nullptr;
    switch (standard) {
    case 0: rgb = patch.Density_A; break;
    case 1: rgb = patch.Density_M; break;
    case 2: rgb = patch.Density_T; break;
    case 3: rgb = patch.Density_E; break;
    case 4: rgb = patch.Density_I; break;
    default: return {};
    }
    // The visual density is the same field for every standard; only the three filter densities
    // change.
    return {rgb[0], rgb[1], rgb[2], patch.Density_Vis, true};
}

const char* DensityStatusLetter(int standard)
{
    static const char* const letters[] = {"A", "M", "T", "E", "I"};
    return standard >= 0 && standard < 5 ? letters[standard] : "";
}

bool HasSpectrum(const ZudiruvData& patch)
{
    for (const double value : patch.Spectrum)
        if (value != 0.0)
            return true;
    return false;
}

} // namespace kandrel
