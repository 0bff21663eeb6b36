// The library has no window-message loop of its own on this platform: a pump keeps the client's
// do-events handler on every eleventh pump. Waits block on the link between pumps, so a pump has
// no processor to yield.
#include "link/InstrumentProtocol.h"

namespace {
constexpr int kPumpsPerHandlerCall = 11;
}

void CInstrumentProtocol::DoEvents()
{
    if (!Shared.EnableEvents || *Shared.EnableEvents <= 0 || !DoEventsHandler)
        return;
    if (++nPumpCount >= kPumpsPerHandlerCall) {
        nPumpCount = 0;
        DoEventsHandler();
    }
}
