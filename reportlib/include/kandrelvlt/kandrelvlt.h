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

/* Fills s_pDll_VLT_Version with "Kandrelvlt Version: <version>" and returns it. */
KANDRELVLT_API const char* Zudiruv_Get_s_pDll_VLT_Version(void);

/* The version text; empty until Zudiruv_Get_s_pDll_VLT_Version has run once. */
KANDRELVLT_API extern char s_pDll_VLT_Version[32];

#ifdef __cplusplus
}
#endif

#endif
