/* XY table motion and patch positions. */
#ifndef KANDREL_TABLE_H
#define KANDREL_TABLE_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Table position of patch (column, row) of the target: from the recognised patch list, the
   handheld unit's millimetre grid or the chart's corner points, by model. 1 when computed. */
KANDREL_API int GetPatchPosition(ZudiruvTarget* target, int column, int row, int* x, int* y);
KANDREL_API int GetPatchPosition_d(ZudiruvTarget* target, int column, int row, int* x, int* y, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
