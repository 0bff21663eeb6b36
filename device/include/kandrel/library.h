/* Library lifecycle and version texts. */
#ifndef KANDREL_LIBRARY_H
#define KANDREL_LIBRARY_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

KANDREL_API const char* Zudiruv_Get_s_pDllVersion(void);

/* Initialises the library; 1 sets up the global device instance. */
KANDREL_API int Zudiruv_InitLibrary_d(int useGlobalInstance);

/* The client program's version text (at most 300 characters are kept). */
KANDREL_API int Zudiruv_Set_s_pProgrammVersion(const char* version);

KANDREL_END_DECLS

#endif
