// Seam: camera auto-positioning fills these with the instrument's own positioning of an inserted
// target ("AP" commands) and the camera/instrument choice of the network units. Until then no
// target is found, which is the failure both report to their callers.
#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"

int CZudiruvOperations::AutoPositioningOnInstrument(ZudiruvTarget* /*target*/, int /*mode*/, int /*modelValue*/,
                                                    int /*flag*/)
{
    DebugMessage("Auto-positioning is not available\n");
    return 0;
}

int CZudiruvOperations::RunAutoPositioning(ZudiruvTarget* /*target*/, int /*mode*/)
{
    DebugMessage("Auto-positioning is not available\n");
    return 0;
}
