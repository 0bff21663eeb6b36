// Exports of the XY table family. Plain forms work on the global device instance.
#include "api/ExportForms.h"
#include "kandrel/table.h"

#include <cstdio>

// Passes the table calls of the C interface to the device object: patch positions, moves, target
// insertion and automatic positioning. Moves go directly to the protocol, and the head calls build
// a short text command, sent only if the instrument's capabilities allow it. The other calls use
// member functions of the device. A plain form and its _d twin share one callable and differ only
// in how the device is found.
int GetPatchPosition(ZudiruvTarget* target, int column, int row, int* x, int* y)
{
    return kandrel::OnGlobal(&CZudiruvOperations::GetPatchPosition, target, column, row, x, y);
}

int GetPatchPosition_d(ZudiruvTarget* target, int column, int row, int* x, int* y, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::GetPatchPosition, target, column, row, x, y);
}

namespace {

constexpr auto MoveAbsolute = [](CZudiruvOperations& d, int x, int y) { return d.Protocol.moveabsxy(x, y); };
constexpr auto MoveRelative = [](CZudiruvOperations& d, int dx, int dy) { return d.Protocol.moverelxy(dx, dy); };

// Model-code-50 instruments have no measuring head to move.
void HeadDown(CZudiruvOperations& d, int n)
{
    // The test is on the capability flag, not on a model code. Without it the call does nothing,
    // and as the export returns void, the caller is not told.
    if (!d.Protocol.Caps.headCommands)
        return;
    char command[24];
    // The longest int text has 11 characters (-2147483648), so with D, the carriage return and the
    // terminator the command needs 14 of the 24 bytes.
    std::snprintf(command, sizeof command, "D%i\r", n);
    d.Protocol.SendCommand(command);
}

void HeadUp(CZudiruvOperations& d, int n)
{
    if (d.Protocol.Caps.headCommands)
        d.Protocol.SendCommand(n > 0 ? "U0\r" : "U1\r");
}

} // namespace

void Zudiruv_MH_Down(int n) { kandrel::OnGlobal(HeadDown, n); }
void Zudiruv_MH_Down_d(int n, ZudiruvDevice d) { kandrel::OnDevice(d, HeadDown, n); }
void Zudiruv_MH_Up(int n) { kandrel::OnGlobal(HeadUp, n); }
void Zudiruv_MH_Up_d(int n, ZudiruvDevice d) { kandrel::OnDevice(d, HeadUp, n); }

int Zudiruv_moveabsxy(int x, int y) { return kandrel::OnGlobal(MoveAbsolute, x, y); }
int Zudiruv_moveabsxy_d(int x, int y, ZudiruvDevice d) { return kandrel::OnDevice(d, MoveAbsolute, x, y); }
int Zudiruv_moverelxy(int dx, int dy) { return kandrel::OnGlobal(MoveRelative, dx, dy); }
int Zudiruv_moverelxy_d(int dx, int dy, ZudiruvDevice d) { return kandrel::OnDevice(d, MoveRelative, dx, dy); }
int Zudiruv_get_xpos(void) { return kandrel::OnGlobal(&CZudiruvOperations::get_xpos); }
int Zudiruv_get_xpos_d(ZudiruvDevice d) { return kandrel::OnDevice(d, &CZudiruvOperations::get_xpos); }
int Zudiruv_get_ypos(void) { return kandrel::OnGlobal(&CZudiruvOperations::get_ypos); }
int Zudiruv_get_ypos_d(ZudiruvDevice d) { return kandrel::OnDevice(d, &CZudiruvOperations::get_ypos); }

int Zudiruv_InsertTarget(int timeoutSeconds) { return kandrel::OnGlobal(&CZudiruvOperations::InsertTarget, timeoutSeconds); }
int Zudiruv_InsertTarget_d(int timeoutSeconds, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::InsertTarget, timeoutSeconds);
}
int Zudiruv_AutoPositioning(ZudiruvTarget* target, int mode)
{
    return kandrel::OnGlobal(&CZudiruvOperations::AutoPositioning, target, mode);
}
int Zudiruv_AutoPositioning_d(ZudiruvTarget* target, int mode, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::AutoPositioning, target, mode);
}
