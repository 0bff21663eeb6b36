/* Library lifecycle and version texts. */
#ifndef KANDREL_LIBRARY_H
#define KANDREL_LIBRARY_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

KANDREL_API const char* Zudiruv_Get_s_pDllVersion(void);

KANDREL_END_DECLS

#endif
