#include "link/LinkDebug.h"

#include "api/Library.h"
#include "api/ZudiruvOperations.h"

#include <cstdarg>
#include <cstdio>

namespace kandrel {

void LinkDebug(const char* text)
{
    // Same route as the exported DebugMessage of the library frame.
    if (GlobalDeviceInstance && GlobalDeviceInstance->Protocol.DebugMessageHandler)
        GlobalDeviceInstance->Protocol.DebugMessageHandler(text);
}

void LinkDebugF(const char* format, ...)
{
    if (!GlobalDeviceInstance || !GlobalDeviceInstance->Protocol.DebugMessageHandler)
        return;
    char text[2000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LinkDebug(text);
}

} // namespace kandrel
