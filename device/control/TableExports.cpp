// Exports of the XY table family. Plain forms work on the global device instance.
#include "api/ExportForms.h"
#include "kandrel/table.h"

int GetPatchPosition(ZudiruvTarget* target, int column, int row, int* x, int* y)
{
    return kandrel::OnGlobal(&CZudiruvOperations::GetPatchPosition, target, column, row, x, y);
}

int GetPatchPosition_d(ZudiruvTarget* target, int column, int row, int* x, int* y, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::GetPatchPosition, target, column, row, x, y);
}
