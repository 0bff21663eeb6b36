#include "link/LinkDebug.h"

#include "util/DebugSink.h"
#include "util/CLocaleScope.h"

#include <cstdarg>
#include <cstdio>

namespace kandrel {

void LinkDebug(const char* text)
{
    DebugText(text);
}

void LinkDebugF(const char* format, ...)
{
    // Nothing to format when no handler would see the text.
    if (!DebugWanted())
        return;
    char text[2000];
    va_list args;
    va_start(args, format);
    {
        const CLocaleScope cLocale;
        std::vsnprintf(text, sizeof text, format, args);
    }
    va_end(args);
    DebugText(text);
}

} // namespace kandrel
