// The current measurement: the record of the last reading, the light box's illumination, the raw
// block, measuring mode and integration time, and the measuring options a target or the client
// sets. Written by control's measuring; formats (target text) and the exports set the options.
#pragma once

#include "kandrel/records.h"

#include <cstdint>

struct MeasuringState {
    ZudiruvData s_ZudiruvData{};
    ZudiruvData IlluminationData{};
    unsigned char s_ZudiruvData_Z[8448] = {};
    std::int32_t MeasuringMode = 0; // 1 reflection, 0 transmission
    std::int32_t nTransmissionWorkflow = 0;
    std::int32_t s_bT_Mode = 1;
    std::int32_t s_bR_Mode = 1;
    std::int32_t s_nIntTime = 0;
    std::int32_t s_bLogVal = 0;
    std::int32_t s_nContinuousMeasurementMode = 0;
    std::int32_t s_nContactlessMode = 0;
    std::int32_t s_nCFOption = 1;
    std::int32_t s_nCFTest = 0;
    std::int32_t s_nMeasuringAperture = 0;
    std::int32_t s_nMeasuringApertureMin = 2;
    std::int32_t s_nMeasuringApertureMax = 6;
};
