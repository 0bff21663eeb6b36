// Patch access and the orders in which export files list the patches of a target.
#pragma once

#include "kandrel/records.h"

namespace kandrel {

// The patch at `position` of `line` on `page` (from 1). A patch outside the allocated rows reads
// as an empty record, so a target without rows is written as zeros instead of crashing.
const ZudiruvData& PatchAt(const ZudiruvTarget& target, int page, int line, int position);

enum class WalkOrder {
    Rows,            // lines top to bottom, each left to right
    RowsRightToLeft, // lines top to bottom, each right to left
    Columns,         // positions left to right, each line top to bottom
};

struct PatchWalk {
    WalkOrder order = WalkOrder::Rows;
    bool firstPageOnly = false;
    int limit = -1; // stop once this many patches were visited; negative: no limit
};

// Calls visit(patch, position, line, page) for every patch in the walk's order; visit returns
// false to stop. Returns the number of patches visited.
template <typename Visit>
int WalkPatches(const ZudiruvTarget& target, const PatchWalk& walk, Visit&& visit)
{
    const int columns = target.Patches_X;
    const int lines = target.Patches_Y;
    const int pages = walk.firstPageOnly ? 1 : target.Number_of_Pages;
    int count = 0;
    for (int page = 1; page <= pages; ++page) {
        const int outer = walk.order == WalkOrder::Columns ? columns : lines;
        const int inner = walk.order == WalkOrder::Columns ? lines : columns;
        for (int o = 0; o < outer; ++o) {
            for (int i = 0; i < inner; ++i) {
                if (walk.limit >= 0 && count >= walk.limit)
                    return count;
                int line = o;
                int position = walk.order == WalkOrder::RowsRightToLeft ? columns - 1 - i : i;
                if (walk.order == WalkOrder::Columns) {
                    line = i;
                    position = o;
                }
                ++count;
                if (!visit(PatchAt(target, page, line, position), position, line, page))
                    return count;
            }
        }
    }
    return count;
}

// Red-, green- and blue-filter density of a density standard (0 Status A to 4 Status I) and the
// visual density; `known` is false, and all four 0, for any other standard.
struct Densities {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double visual = 0.0;
    bool known = false;
};

Densities PatchDensities(const ZudiruvData& patch, int standard);

// Whether the record tells read patches from unread ones: a measuring run marks every patch it
// read (`Measured`), while a record filled another way (read back from a file) may mark none.
bool MarksReadings(const ZudiruvTarget& target);

// A patch that the exports leave out: one without a reading in a record that marks its readings.
// A chart saved before every patch was read (a handheld unit's chosen line) would otherwise give
// every reader its unread patches as colours (L*a*b* 0/0/0, zero spectra and densities).
inline bool LeftOutOfExports(bool marksReadings, const ZudiruvData& patch)
{
    return marksReadings && patch.Measured == 0;
}

// How many of the patches an export lists (the first Number_of_Patches, row by row) it leaves out.
long long UnreadPatches(const ZudiruvTarget& target);

// Whether the patch holds a spectrum: a spectrum of exact zeros is none (a colour typed in by hand
// has its L*a*b* alone); no sample reads exactly zero at every wavelength.
bool HasSpectrum(const ZudiruvData& patch);

// "A", "M", "T", "E" or "I"; "" for an unknown standard.
const char* DensityStatusLetter(int standard);

} // namespace kandrel
