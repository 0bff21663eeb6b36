/* Library lifecycle, the global device instance, version texts and the exported name tables. */
#ifndef KANDREL_LIBRARY_H
#define KANDREL_LIBRARY_H

#include "kandrel/export.h"

#include <stdint.h>

KANDREL_BEGIN_DECLS

/* Mode 0 enumerates the attached USB instruments; any other mode makes one unconnected global
   instance. The result carries no meaning beyond the cases a client never needs. */
KANDREL_API int64_t Zudiruv_InitLibrary_d(int mode);
/* Closes and drops the library's device objects; leaves a fresh unconnected global instance
   unless Zudiruv_Set_s_bCloseLibrary was given a non-zero value. */
KANDREL_API void Zudiruv_CleanLibrary_d(void);
/* Closes the global instance's instrument link and cleans the library; always 1. */
KANDREL_API int Zudiruv_Close(void);
/* Closes the given device's instrument link only; 0 for a null device. */
KANDREL_API int Zudiruv_Close_d(ZudiruvDevice device);
KANDREL_API void Zudiruv_Set_s_bCloseLibrary(int closeLibrary);
KANDREL_API int Zudiruv_Get_s_bLibraryInitialized(void);
KANDREL_API int Zudiruv_Get_s_bSingleConnection_d(void);

KANDREL_API const char* Zudiruv_Get_s_pDllVersion(void);
/* Copies at most 299 characters. */
KANDREL_API void Zudiruv_Set_s_pProgrammVersion(const char* version);
KANDREL_API const char* Zudiruv_Get_s_pProgrammVersion(void);

/* The global instance; the handle also reads as the instrument's model text. */
KANDREL_API ZudiruvDevice Zudiruv_Get_Device_d(void);
KANDREL_API ZudiruvDevice Zudiruv_Get_s_pModel(void);
KANDREL_API ZudiruvDevice Zudiruv_Get_s_pModel_d(ZudiruvDevice device);

KANDREL_API void Zudiruv_SetTransLambdaPrecalcFlag(void);

/* The client's choice of serial driver, reported back; nothing in the library depends on it. */
KANDREL_API void Zudiruv_Set_UseSerialDriver(int use);
KANDREL_API int Zudiruv_Get_UseSerialDriver(void);

/* Name tables, indexed like the matching settings. */
KANDREL_API extern const char* const s_pIlluminant[5];  /* s_nIlluminant */
KANDREL_API extern const char* const s_pObserver[2];    /* s_nObserver */
KANDREL_API extern const char* const s_pDensityName[5]; /* density standards 0 to 4 */
KANDREL_API extern const char* const s_pLightSource[10];

/* An index outside the table gives an empty text. */
KANDREL_API const char* Zudiruv_Get_s_pIlluminant(int index);
KANDREL_API const char* Zudiruv_Get_s_pObserver(int index);
/* The first density standard's name. */
KANDREL_API const char* Zudiruv_Get_s_pDensityName(void);

KANDREL_END_DECLS

#endif
