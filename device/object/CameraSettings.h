// Auto-positioning: the recognition working path, the instrument's positioning parameter and its
// test mode. Written by control's parameter load and the exports; read by vision.
#pragma once

#include <cstdint>

struct CameraSettings {
    char WorkingPathTRO[260] = {};
    std::int32_t nAutoPosParam = 0;
    std::int32_t s_nAPTest = 0;
};
