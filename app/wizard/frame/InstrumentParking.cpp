#include "wizard/InstrumentParking.h"

#include <atomic>

#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

namespace {

// 1 after "D\r" was sent, 0 after "U\r"; read by worker threads and the GUI thread alike.
std::atomic<int> HeadLowered{0};

// How far the head steps back from the sheet's edge once the sheet is in, in table units.
constexpr int kStepBackFromEdge = 120;

// The Pivra table is moved back at most this many times while its key reads pressed.
constexpr int kPivraHomeRounds = 11;
constexpr int kPivraResetY = 500;

} // namespace

bool headLowered()
{
    return HeadLowered.load() == 1;
}

void setHeadLowered(bool lowered)
{
    HeadLowered.store(lowered ? 1 : 0);
}

void moveTableBackWhileKeyHeld()
{
    Zudiruv_GetKey(); // the first answer may be stale
    for (int round = 0; round < kPivraHomeRounds && Zudiruv_GetKey() == 1; ++round) {
        int y = Zudiruv_get_ypos();
        if (y <= kPivraResetY) {
            Zudiruv_SendCommand("RESET\r");
            y = kPivraResetY;
        }
        Zudiruv_moverelxy(0, 0);
        Zudiruv_moverelxy(0, -y);
    }
}

bool insertTargetAndStepBack(int timeoutSeconds)
{
    if (Zudiruv_InsertTarget(timeoutSeconds) != 1)
        return false;
    Zudiruv_moverelxy(0, -kStepBackFromEdge);
    return true;
}

void parkInstrument(const WizardInstrument& instrument)
{
    const int homeX = Zudiruv_Get_s_nXYTableHomeX();
    const int homeY = Zudiruv_Get_s_nXYTableHomeY();
    if (instrument.nox) {
        Zudiruv_SendCommand("SCREEN_HOME\r");
    } else if (instrument.qmx) {
        Zudiruv_moveabsxy(homeX, homeY);
        Zudiruv_SendCommand("U\r");
        setHeadLowered(false);
        Zudiruv_SetAperture(2);
        if (instrument.newReferenceWhiteSwitch) {
            Zudiruv_SetParameter(179, -1);
            Zudiruv_SendCommand("P3\r");
        }
    } else if (instrument.pivra) {
        moveTableBackWhileKeyHeld();
    }
}
