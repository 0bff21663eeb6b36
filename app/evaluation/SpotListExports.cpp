/*
 * Exports a spot list in one pass or two, depending on whether every row has a spectrum. A
 * complete list goes straight to TargetUtil::saveCIEFile; otherwise the caller's record is saved
 * with its colour flags alone, then a private copy with the spectral and density flags alone. The
 * caller's save flags are changed for the first pass and put back before the second.
 */
#include "evaluation/SpotListExports.h"

#include "evaluation/HandTypedSpot.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/NativeMeasurementFile.h"
#include "foundation/Utils.h"

#include "kandrel/target.h"

#include <tuple>
#include <vector>

namespace SpotListExports {

bool save(const QString& folder, const QString& name, const QString& extension, ZudiruvTarget& spots)
{
    const int rows = spots.Row_Table ? spots.Patches_Y : 0;
    std::vector<const ZudiruvData*> measured;
    for (int i = 0; i < rows; ++i)
        if (spots.Row_Table[i] && HandTypedSpot::hasSpectrum(spots.Row_Table[i][0]))
            measured.push_back(&spots.Row_Table[i][0]);
    if (int(measured.size()) == rows)
        return TargetUtil::saveCIEFile(folder, name, extension, &spots, Utils::ChartKind);

    // Saving can change these too: with no flag set, the export may turn Save_Lab on in the record
    // it is given.
    const auto kept = std::make_tuple(spots.Save_Lab, spots.Save_XYZ, spots.Save_CxF, spots.Save_Spectral,
                                      spots.Save_Density);
    const bool colourFiles = spots.Save_Lab || spots.Save_XYZ || spots.Save_CxF
        || !(spots.Save_Spectral || spots.Save_Density);
    const bool measuredFiles = (spots.Save_Spectral || spots.Save_Density) && !measured.empty();
    bool saved = true;
    if (colourFiles) {
        spots.Save_Spectral = spots.Save_Density = 0;
        saved = TargetUtil::saveCIEFile(folder, name, extension, &spots, Utils::ChartKind);
    }
    std::tie(spots.Save_Lab, spots.Save_XYZ, spots.Save_CxF, spots.Save_Spectral, spots.Save_Density) = kept;
    if (!measuredFiles)
        return saved;

    // Every spot keeps its row, and so its SAMPLE_ID: those without a spectrum are marked unread,
    // which every writer leaves out.
    ZudiruvTarget only = spots;
    // The plain copy still carries the caller's Row_Table pointer; it needs rows of its own before
    // Measured is changed below, or the marks would land in spots.
    NativeMeasurementFile::sanitizeRecord(only);
    if (!Zudiruv_InitTarget(&only))
        return false;
    only.Named_Samples = spots.Named_Samples; // allocating the rows resets it
    for (int i = 0; i < rows; ++i) {
        if (!spots.Row_Table[i])
            continue;
        only.Row_Table[i][0] = spots.Row_Table[i][0];
        only.Row_Table[i][0].Measured = HandTypedSpot::hasSpectrum(spots.Row_Table[i][0]) ? 1 : 0;
    }
    // Left set, these would write the colour files again without the spots that have no spectrum.
    only.Save_Lab = only.Save_XYZ = only.Save_CxF = 0;
    // The call stands before && so that this pass runs even when the colour pass failed.
    saved = TargetUtil::saveCIEFile(folder, name, extension, &only, Utils::ChartKind) && saved;
    Zudiruv_FreeTarget(&only);
    return saved;
}

} // namespace SpotListExports
