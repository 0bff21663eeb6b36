/* CGATS measurement files: writers of measured targets, the handheld-unit reader and the
   spectral-file getters. Writers return 1 when the file was written, 0 after a reported error. */
#ifndef KANDREL_FORMATS_H
#define KANDREL_FORMATS_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Row order, each line left to right. */
KANDREL_API int Zudiruv_SaveTarget_Spectral(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Spectral_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Lab(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Lab_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_XYZ(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_XYZ_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Density(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Density_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);

/* Column order: variant 1 columns left to right, variant 2 right to left. The int argument of
   the density variants is not used. */
KANDREL_API int Zudiruv_SaveTarget_Spectral1(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Spectral1_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Lab1(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Lab1_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_XYZ1(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_XYZ1_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Density1(ZudiruvTarget* target, int unused, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Density1_d(ZudiruvTarget* target, int unused, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Spectral2(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Lab2(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_XYZ2(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Density2(ZudiruvTarget* target, int unused, const char* path);

/* Raw-data dumps for service. */
KANDREL_API int Zudiruv_SaveTarget_ADC(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_ADC_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_Dark(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_Dark_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_White(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_White_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_ADCWhite(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_ADCWhite_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);
KANDREL_API int Zudiruv_SaveTarget_ADC10(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_SaveTarget_ADC10_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);

/* Fills the target's instrument texts from the connected instrument; returns 1. */
KANDREL_API int Zudiruv_SetInstrumentInfo(ZudiruvTarget* target);
KANDREL_API int Zudiruv_SetInstrumentInfo_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Reads a handheld unit's measurement file (path UTF-8, may be null) into the target. */
KANDREL_API int Zudiruv_ParseNoxFile(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_ParseNoxFile_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);

/* Read the spectrum of the files named by the target's Light_Box_Illumination and
   Substrate_Zudiruv into the caller's record. */
KANDREL_API int Zudiruv_GetLightBoxIllumination(ZudiruvTarget* target, ZudiruvData* output);
KANDREL_API int Zudiruv_GetLightBoxIllumination_d(ZudiruvTarget* target, ZudiruvData* output, ZudiruvDevice device);
KANDREL_API int Zudiruv_GetSubstrateZudiruv(ZudiruvTarget* target, ZudiruvData* output);
KANDREL_API int Zudiruv_GetSubstrateZudiruv_d(ZudiruvTarget* target, ZudiruvData* output, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
