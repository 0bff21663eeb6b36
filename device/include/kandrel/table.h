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

/* Absolute move; the library keeps the position limited to the table's maxima. 1 when moved. */
KANDREL_API int Zudiruv_moveabsxy(int x, int y);
KANDREL_API int Zudiruv_moveabsxy_d(int x, int y, ZudiruvDevice device);
/* Relative move; refused (0, nothing sent) when it would leave the table's travel. */
KANDREL_API int Zudiruv_moverelxy(int dx, int dy);
KANDREL_API int Zudiruv_moverelxy_d(int dx, int dy, ZudiruvDevice device);
/* Table position as the instrument reports it, else the last commanded one. */
KANDREL_API int Zudiruv_get_xpos(void);
KANDREL_API int Zudiruv_get_xpos_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_get_ypos(void);
KANDREL_API int Zudiruv_get_ypos_d(ZudiruvDevice device);

/* Waits (at most `timeoutSeconds`) for the operator to insert a target and press the instrument's
   key. 1 when a target was inserted. */
KANDREL_API int Zudiruv_InsertTarget(int timeoutSeconds);
KANDREL_API int Zudiruv_InsertTarget_d(int timeoutSeconds, ZudiruvDevice device);
/* Positions the inserted target automatically; 1 when found and positioned. */
KANDREL_API int Zudiruv_AutoPositioning(ZudiruvTarget* target, int mode);
KANDREL_API int Zudiruv_AutoPositioning_d(ZudiruvTarget* target, int mode, ZudiruvDevice device);

/* Measuring head down ("D<n>") and up ("U0" for n > 0, else "U1"); nothing is sent to a
   model-code-50 instrument. */
KANDREL_API void Zudiruv_MH_Down(int n);
KANDREL_API void Zudiruv_MH_Down_d(int n, ZudiruvDevice device);
KANDREL_API void Zudiruv_MH_Up(int n);
KANDREL_API void Zudiruv_MH_Up_d(int n, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
