// What the colour values are computed for: illuminant, observer, measurement condition (M0 to M2)
// and the filters. Written by control (session, parameter load, condition switching) and the
// settings exports; formats read them for the files they write.
#pragma once

#include <cstdint>

struct MeasurementConditionSettings {
    std::int32_t s_nIlluminant = 0;
    std::int32_t s_nObserver = 0;
    std::int32_t nMeasurementCondition = 0;
    std::int32_t nMultiMeasurementCondition = 0;
    std::int32_t s_bMultiMeasurementConditionEnabled = 0;
    std::int32_t s_bMeasurementConditionWarnings = 0;
    std::int32_t s_nUVCut = 0;
    std::int32_t s_nPolFilter = 0;
};
