// The running work as the client sees it: its cancel request, the progress in percent and the
// last error reported. The client writes the cancel through the exports and control answers it;
// control writes the progress; the device object's error report writes the last error.
#pragma once

#include <cstdint>

struct RunState {
    std::int32_t s_bCancel = 0; // 0 none, 1 requested, 2 stop sent
    std::int32_t s_nProgress = 0;
    std::int32_t nLastError = 0;
};
