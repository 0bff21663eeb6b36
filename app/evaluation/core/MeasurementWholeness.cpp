/*
 * Compares the two patch counts first, then walks the chart's patches until one holds a value that
 * is not finite, so a fault names either the counts or one patch.
 */
#include "evaluationcore/MeasurementWholeness.h"

#include "evaluationcore/PatchPlacement.h"

#include <kandrel/records.h>

#include <algorithm>
#include <cmath>

namespace {

bool finiteReading(const ZudiruvData& patch)
{
    if (!std::isfinite(patch.Lab_L) || !std::isfinite(patch.Lab_a) || !std::isfinite(patch.Lab_b))
        return false;
    return std::all_of(std::begin(patch.Spectrum), std::end(patch.Spectrum), [](double v) { return std::isfinite(v); });
}

} // namespace

MeasurementFault findMeasurementFault(const ZudiruvTarget& measured, int measuredPatches, int chartPatches)
{
    MeasurementFault fault;
    fault.measuredPatches = measuredPatches;
    fault.chartPatches = chartPatches;
    if (measuredPatches != chartPatches) {
        fault.kind = MeasurementFault::Kind::PatchCount;
        return fault;
    }
    // True moves on to the next patch; false ends the walk, so only the first bad patch is named.
    // Index 0 is reported as patch 1.
    forEachChartPatch(measured, [&fault](int index, const PatchCell&, const ZudiruvData& patch) {
        if (finiteReading(patch))
            return true;
        fault.kind = MeasurementFault::Kind::NotFinite;
        fault.patch = index + 1;
        return false;
    });
    return fault;
}
