// Exports of line and target measuring.
#include "api/ExportForms.h"
#include "kandrel/lines.h"

// The result is that of the member function, or 0 without a global instance; `target` and `line`
// are not checked at this level.
int Zudiruv_MeasureLine(ZudiruvTarget* target, int line)
{
    return kandrel::OnGlobal(&CZudiruvOperations::MeasureLine, target, line);
}

int Zudiruv_MeasureLine_d(ZudiruvTarget* target, int line, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &CZudiruvOperations::MeasureLine, target, line);
}

int Zudiruv_MeasureTarget(ZudiruvTarget* target)
{
    return kandrel::OnGlobal(&CZudiruvOperations::MeasureTarget, target);
}

// Measures on the given device and leaves the global instance alone; a null handle gives 0 and the
// target stays as it was.
int Zudiruv_MeasureTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &CZudiruvOperations::MeasureTarget, target);
}
