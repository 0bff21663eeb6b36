/* Spot measurement and the reception of measurement data. */
#ifndef KANDREL_MEASURE_H
#define KANDREL_MEASURE_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* One measurement into the current patch record ("M" command number from the mode: 0 sends 1,
   1 sends 0, 2 and more as they are). 1 when measured. */
KANDREL_API int Zudiruv_Measure(int mode);
KANDREL_API int Zudiruv_Measure_d(int mode, ZudiruvDevice device);
/* Waits for a measurement the operator starts at the instrument (no start command). */
KANDREL_API int Zudiruv_MeasureSpotMode(void);
KANDREL_API int Zudiruv_MeasureSpotMode_d(ZudiruvDevice device);
/* Polls up to 3 s for a data block; the result of the last poll. */
KANDREL_API int Zudiruv_WaitMeasurement(void);
KANDREL_API int Zudiruv_WaitMeasurement_d(ZudiruvDevice device);
/* One reception step; *value is the block's header number when the step returned non-zero. */
KANDREL_API int Zudiruv_QueryMeasure(int* value);
KANDREL_API int Zudiruv_QueryMeasure_d(int* value, ZudiruvDevice device);
/* Spot mode of the handheld and vq units. */
KANDREL_API int Zudiruv_EnableSpotMode(int condition);
KANDREL_API int Zudiruv_EnableSpotMode_d(int condition, ZudiruvDevice device);
KANDREL_API int Zudiruv_DisableSpotMode(void);
KANDREL_API int Zudiruv_DisableSpotMode_d(ZudiruvDevice device);
/* Reads one byte from the instrument; 1 when one was read. */
KANDREL_API int Zudiruv_GetChar(char* c, int* count);
KANDREL_API int Zudiruv_GetChar_d(char* c, int* count, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
