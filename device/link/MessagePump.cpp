// The library has no window-message loop of its own on this platform: a pump yields the processor
// and keeps the client's do-events handler on every eleventh pump.
#include "link/InstrumentProtocol.h"
#include "util/Clock.h"

namespace {
constexpr int kPumpsPerHandlerCall = 11;
}

void CInstrumentProtocol::DoEvents()
{
    kandrel::Clock::sleepMs(0);
    if (!Shared.EnableEvents || *Shared.EnableEvents <= 0 || !DoEventsHandler)
        return;
    if (++nPumpCount >= kPumpsPerHandlerCall) {
        nPumpCount = 0;
        DoEventsHandler();
    }
}
