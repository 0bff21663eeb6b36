// The unit's own settings as its parameter blocks give them (lamp, panel time-out, protocol,
// value type, flash refresh, laser, aperture kind), and the file and module a session without
// instrument loads them from. Written by control's parameter exchange and load; the exports name
// the file and the module.
#pragma once

#include <cstdint>

struct InstrumentParameters {
    std::int32_t s_nLampWarmUp = 0;
    std::int32_t s_nLampOff = 0;
    std::int32_t s_nPannelTimeout = 0;
    std::int32_t s_nProtocol = 0;
    std::int32_t s_nMeasuringValueType = 0;
    std::int32_t s_nNoFlashRefresh = 0;
    std::int32_t s_bLaserOn = 0;
    std::int32_t s_bSmallAperture = 0;
    char ParamFilePath[512] = {};
    char ParamModuleNumber[56] = {};
    // The block the last parameter load went without ("C1 (instrument parameters)", "X3 (white
    // standard)", ...), null when it had all: colours computed without it would be wrong, so
    // calibrating and measuring refuse while it is set.
    const char* MissingSessionBlock = nullptr;
};
