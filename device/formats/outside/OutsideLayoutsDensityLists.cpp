// Density lists of the first page: Roland VersaWorks, DURST_DENSTEST and the maker's own
// density-correction list.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/OutsideLayouts.h"
#include "formats/PatchWalk.h"

using namespace kandrel;

namespace {

// Ends after page 1; the negative limit means that Number_of_Patches does not cut the walk short.
constexpr PatchWalk kFirstPage{WalkOrder::Rows, true, -1};

} // namespace

int CZudiruvOperations::SaveTarget_RolandVersaWorks(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText file;
    // A chart of 84 patches is four inks of 21 steps; otherwise each line is one ink.
    const bool inkSteps = target->Number_of_Patches == 84;
    WalkPatches(*target, kFirstPage, [&](const ZudiruvData& patch, int position, int line, int) {
        const Densities d = PatchDensities(patch, target->Density);
        const int ink = inkSteps ? (line * target->Patches_X + position) / 21 : line;
        const double density = ink == 0 ? d.red : ink == 1 ? d.green : ink == 2 ? d.blue : d.visual;
        file.Line("%0.3f\t%0.3f\t%0.3f\t%0.2f", patch.Lab_L, patch.Lab_a, patch.Lab_b, DensityFloor(density));
        return true;
    });
    return WriteExport(this, path, file);
}

int CZudiruvOperations::SaveTarget_DurstDensTest(ZudiruvTarget* target, const char* path)
{
    if (!target || !path || target->Save_Density != 1)
        return 0;
    ExportText file;
    WalkPatches(*target, kFirstPage, [&](const ZudiruvData& patch, int, int, int) {
        const Densities d = PatchDensities(patch, target->Density);
        // Densities are written as whole thousandths, so 1.25 becomes 1250. The bounds 0.01 and
        // 4.5 keep the number between 10 and 4500, which %04i pads to exactly four digits, and the
        // cast drops any further decimals.
        const auto scaled = [](double value) { return static_cast<int>(Clamp(value, 0.01, 4.5) * 1000.0); };
        file.Line("V%04i", scaled(d.visual));
        file.Line("C%04i", scaled(d.red));
        file.Line("M%04i", scaled(d.green));
        file.Line("Y%04i", scaled(d.blue));
        return true;
    });
    return WriteExport(this, path, file);
}

int CZudiruvOperations::SaveTarget_DensityCorrection(ZudiruvTarget* target, const char* path)
{
    if (!target || !path || target->Save_Density != 1)
        return 0;
    ExportText file;
    const bool reflection = measuring.MeasuringMode != 0;
    WalkPatches(*target, kFirstPage, [&](const ZudiruvData& patch, int, int, int) {
        const Densities d = PatchDensities(patch, target->Density);
        // An unknown density standard yields four zeros, which the lower bound turns into 0.001.
        const double r = Clamp(d.red, 0.001, 4.5);
        const double g = Clamp(d.green, 0.001, 4.5);
        const double b = Clamp(d.blue, 0.001, 4.5);
        const double v = Clamp(d.visual, 0.001, 4.5);
        // Only the labels depend on the mode, not the values: the visual density is P in
        // reflection and v in transmission.
        if (reflection)
            file.Line("C%+1.3f M%+1.3f Y%+1.3f P%+1.3f", r, g, b, v);
        else
            file.Line("r%+1.3f g%+1.3f b%+1.3f v%+1.3f", r, g, b, v);
        return true;
    });
    return WriteExport(this, path, file);
}
