// The debug lines of a long operation (file transfer, firmware update): each goes to the device's
// debug-message handler, and the last one is also the text the progress callback receives.
#pragma once

#include "object/ZudiruvOperations.h"
#include "util/CLocaleScope.h"

#include <cstdarg>
#include <cstdio>

namespace kandrel {

class StepTrace {
public:
    StepTrace(CZudiruvOperations& device, ZudiruvFileProgress progress) : device_(device), progress_(progress) {}

    const char* operator()(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        {
            const CLocaleScope cLocale;
            std::vsnprintf(last_, sizeof last_, format, args);
        }
        va_end(args);
        if (device_.Protocol.DebugMessageHandler)
            device_.Protocol.DebugMessageHandler(last_);
        return last_;
    }
    const char* Last() const { return last_; }
    // Calls the progress callback with `percent` and the last line.
    void Progress(int percent) const
    {
        if (progress_)
            progress_(percent, last_);
    }

private:
    CZudiruvOperations& device_;
    ZudiruvFileProgress progress_;
    char last_[1200] = {};
};

} // namespace kandrel
