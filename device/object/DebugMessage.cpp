/*
 * Hands debug texts to the DebugMessageHandler of the global or the given device, and silently
 * drops them when device, handler or text is null.
 */
#include "object/DebugMessage.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"

namespace {

void PassToDebugHandler(const CZudiruvOperations* d, const char* text)
{
    if (d && d->Protocol.DebugMessageHandler && text)
        d->Protocol.DebugMessageHandler(text);
}

} // namespace

void DebugMessage(const char* text) { PassToDebugHandler(GlobalDeviceInstance, text); }
void DebugMessage_d(const char* text, ZudiruvDevice d) { PassToDebugHandler(static_cast<CZudiruvOperations*>(d), text); }
