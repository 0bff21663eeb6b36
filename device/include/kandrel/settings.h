/* Device settings, one field at a time. */
#ifndef KANDREL_SETTINGS_H
#define KANDREL_SETTINGS_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* Serial number of the identified instrument; empty when none was identified. */
KANDREL_API const char* Zudiruv_Get_s_pSerialNumber2(void);

KANDREL_END_DECLS

#endif
