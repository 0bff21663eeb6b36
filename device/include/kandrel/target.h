/* Target records: allocation of their patch rows and the key=value target text. */
#ifndef KANDREL_TARGET_H
#define KANDREL_TARGET_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Allocates or re-sizes the patch rows for the record's geometry; patches keep their row index
   and column. 1 on success, 0 after reporting 0x1301 (memory) or 0x1302 (too many patches). */
KANDREL_API int Zudiruv_InitTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_InitTarget_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Releases the patch rows; the record itself stays the caller's. Always 1. */
KANDREL_API int Zudiruv_FreeTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_FreeTarget_d(ZudiruvTarget* target, ZudiruvDevice device);

/* With mode 1, reverses the row order of every page. Always 1. */
KANDREL_API int Zudiruv_TargetMirror(ZudiruvTarget* target, int mode);
KANDREL_API int Zudiruv_TargetMirror_d(ZudiruvTarget* target, int mode, ZudiruvDevice device);

/* Presets the record, applies the key=value target text at `path` (UTF-8; null reads nothing and
   resets the camera section) and allocates the rows. 1 on success, 0 after a reported error. */
KANDREL_API int Zudiruv_ParseFile(ZudiruvTarget* target, const char* path);
KANDREL_API int Zudiruv_ParseFile_d(ZudiruvTarget* target, const char* path, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
