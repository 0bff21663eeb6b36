/* Kandrelvlt64: the output-control report library. The one header a client includes. */
#ifndef KANDRELVLT_KANDRELVLT_H
#define KANDRELVLT_KANDRELVLT_H

#if defined(KANDRELVLT_BUILDING)
#define KANDRELVLT_API __attribute__((visibility("default")))
#else
#define KANDRELVLT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives each error text of a report run; the text lives only for the call. The result is not used. */
typedef int (*VltErrorHandler)(const char* text);

/* Installs the handler process-wide, replacing any earlier one (null removes it). Returns 1. */
KANDRELVLT_API int Zudiruv_VLT_SetErrorHandler(VltErrorHandler handler);

/* Receives each note of a report run: something the run decided by itself that is no error (a chart
   layout without a placement of its own, its rows placed row by row). The text lives only for the
   call. Notes never reach the error handler, whose last text a client shows when a run fails. */
typedef void (*VltNoteHandler)(const char* text);

/* Installs the note handler process-wide, replacing any earlier one (null removes it); a run takes
   the handler in force when it starts. Without one, a note goes to stderr. Returns 1. */
KANDRELVLT_API int Zudiruv_VLT_SetNoteHandler(VltNoteHandler handler);

/* The product name, a blank and the version text of the calling program; it becomes part of the
   report's creator. Texts crossing this interface are UTF-8. */
KANDRELVLT_API void Zudiruv_VLT_SetAppVersion(const char* text);

/* Reads the job file, its references and tolerance set (paths beginning "Tolerances",
   "VLTReferences" or "References" lie below `folder`, the VLT folder) and the measurement
   <measurementPath>.cxf, evaluates it and writes <measurementPath>.xml. 1 when the report was
   made; 0 otherwise, after the installed handler received the reason. Never links an instrument. */
KANDRELVLT_API unsigned char Zudiruv_Generate_Xml_VltReport(const char* jobFile, const char* measurementPath,
                                                           const char* folder);

/* Fills s_pDll_VLT_Version with "Kandrelvlt Version: <version>" and returns it. */
KANDRELVLT_API const char* Zudiruv_Get_s_pDll_VLT_Version(void);

/* The version text; empty until Zudiruv_Get_s_pDll_VLT_Version has run once. */
KANDRELVLT_API extern char s_pDll_VLT_Version[32];

#ifdef __cplusplus
}
#endif

#endif
