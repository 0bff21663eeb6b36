/*
 * Hands a text to the debug handler of the global or the given device, and drops it when the
 * handler or the text is null.
 */
#include "api/DebugMessage.h"

#include "api/ExportForms.h"

namespace {

constexpr auto PassToDebugHandler = [](CZudiruvOperations& d, const char* text) {
    if (d.Protocol.DebugMessageHandler && text)
        d.Protocol.DebugMessageHandler(text);
};

} // namespace

void DebugMessage(const char* text) { kandrel::OnGlobal(PassToDebugHandler, text); }
void DebugMessage_d(const char* text, ZudiruvDevice d) { kandrel::OnDevice(d, PassToDebugHandler, text); }
