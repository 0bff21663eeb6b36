// The XY table: home, travel limits, white-reference and position-offset positions, light table;
// and the insert-target prompt a target text sets. Written by control's parameter load, formats'
// target text and the settings exports; control and vision read the positions.
#pragma once

#include <cstdint>

struct TableSettings {
    std::int32_t s_nXYTableHomeX = 0;
    std::int32_t s_nXYTableHomeY = 0;
    std::int32_t s_nXYTableMaxX = 0;
    std::int32_t s_nXYTableMaxY = 0;
    std::int32_t s_nXYTableWhiteRefX = 0;
    std::int32_t s_nXYTableWhiteRefY = 0;
    std::int32_t s_nXYTablePositionOffsetX = 0;
    std::int32_t s_nXYTablePositionOffsetY = 0;
    std::int32_t s_nXYTableCheckMaxXY = 0;
    std::int32_t s_nXYTableWhiteRefXT = 0;
    std::int32_t s_nXYTableWhiteRefYT = 0;
    std::int32_t s_bUseLightTable = 0;
    char s_pTxt_InsertTarget[500] = {};
    std::int32_t s_nButton_JobDetails = 0;
    std::int32_t s_nButton_Connect = 0;
    std::int32_t s_nButton_Settings = 0;
};
