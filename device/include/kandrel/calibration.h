/* Calibration and calibration data. */
#ifndef KANDREL_CALIBRATION_H
#define KANDREL_CALIBRATION_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* White calibration of the current measuring mode (dark and white reading). 1 when calibrated. */
KANDREL_API int Zudiruv_Calibrate(void);
KANDREL_API int Zudiruv_Calibrate_d(ZudiruvDevice device);
/* Transmission reference where the table stands (network units). */
KANDREL_API int Zudiruv_CalibrateOnActualPosition(void);
KANDREL_API int Zudiruv_CalibrateOnActualPosition_d(ZudiruvDevice device);
/* The current raw counts (a white reading) made the white reference. */
KANDREL_API int Zudiruv_Saveref(void);
KANDREL_API int Zudiruv_Saveref_d(ZudiruvDevice device);
/* A dark reading into the dark counts; retried at most three times. */
KANDREL_API int Zudiruv_GetDark(void);
KANDREL_API int Zudiruv_GetDark_d(ZudiruvDevice device);
/* State of the reference-white slider, -1 when unknown. */
KANDREL_API int Zudiruv_GetReferenceWhiteSwitch(void);
KANDREL_API int Zudiruv_GetReferenceWhiteSwitch_d(ZudiruvDevice device);
/* Which way the white-reference switch of a vq unit turned, from the loaded parameters: 2 when
   switch value A exceeds B, 1 when it is below, 0 when equal and for every other model. */
KANDREL_API int Zudiruv_GetReferenceWhiteSwitchType(void);
KANDREL_API int Zudiruv_GetReferenceWhiteSwitchType_d(ZudiruvDevice device);
/* Measures the white data and writes them to the calibration-data file (null: the default
   "Zudiruv_Data.txt" in the data folder). 1 when written. */
KANDREL_API int Zudiruv_GetCalibrationData(const char* path);
KANDREL_API int Zudiruv_GetCalibrationData_d(const char* path, ZudiruvDevice device);
/* Measures the absolute transmission white for the next transmission calibration. */
KANDREL_API int Zudiruv_GetTransmissionAbsCalibrationData(int prompt);

/* The current patch record saved to / restored from the SPD file of a slot in the data folder
   ("SPD02_<second serial>_<module>_<slot>.BIN", 15,120 bytes). 1 when done. */
KANDREL_API int Zudiruv_SaveZudiruvdata(int slot);
KANDREL_API int Zudiruv_SaveZudiruvdata_d(ZudiruvDevice device, int slot);
KANDREL_API int Zudiruv_LoadZudiruvdata(int slot);
KANDREL_API int Zudiruv_LoadZudiruvdata_d(ZudiruvDevice device, int slot);

KANDREL_END_DECLS

#endif
