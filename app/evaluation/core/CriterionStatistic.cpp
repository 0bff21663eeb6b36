/*
 * Looks up one statistic by its criterion id. Ids handled in the switch come from the measurement
 * statistics, nearly all as ready values; ids 22 to 43 are passed to a FOGRA PSD 2022 checker
 * built for the call.
 */
#include "evaluationcore/CriterionStatistic.h"

#include "evaluationcore/FograPSD2022ToleranceChecker.h"
#include "evaluationcore/MeasurementStatistics.h"

double criterionStatistic(const MeasurementStatistics& s, int id, bool mediaRelativeQuantile)
{
    switch (id) {
    case 0: return s.avgDeltaE;
    case 1: return s.maxDeltaE;
    case 2: return s.avgGreyDeltaE;
    case 3: return s.avgGreyDeltaCh;
    case 4: return s.maxPaperDeltaE;
    case 5: return s.maxPrimSecDeltaE;
    case 6: return s.maxPrimSecDeltaH;
    case 7: return s.avgRelativeDeltaE;
    // The 95 % quantile is worked out on request, and the flag matters for this id alone.
    case 8: return MeasurementStatistics::quantile(mediaRelativeQuantile ? s.relativeDeltaE : s.evaluatedDeltaE, 0.95f);
    case 9: return s.darkPointDeltaL;
    case 10: return s.lastPaperDeltaE;
    case 12: return s.maxGreyLadderDeltaE;
    case 13: return s.grey75DeltaE;
    case 15: return s.avgWeightedDeltaL;
    case 16: return s.maxWeightedDeltaL;
    case 17: return s.avgWeightedDeltaCh;
    case 18: return s.maxWeightedDeltaCh;
    case 19: return s.maxPrimaryDeltaE;
    case 20: return s.maxSecondaryDeltaE;
    case 21: return s.maxBlackDeltaE;
    default:
        break;
    }
    // Ids 11 and 14 have no case, so they end here with 0, as do negative ids and those above 43.
    if (id < 22 || id > 43)
        return 0.0;
    // The FOGRA PSD 2022 values as its checker compares them; the limits play no part in them.
    static const vltcore::ToleranceRecord noLimits = vltcore::ToleranceRecord::cleared();
    return FograPSD2022ToleranceChecker(s, noLimits, {true, true, true, true}).statistic(id);
}
