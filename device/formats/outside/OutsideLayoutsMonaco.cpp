// Monaco profiler: a bare Lab list, rows right to left or columns.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/PatchWalk.h"

#include <algorithm>

using namespace kandrel;

namespace {

// Both Monaco layouts come through here and differ only in the walk order. All pages are listed,
// up to Number_of_Patches, and the rows carry no sample names.
int WriteMonacoList(CZudiruvOperations* device, ZudiruvTarget* target, const char* path, WalkOrder order)
{
    if (!target || !path)
        return 0;
    if (target->Save_Lab != 1)
        return 1; // nothing asked for, nothing failed
    ExportText file;
    WalkPatches(*target, {order, false, target->Number_of_Patches}, [&](const ZudiruvData& patch, int, int, int) {
        // Only lightness is capped, and only from above: an L* of 100.4 is written as 100.000,
        // while a and b pass unchanged.
        file.Line("%0.3f\t%0.3f\t%0.3f\t", std::min(patch.Lab_L, 100.0), patch.Lab_a, patch.Lab_b);
        return true;
    });
    return WriteExport(device, path, file);
}

} // namespace

int CZudiruvOperations::SaveTarget_MonacoHorizontal(ZudiruvTarget* target, const char* path)
{
    return WriteMonacoList(this, target, path, WalkOrder::RowsRightToLeft);
}

int CZudiruvOperations::SaveTarget_MonacoVertical(ZudiruvTarget* target, const char* path)
{
    return WriteMonacoList(this, target, path, WalkOrder::Columns);
}
