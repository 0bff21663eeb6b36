/*
 * Picks the checker class for a report type and gives the checkers shared lookup and number
 * formatting. The base class keeps references to the statistics and limits, so both must outlive
 * the checker returned here.
 */
#include "evaluationcore/ToleranceChecker.h"

#include "evaluationcore/FograPSD2022ToleranceChecker.h"
#include "evaluationcore/G7ToleranceCheckers.h"
#include "vltcore/NumberText.h"

double ToleranceChecker::valueAt(const MeasurementStatistics::PatchMap& map, int patchIndex)
{
    // find is used because a missing patch must not be added to the map; its 0.0 cannot be told
    // from a stored zero.
    const auto found = map.find(patchIndex);
    return found == map.end() ? 0.0 : found->second;
}

double ToleranceChecker::patchDeltaE(int patchIndex) const
{
    return valueAt(statistics.evaluatedDeltaEByPatch, patchIndex);
}

std::string toleranceNumber(float threshold)
{
    return vltcore::formatFixed(static_cast<double>(threshold), 1);
}

std::unique_ptr<ToleranceChecker> createToleranceChecker(const std::string& reportType,
    const MeasurementStatistics& statistics, const vltcore::ToleranceRecord& limits)
{
    using Fogra = FograPSD2022ToleranceChecker;
    // Names are matched exactly, including case. The four flags stand for CP, VP, MA and MR in
    // that order, so the side-by-side report below turns on only the third.
    if (reportType == "FOGRA_PSD_2022")
        return std::make_unique<Fogra>(statistics, limits, Fogra::Groups{true, true, true, true});
    if (reportType == "FOGRA_PSD_2022_Side-by-Side")
        return std::make_unique<Fogra>(statistics, limits, Fogra::Groups{false, false, true, false});
    if (reportType == "FOGRA_PSD_2022_mediarelative")
        return std::make_unique<Fogra>(statistics, limits, Fogra::Groups{false, false, false, true});
    if (reportType == "IDEAllianceG7MasterPassFail-Targeted")
        return std::make_unique<G7MPFTargetedToleranceChecker>(statistics, limits);
    if (reportType == "IDEAllianceG7MasterPassFail-Colorspace-Proof")
        return std::make_unique<G7MPFColorspaceProofToleranceChecker>(statistics, limits);
    if (reportType == "IDEAllianceG7MasterPassFail-Colorspace-Press")
        return std::make_unique<G7MPFColorspacePressToleranceChecker>(statistics, limits);
    return nullptr;
}
