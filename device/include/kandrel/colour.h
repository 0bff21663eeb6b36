/* Spectral processing and colour values of the current patch record. */
#ifndef KANDREL_COLOUR_H
#define KANDREL_COLOUR_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Raw counts of the current record to spectrum and colour values; always 1. */
KANDREL_API int Zudiruv_CalculateAll(void);
KANDREL_API int Zudiruv_CalculateAll_d(ZudiruvDevice device);

/* Colour values of the current record for an illuminant (0 A, 1 C, 2 D65, 3 D50, 4 D55) and an
   observer (0 two degrees, 1 ten degrees); 0 when an index names no table. */
KANDREL_API int Zudiruv_CalculateColorVal(int illuminant, int observer);
KANDREL_API int Zudiruv_CalculateColorVal_d(int illuminant, int observer, ZudiruvDevice device);
/* The same for the patch record the caller gives; the device's current record is left alone. 0 also
   for a null record. */
KANDREL_API int Zudiruv_CalculateColorValOf(ZudiruvData* record, int illuminant, int observer);
KANDREL_API int Zudiruv_CalculateColorValOf_d(ZudiruvData* record, int illuminant, int observer, ZudiruvDevice device);

/* Correlated colour temperature in kelvin, 0 when none is found. Converts the record's spectrum
   to relative power and leaves L*, a*, b* marked invalid. */
KANDREL_API int Zudiruv_CalculateColorTemperature(int illuminant, int observer);
KANDREL_API int Zudiruv_CalculateColorTemperature_d(int illuminant, int observer, ZudiruvDevice device);

/* Sensor pixel <-> wavelength in nm with the device's calibration. LambdaToDnr returns -1 below
   pixel 0 for polynomial calibrations. */
KANDREL_API double DnrToLambda(int pixel, int modelCode);
KANDREL_API double DnrToLambda_d(int pixel, int modelCode, ZudiruvDevice device);
KANDREL_API double fDnrToLambda(double pixel, int modelCode);
KANDREL_API double fDnrToLambda_d(double pixel, int modelCode, ZudiruvDevice device);
KANDREL_API double LambdaToDnr(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion);
KANDREL_API double LambdaToDnr_d(double wavelength, int modelCode, const char* serialNumber, double firmwareVersion,
                                 ZudiruvDevice device);

KANDREL_END_DECLS

#endif
