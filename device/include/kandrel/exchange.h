/* Saving a measured target in the layout it names, and merging the exports with the chart's
 * reference file for a profiling program. */
#ifndef KANDREL_EXCHANGE_H
#define KANDREL_EXCHANGE_H

#include "kandrel/export.h"
#include "kandrel/records.h"

KANDREL_BEGIN_DECLS

/* Writes the files of the layout named by the target's File_Format to its Output_File_Name;
 * 1 when every file asked for was written, else 0. The plain form works on the global device. */
KANDREL_API int Zudiruv_SaveTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_SaveTarget_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Joins the reference file and the text exports into the merged profiling file and its ".CIE"
 * copy; relative export names are taken from `folder`. 1 when both files were written. */
KANDREL_API int Zudiruv_MergeProfileData(ZudiruvTarget* target, const char* folder);
KANDREL_API int Zudiruv_MergeProfileData_d(ZudiruvTarget* target, const char* folder, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
