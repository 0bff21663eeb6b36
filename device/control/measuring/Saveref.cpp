// A white reading (raw counts, with its dark in the dark counts) made the record's white reference:
// filter detection, white counts, white signal, and the reference colour values.
#include "object/ZudiruvOperations.h"

#include <algorithm>

namespace {

// Reflection units with switchable filters show them in the ultraviolet end of the white reading.
void DetectFilters(CZudiruvOperations& d)
{
    if (d.measuring.MeasuringMode != 1 || !d.Protocol.Caps.detectsFilters)
        return;
    std::int32_t* c = d.measuring.s_ZudiruvData.Resampled_Counts;
    if (c[40] == 0)
        c[40] = 1;
    if (c[39] == 0)
        c[39] = 1;
    const auto u = [c](int slot) { return static_cast<std::uint32_t>(c[slot]); };
    if (u(41) / u(40) < 4 || u(42) / u(39) < 25) {
        d.conditions.s_nUVCut = 0;
        d.conditions.s_nPolFilter = 0;
    } else {
        d.conditions.s_nPolFilter = d.measuring.s_nIntTime > 150 ? 1 : 0;
        d.conditions.s_nUVCut = d.conditions.s_nPolFilter ? 0 : 1;
    }
}

} // namespace

int CMeasuringProtocol::Saveref()
{
    CZudiruvOperations& d = *Owner;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    DetectFilters(d);
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        if (r.Dark_Counts[p] < r.Raw_Counts[p])
            r.White_Counts[p] = r.Raw_Counts[p] - r.Dark_Counts[p];
        else if (p > 10)
            r.White_Counts[p] = 2;
    }
    if (bCalibratingInRun == 0)
        std::copy(std::begin(r.White_Counts), std::end(r.White_Counts), SavedWhiteCounts.begin());
    SubtractDark();
    if (Caps.matrixStraylight)
        CompensateStraylight();
    constexpr int kFirst = 34, kLast = 79;
    if (d.Protocol.Caps.whiteByWavelength) {
        ResampleCounts();
        if (!Caps.matrixStraylight)
            CompensateStraylight();
        std::copy(r.Bands + kFirst, r.Bands + kLast + 1, r.White_Signal + kFirst);
        ComputeReflectance();
    } else {
        ResamplePixelRatios();
        std::copy(r.Resampled_Counts + kFirst, r.Resampled_Counts + kLast + 1, r.White_Signal + kFirst);
    }
    if (BpFlags[0] != 0)
        CorrectSystematicErrors();
    d.CalculateColorVal(d.conditions.s_nIlluminant, d.conditions.s_nObserver);
    std::copy(r.d + ZUDIRUV_INDEX_X, r.d + ZUDIRUV_INDEX_B + 1, r.d + ZUDIRUV_INDEX_REF_FIRST);
    return d.CalculateColorVal(d.conditions.s_nIlluminant, d.conditions.s_nObserver);
}
