/*
 * Holds one process-wide sink; each callback is tested before its call, so texts without a
 * destination are dropped.
 */
#include "util/DebugSink.h"

namespace kandrel {

namespace {
DebugSink installed;
}

void InstallDebugSink(DebugSink sink)
{
    installed = sink;
}

bool DebugWanted()
{
    return installed.wanted && installed.wanted();
}

void DebugText(const char* text)
{
    if (installed.send && text)
        installed.send(text);
}

} // namespace kandrel
