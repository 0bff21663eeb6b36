// The thresholds of one tolerance set as the checkers read them, by the keys of the tolerance-set
// file. The program's and the report library's tolerance-set classes fill it; single precision as
// stored, widened to double where compared.
#pragma once

// X(key): every threshold key of the FOGRA PSD 2022 and G7 checkers.
#define TOLERANCE_LIMIT_KEYS(X) \
    X(averageTotalError) X(maximumTotalError) X(primaryColorsTotalError) X(paperWhiteTotalError) \
    X(deviationBest90Error) X(averageWDeltaLstarError) X(maximumWDeltaLstarError) X(averageWDeltaChError) \
    X(maximumWDeltaChError) X(blackColorTotalError) X(secondaryColorsTotalError) \
    X(cp_paperWhiteTotalError) X(cp_maximumTotalError) X(cp_averageTotalError) X(cp_grayBalanceError) \
    X(cp_averageGrayBalanceError) X(cp_primaryColorsTotalError) X(cp_primaryColorsDeltaHTotalError) \
    X(vp_paperWhiteTotalError) X(vp_averageNoBoundaryColorsError) X(vp_95thPercentileNoBoundaryColors) \
    X(vp_grayBalanceError) X(vp_averageGrayBalanceError) \
    X(ma_paperWhiteTotalError) X(ma_averageTotalError) X(ma_maximumTotalError) X(ma_95thPercentile) \
    X(ma_grayBalanceError) \
    X(mr_averageTotalError) X(mr_95thPercentile) X(mr_grayBalanceError) X(mr_whitepoint) X(mr_blackpoint)

struct ToleranceLimits {
    int colorDistanceFormula = 0; // 0 dE76, 1 CMC(1:1), 2 CMC(2:1), 3 dE94, 4 CIEDE2000
#define TOLERANCE_LIMIT_FIELD(key) float key = 0.0f;
    TOLERANCE_LIMIT_KEYS(TOLERANCE_LIMIT_FIELD)
#undef TOLERANCE_LIMIT_FIELD
};
