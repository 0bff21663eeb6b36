/* Saving a measured target in the layout it names, and merging the exports with the chart's
 * reference file for a profiling program. */
#ifndef KANDREL_EXCHANGE_H
#define KANDREL_EXCHANGE_H

#include "kandrel/export.h"
#include "kandrel/records.h"

#include <stddef.h>

KANDREL_BEGIN_DECLS

/* Writes the files of the layout named by the target's File_Format to its Output_File_Name;
 * 1 when every file asked for was written, else 0. The plain form works on the global device. */
KANDREL_API int Zudiruv_SaveTarget(ZudiruvTarget* target);
KANDREL_API int Zudiruv_SaveTarget_d(ZudiruvTarget* target, ZudiruvDevice device);

/* Joins the reference file and the text exports into the merged profiling file and its ".CIE"
 * copy; relative export names are taken from `folder`. The record is the chart measured: its layout
 * and grid pair the reference's rows with the patches as Zudiruv_MergeChartProfileData does. 1 when
 * both files were written. */
KANDREL_API int Zudiruv_MergeProfileData(ZudiruvTarget* target, const char* folder);
KANDREL_API int Zudiruv_MergeProfileData_d(ZudiruvTarget* target, const char* folder, ZudiruvDevice device);

/* Zudiruv_SaveTarget with the names given as values: `output` is the path of the output without
 * extension, `extension` the one taken when `output` has none, `reference` the reference file of
 * the layouts that read one (NULL for none); `alsoLab` 1 writes the L*a*b* export of the layout
 * also when the record's Save_Lab is not 1 (the profile merge reads it). The record's
 * Output_File_Name, Output_File_Name_Ext, Reference_File_Name and save flags are neither read for
 * names nor changed. 1 when every file asked for was written. */
KANDREL_API int Zudiruv_SaveTargetNamed(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab);
KANDREL_API int Zudiruv_SaveTargetNamed_d(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, ZudiruvDevice device);

/* Zudiruv_SaveTargetNamed for files written in another layout than the chart's own (the files of
 * the default layout that a chart laid out for another program keeps beside that program's file):
 * the CxF3 file pairs the rows of `reference` with the patches as a chart of the layout
 * `pairingLayout` pairs them (a DuPont Cromanet CS chart by their ROW and COL), as every other file
 * of the measurement does; NULL or empty: as the record's own layout. */
KANDREL_API int Zudiruv_SaveTargetPaired(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, const char* pairingLayout);
KANDREL_API int Zudiruv_SaveTargetPaired_d(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, const char* pairingLayout, ZudiruvDevice device);

/* Zudiruv_MergeProfileData with the names given as values and no record: `reference` is the
 * reference file, `output` the base of the text exports, `profile` the merged file's name (NULL or
 * empty: taken from `output`). The path of the ".CIE" file written goes to `ciePath` (cut to
 * `capacity` - 1 bytes; NULL when not wanted). 1 when both files were written, else 0. */
KANDREL_API int Zudiruv_MergeProfileDataNamed(const char* folder, const char* reference, const char* output,
    const char* profile, char* ciePath, size_t capacity);
KANDREL_API int Zudiruv_MergeProfileDataNamed_d(const char* folder, const char* reference, const char* output,
    const char* profile, char* ciePath, size_t capacity, ZudiruvDevice device);

/* Zudiruv_MergeProfileDataNamed for a measurement of the chart `chart`, whose record gives its
 * layout (File_Format) and grid (Patches_X, Patches_Y, Number_of_Pages, Number_of_Patches); nothing
 * else of it is read. The reference's rows pair with the patches as every file of the measurement
 * pairs them: by order, or, for a chart laid out for DuPont Cromanet CS whose reference names each
 * row's patch by ROW and COL, by those; the Lab export (of the default layout) names its patches
 * by SAMPLE_ID row by row. A NULL `chart` merges as Zudiruv_MergeProfileDataNamed does. */
KANDREL_API int Zudiruv_MergeChartProfileData(const ZudiruvTarget* chart, const char* folder, const char* reference,
    const char* output, const char* profile, char* ciePath, size_t capacity);
KANDREL_API int Zudiruv_MergeChartProfileData_d(const ZudiruvTarget* chart, const char* folder, const char* reference,
    const char* output, const char* profile, char* ciePath, size_t capacity, ZudiruvDevice device);

/* Whether the profile merge takes the file at `reference` as its reference chart, reading it by
 * its field names: 1 when it does; 0 when it refuses it (a device value that is no number, a row
 * of fewer cells than the fields, no data format), -1 when the file cannot be read. Why goes to
 * `fault` (cut to `capacity` - 1 bytes; NULL when not wanted; empty after 1), a refused row by its
 * number and field: "row 1: CMYK_C \"x\" is no number". Reports nothing, writes nothing. */
KANDREL_API int Zudiruv_CheckProfileReference(const char* reference, char* fault, size_t capacity);

KANDREL_END_DECLS

#endif
