// Table moves and the position query, with the library's copy of the last commanded position.
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kReplyData = 100;

int SendMove(CMeasuringProtocol& p, const char* kind, int a, int b)
{
    char command[96];
    std::snprintf(command, sizeof command, "GL=%s%i,%i;\n\r", kind, a, b);
    return p.SendCommand(command);
}

// "GXY=x,y": x from the fifth character, y after the first comma from the sixth on.
bool ReadPosition(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    // Any failure leaves the remembered position untouched.
    if (!p.Caps.positionQuery || p.SendAndWait("GXY\r", 1, 3, 0) != kReplyData)
        return false;
    const char* reply = d.linkSettings.s_RxBuffer;
    // Five characters are needed so that reply + 5 below is at worst the terminating zero.
    // "GXY=120,45" gives 120 and 45; without a comma, y keeps its old value.
    if (std::strlen(reply) < 5)
        return false;
    const char* comma = std::strchr(reply + 5, ',');
    p.nTablePosX = static_cast<int>(std::strtol(reply + 4, nullptr, 10));
    if (comma)
        p.nTablePosY = static_cast<int>(std::strtol(comma + 1, nullptr, 10));
    return true;
}

} // namespace

int CMeasuringProtocol::moveabsxy(int x, int y)
{
    const int result = SendMove(*this, "PA", x, y);
    // The position is updated only after an accepted command, cut to the table's maximum: x 500 on
    // a table ending at 300 is remembered as 300.
    if (result == 1) {
        nTablePosX = std::min(x, Owner->table.s_nXYTableMaxX);
        nTablePosY = std::min(y, Owner->table.s_nXYTableMaxY);
    }
    if (Caps.pausesAfterMove)
        kandrel::Clock::sleepMs(300);
    return result;
}

// Refuses a move that would leave the table, returning 0 with nothing sent: from 290 with a
// maximum of 300, dx 20 is rejected. Each axis is checked only in its direction of travel, so a
// position already out of range can still be moved back.
int CMeasuringProtocol::moverelxy(int dx, int dy)
{
    const CZudiruvOperations& d = *Owner;
    if ((dx < 0 && nTablePosX + dx < 0) || (dy < 0 && nTablePosY + dy < 0) ||
        (dx > 0 && nTablePosX + dx > d.table.s_nXYTableMaxX) || (dy > 0 && nTablePosY + dy > d.table.s_nXYTableMaxY))
        return 0;
    const int result = SendMove(*this, "PR", dx, dy);
    if (result == 1) {
        nTablePosX += dx;
        nTablePosY += dy;
    }
    return result;
}

// Asks the instrument first, which refreshes both axes. If that fails, the remembered position is
// returned with no sign of the failure.
int CZudiruvOperations::get_xpos()
{
    ReadPosition(*this);
    return Protocol.nTablePosX;
}

int CZudiruvOperations::get_ypos()
{
    ReadPosition(*this);
    return Protocol.nTablePosY;
}
