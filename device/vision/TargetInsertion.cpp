// Inserting a target on the XY table with the operator's key, finding the chart's edge on old
// firmware, and starting auto-positioning on an inserted target.
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"

#include <cstdio>
#include <cstring>

using kandrel::Clock;

namespace {

constexpr int kReplyOk = 3;
constexpr int kPollMs = 100;
constexpr double kChartEdgeDeltaE = 2.0;
constexpr int kEdgeSteps = 21;
constexpr int kEdgeStepY = 20;
constexpr int kEdgeSeconds = 20;
constexpr int kAutoPositioningKeySeconds = 300;

enum class KeyWait { Pressed, Failed };

// Polls the instrument's key every 100 ms until it is pressed, `seconds` pass or the client cancels.
// `anyAnswer`: every non-zero key result ends the wait (a negative one as a failure).
KeyWait WaitForKey(CZudiruvOperations& d, int seconds, bool anyAnswer)
{
    CMeasuringProtocol& p = d.Protocol;
    const std::int64_t end = Clock::nowSeconds() + seconds;
    for (;;) {
        const int key = p.GetKey();
        if (key < 0 && !anyAnswer)
            return KeyWait::Failed;
        if (key != 0)
            return key > 0 || anyAnswer ? KeyWait::Pressed : KeyWait::Failed;
        if (d.run.s_bCancel != 0 || p.bPortClosed == 1 || Clock::nowSeconds() >= end)
            return KeyWait::Failed;
        Clock::sleepMs(kPollMs);
        p.DoEvents();
    }
}

// Old firmware: the head walks down from home until a reading differs from the first one.
int FindChartEdge(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    ZudiruvData& r = d.measuring.s_ZudiruvData;
    const int x0 = d.get_xpos();
    p.moveabsxy(x0, d.get_ypos());
    d.Measure(0, 0);
    r.Ref_L = r.Lab_L;
    r.Ref_a = r.Lab_a;
    r.Ref_b = r.Lab_b;
    p.CalculateAll();
    const std::int64_t end = Clock::nowSeconds() + kEdgeSeconds;
    for (int step = 0; step < kEdgeSteps; ++step) {
        if (r.Delta_E >= kChartEdgeDeltaE)
            return 1;
        if (p.GetKey() == 0) {
            Clock::sleepMs(300);
            if (p.GetKey() == 0)
                return 0; // the operator let go of the key
        }
        p.moveabsxy(x0, d.get_ypos() + kEdgeStepY);
        d.Measure(0, 0);
        if (d.run.s_bCancel != 0 || p.bPortClosed == 1 || Clock::nowSeconds() > end)
            return 0;
    }
    return 0;
}

} // namespace

int CZudiruvOperations::InsertTarget(int timeoutSeconds)
{
    CMeasuringProtocol& p = Protocol;
    if (p.Caps.whiteInsertCheck) {
        if (p.SendCommand("GWI\r") != 1)
            return 0;
        int moved = 0;
        if (std::strstr(linkSettings.s_RxBuffer, "GWI=1")) {
            moved = p.moverelxy(-get_xpos(), 0);
            if (moved == 1)
                moved = p.moverelxy(table.s_nXYTableHomeX, 0);
        } else {
            moved = p.moveabsxy(table.s_nXYTableHomeX, get_ypos());
        }
        if (moved != 1)
            return 0;
    }
    if (p.Caps.insertKey) {
        p.SendCommand("RESET\r");
        Clock::sleepMs(kPollMs);
        if (WaitForKey(*this, timeoutSeconds, false) != KeyWait::Pressed)
            return 0;
        return p.SendAndWait("FT=150,1000\r", 1, 30, 1) == kReplyOk ? 1 : 0;
    }
    if (p.Caps.parameter84BeforeInsert)
        p.SendCommand("V84=1\r");
    p.SendCommand("RESET\r");
    p.moveabsxy(table.s_nXYTableHomeX, table.s_nXYTableHomeY);
    Clock::sleepMs(kPollMs);
    if (WaitForKey(*this, timeoutSeconds, true) != KeyWait::Pressed)
        return 0;
    return FindChartEdge(*this);
}

int CZudiruvOperations::AutoPositioning(ZudiruvTarget* target, int mode)
{
    CMeasuringProtocol& p = Protocol;
    if (!target)
        return 0;
    const bool operatorKey = p.Caps.tableTransmission && target->LaserPointer != 1;
    if (p.Caps.tableTransmission) {
        if (operatorKey)
            p.SendCommand("P2\r");
        if (p.Caps.autoPositioningKey)
            WaitForKey(*this, kAutoPositioningKeySeconds, false);
    } else if (p.Caps.camera) {
        return RunAutoPositioning(target, mode);
    }
    const int result = run.s_bCancel != 0 ? 0 : AutoPositioningOnInstrument(target, mode, camera.nAutoPosParam, 1);
    get_xpos();
    get_ypos();
    if (operatorKey)
        p.SendCommand("P3\r");
    return result;
}
