#include "formats/PatchWalk.h"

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
