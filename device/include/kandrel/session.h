/* Connecting to an instrument, its session, its parameters and how it measures: measurement
 * condition, aperture, reflection or transmission. */
#ifndef KANDREL_SESSION_H
#define KANDREL_SESSION_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Probes for an instrument (port 0 USB, else the COM port; baud rate 0 finds the rate) and closes
   the link again; 1 when an instrument answered. */
KANDREL_API int Zudiruv_GetInstrument(int port, int baudRate);
KANDREL_API int Zudiruv_GetInstrument_d(int port, int baudRate, ZudiruvDevice device);
/* Opens the session: link, identification, parameters, calibration data; 1 when open. */
KANDREL_API int Zudiruv_Init(int port, int baudRate);
KANDREL_API int Zudiruv_Init_d(int port, int baudRate, ZudiruvDevice device);
/* Sends "V<number>=<value>"; 1 also when the firmware has no such parameter. */
/* Firmware version (major*100 + decimals) and model code (1000 or 50) of the identified
   instrument. */
KANDREL_API int Zudiruv_FirmwareVersion(void);
KANDREL_API int Zudiruv_FirmwareVersion_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_GetModel(void);
KANDREL_API int Zudiruv_GetModel_d(ZudiruvDevice device);

/* Property bits of the identified instrument. */
#define ZUDIRUV_PROPERTY_CAMERA 0x1       /* takes camera images of what lies on its table */
#define ZUDIRUV_PROPERTY_SENSING_UNIT 0x2 /* its sensing unit, which holds the camera, is attached */
/* 1 when every bit of `mask` is set in the identified instrument's property bits, else 0 (also
   for a null device). */
KANDREL_API int Zudiruv_GetInstrumentProperty(int mask);
KANDREL_API int Zudiruv_GetInstrumentProperty_d(int mask, ZudiruvDevice device);

KANDREL_API int Zudiruv_SetParameter(int number, int value);
KANDREL_API int Zudiruv_SetParameter_d(int number, int value, ZudiruvDevice device);
/* Number of parameter lines evaluated; 0 on failure. */
KANDREL_API int Zudiruv_LoadParameters(void);
KANDREL_API int Zudiruv_LoadParameters_d(ZudiruvDevice device);
/* Loads the section `moduleNumber` of a parameter file without an instrument. */
KANDREL_API int Zudiruv_LoadParameters_m(const char* moduleNumber, const char* parameterFile);

KANDREL_API int Zudiruv_SetMeasurementCondition(int condition);
KANDREL_API int Zudiruv_SetMeasurementCondition_d(ZudiruvDevice device, int condition);
KANDREL_API int Zudiruv_GetMeasurementCondition(void);
/* 4 for a null device. */
KANDREL_API int Zudiruv_GetMeasurementCondition_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_SetMultiMeasurementCondition(int value);
KANDREL_API int Zudiruv_SetMultiMeasurementCondition_d(ZudiruvDevice device, int value);
KANDREL_API int Zudiruv_GetMultiMeasurementCondition(void);
KANDREL_API int Zudiruv_GetMultiMeasurementCondition_d(ZudiruvDevice device);
/* Recomputes the measured patches of a three-condition target for M0, M1 or M2. */
KANDREL_API int Zudiruv_SwitchToMeasurementCondition(ZudiruvTarget* target, int condition);
KANDREL_API int Zudiruv_SwitchToMeasurementCondition_d(ZudiruvDevice device, ZudiruvTarget* target, int condition);
KANDREL_API int Zudiruv_SwitchToMeasurementCondition_SD(ZudiruvData* record, int condition);
KANDREL_API int Zudiruv_SwitchToMeasurementCondition_SD_d(ZudiruvDevice device, ZudiruvData* record, int condition);

/* 1 when the aperture was set or is in place already, 0 when it cannot be set. */
KANDREL_API int Zudiruv_SetAperture(int millimetres);
KANDREL_API int Zudiruv_SetAperture_d(int millimetres, ZudiruvDevice device);
KANDREL_API double Zudiruv_GetAperture(void);
KANDREL_API double Zudiruv_GetAperture_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_SetTransmission(int number);
KANDREL_API int Zudiruv_SetTransmission_d(int number, ZudiruvDevice device);
KANDREL_API int Zudiruv_SetReflection(int ignored);
KANDREL_API int Zudiruv_SetReflection_d(int ignored, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
