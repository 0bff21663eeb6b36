// Scanvec Amiable: a Status A density list and an XYZ list of the first page.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/OutsideLayouts.h"
#include "formats/PatchWalk.h"

using namespace kandrel;

int CZudiruvOperations::SaveTarget_ScanvecAmiable(ZudiruvTarget* target, const char* path)
{
    if (!target || !path)
        return 0;
    ExportText densities;
    ExportText xyz;
    WalkPatches(*target, {WalkOrder::Rows, true, -1}, [&](const ZudiruvData& patch, int, int, int) {
        densities.Line("%0.3f %0.3f %0.3f %0.3f", patch.Density_Vis, patch.Density_A[0], patch.Density_A[1],
                       patch.Density_A[2]);
        xyz.Line("%2.4f %2.4f %2.4f", patch.XYZ[0], patch.XYZ[1], patch.XYZ[2]);
        return true;
    });
    // This layout reports nothing when a file cannot be created.
    const bool densitiesWritten = WriteWholeFile(path, densities.Data()) == 0;
    const bool xyzWritten = WriteWholeFile(XyzCompanion(path), xyz.Data()) == 0;
    return densitiesWritten && xyzWritten ? 1 : 0;
}
