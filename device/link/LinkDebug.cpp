#include "link/LinkDebug.h"

#include "api/DebugMessage.h"
#include "api/Library.h"
#include "api/ZudiruvOperations.h"

#include <cstdarg>
#include <cstdio>

namespace kandrel {

void LinkDebugF(const char* format, ...)
{
    // Nothing to format when no handler would see the text.
    if (!GlobalDeviceInstance || !GlobalDeviceInstance->Protocol.DebugMessageHandler)
        return;
    char text[2000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugMessage(text);
}

} // namespace kandrel
