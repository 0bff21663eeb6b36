// Line and target measuring entry points, dispatched by model: the handheld unit and the network
// unit scan a line themselves, every other model is a table the library drives.
#include "control/LineMeasuring.h"

#include "object/ZudiruvOperations.h"

using namespace kandrel;

namespace {

// Routes a line or a whole target to the driver that suits the model's capabilities. Units that
// scan for themselves leave early, and the remaining models go through the unit check, the
// optional pointer commands and the table driver. A null target or a failed unit check ends in 0
// before any of the measuring commands here is sent.
bool TableLineModel(const CZudiruvOperations& d)
{
    return d.Protocol.Caps.columnLines;
}

bool UsesPointer(const CZudiruvOperations& d, const ZudiruvTarget& t)
{
    return TableLineModel(d) && t.LaserPointer != 1;
}

} // namespace

int CZudiruvOperations::MeasureLine(ZudiruvTarget* target, int line)
{
    if (!target)
        return 0;
    if (Protocol.Caps.handheld)
        return Protocol.MeasureLineNox(target, line);
    if (Protocol.Caps.vqLine)
        return Protocol.MeasureLineVq(target, line);
    if (Protocol.Caps.checksUnits && !CheckUnitsAttached())
        return 0;
    const int lines = target->Fast_Measuring_Mode != 0 && TableLineModel(*this) ? target->Patches_X : target->Patches_Y;
    if (line < 0 || line >= lines)
        return 2;
    if (UsesPointer(*this, *target))
        Protocol.SendCommand("P2\r");
    target->Current_Row = line;
    const int result = Protocol.MeasureTableLine(target);
    if (UsesPointer(*this, *target))
        Protocol.SendCommand("P3\r");
    if (lines::NewRecognition(*target) == 1)
        lines::NewRecognition(*target) = 0;
    return result;
}

int CZudiruvOperations::MeasureTarget(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    // Lines run from the last down to 0 and stop at the first result other than 1, which is
    // returned.
    if (Protocol.Caps.handheld) {
        int result = 1;
        for (int line = target->Patches_Y - 1; line >= 0; --line)
            if ((result = MeasureLine(target, line)) != 1)
                break;
        return result;
    }
    if (Protocol.Caps.checksUnits && !CheckUnitsAttached())
        return 0;
    if (UsesPointer(*this, *target))
        Protocol.SendCommand("P2\r");
    const int result = Protocol.MeasureTableTarget(target);
    Protocol.nLineState = 0;
    if (UsesPointer(*this, *target))
        Protocol.SendCommand("P3\r");
    return result;
}
