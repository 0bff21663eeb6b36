// ColorBurst: one table of densities and Lab values.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/PatchWalk.h"

using namespace kandrel;

// Collects a fixed heading and one line of four densities and three Lab values per walked patch in
// memory, then hands the text to WriteExport in one go. The lines carry no patch name or number,
// so a patch is known by its place alone.
int CZudiruvOperations::SaveTarget_ColorBurst(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    file.Line("ColorBurst");
    file.Line("BEGIN_DATA");
    WalkPatches(*target, {WalkOrder::Rows, false, target->Number_of_Patches},
                [&](const ZudiruvData& patch, int, int, int) {
                    const Densities d = PatchDensities(patch, target->Density);
                    // The tab after the last value belongs to the line format.
                    file.Line("%0.4f\t%0.4f\t%0.4f\t%0.4f\t%0.2f\t%0.2f\t%0.2f\t", d.red, d.green, d.blue, d.visual,
                              patch.Lab_L, patch.Lab_a, patch.Lab_b);
                    return true;
                });
    file.Line("END_DATA");
    return WriteExport(this, path, file);
}
