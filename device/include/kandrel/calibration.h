/* Calibration and calibration data. */
#ifndef KANDREL_CALIBRATION_H
#define KANDREL_CALIBRATION_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* The current patch record saved to / restored from the SPD file of a slot in the data folder
   ("SPD02_<second serial>_<module>_<slot>.BIN", 15,120 bytes). 1 when done. */
KANDREL_API int Zudiruv_SaveZudiruvdata(int slot);
KANDREL_API int Zudiruv_SaveZudiruvdata_d(ZudiruvDevice device, int slot);
KANDREL_API int Zudiruv_LoadZudiruvdata(int slot);
KANDREL_API int Zudiruv_LoadZudiruvdata_d(ZudiruvDevice device, int slot);

KANDREL_END_DECLS

#endif
