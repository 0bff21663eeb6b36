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

/* The device takes the target's continuous-measurement mode and CF option and keeps the target
   as the one its calibration works for. */
KANDREL_API void Zudiruv_UpdateTargetData(ZudiruvTarget* target);
/* Continuous-measurement mode 0, CF option 1. */
KANDREL_API void Zudiruv_ResetTargetData(void);

/* The patch record at (page, column, row); page 0 counts as page 1. Null outside the target's
   pages, columns or rows, and for the twin when no global instance exists. */
KANDREL_API ZudiruvData* Zudiruv_Get_s_ZudiruvTargetSD(ZudiruvTarget* target, int page, int column, int row);
KANDREL_API ZudiruvData* Zudiruv_Get_s_ZudiruvTargetSD_d(ZudiruvTarget* target, int page, int column, int row);

KANDREL_END_DECLS

#endif
