// When and how the device calibrates: dark reading, calibration mode, frequency and the
// white-standard switch counts. Written by control (parameter load, calibration, target measuring)
// and the settings exports.
#pragma once

#include <cstdint>

struct CalibrationSettings {
    std::int32_t s_bNoDark = 0;
    std::int32_t s_nCalMode = 1;
    std::int32_t s_nCalibrationMode = 0;
    std::int32_t s_nCalibrationFrequency = 0;
    std::int32_t nRefWhiteSwitchA = 0;
    std::int32_t nRefWhiteSwitchB = 0;
};
