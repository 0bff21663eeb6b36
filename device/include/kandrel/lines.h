/* Line and target measuring. */
#ifndef KANDREL_LINES_H
#define KANDREL_LINES_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Measures line `line` (0-based) of the target's current page: 1 measured, 0 failed or
   cancelled, 2 line index out of range. Each finished patch goes to the progressor as
   (row, column). */
KANDREL_API int Zudiruv_MeasureLine(ZudiruvTarget* target, int line);
KANDREL_API int Zudiruv_MeasureLine_d(ZudiruvTarget* target, int line, ZudiruvDevice device);
/* Measures the target's current page in one call; the result of the last line or step. */
KANDREL_API int Zudiruv_MeasureTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_MeasureTarget_d(ZudiruvTarget* target, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
