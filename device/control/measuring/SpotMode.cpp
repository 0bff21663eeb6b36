// Spot mode of the handheld and vq units (the operator starts each reading at the instrument) and
// the single-character read of the client's own exchanges.
#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"

#include <cstdio>

int CZudiruvOperations::EnableSpotMode(int condition)
{
    if (!Protocol.Caps.spotMode)
        return 0;
    char spot[48];
    std::snprintf(spot, sizeof spot, "SPOTMODE=M%i\r", condition);
    Protocol.SendCommand("SCREEN_HOME\r");
    Protocol.SendCommand("AUTOPRINT=BINARY\r");
    Protocol.SendCommand(spot);
    return 1;
}

int CZudiruvOperations::DisableSpotMode()
{
    if (!Protocol.Caps.spotMode)
        return 0;
    Protocol.SendCommand("AUTOPRINT=OFF\r");
    Protocol.SendCommand("SCREEN_HOME\r");
    return 1;
}

int CZudiruvOperations::GetChar(char* c, int* count)
{
    CMeasuringProtocol& p = Protocol;
    if (p.bPortClosed == 1) {
        DebugMessage_d("Serial error\n", this);
        *count = 0;
        *c = 0;
        return 0;
    }
    if (run.s_bCancel == 1) {
        run.s_bCancel = 2;
        p.SendString("STOP\r");
    }
    std::uint8_t byte = 0;
    p.ReadChar(p.hComPort, &byte, count);
    *c = static_cast<char>(byte);
    return *count == 1 ? 1 : 0;
}
