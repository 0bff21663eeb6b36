/* Error reporting and client callbacks. Every numbered report goes along the chain: the error
   handler (a non-zero result ends it), the global instance's debug-message handler, the
   warning-box handler (when installed with a non-null user value); otherwise the reporting
   device's own debug-message handler, and stderr only when no handler received the text at all.
   Setters return 1; their _d twins return 0 for a null device. Installing null removes a
   handler. */
#ifndef KANDREL_ERRORS_H
#define KANDREL_ERRORS_H

#include "kandrel/callbacks.h"
#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

KANDREL_API int Zudiruv_SetErrorHandler(ZudiruvErrorHandler handler);
KANDREL_API int Zudiruv_SetErrorHandler_d(ZudiruvErrorHandler handler, ZudiruvDevice device);
KANDREL_API int Zudiruv_SetDoEventsHandler(ZudiruvDoEventsHandler handler);
KANDREL_API int Zudiruv_SetDoEventsHandler_d(ZudiruvDoEventsHandler handler, ZudiruvDevice device);
KANDREL_API int Zudiruv_SetDebugMessageHandler(ZudiruvDebugMessageHandler handler);
KANDREL_API int Zudiruv_SetDebugMessageHandler_d(ZudiruvDebugMessageHandler handler, ZudiruvDevice device);
/* The handler is called only while both it and the user value are non-null. */
KANDREL_API int Zudiruv_SetWarningBoxHandler(ZudiruvWarningBoxHandler handler, void* userValue);
KANDREL_API void Zudiruv_SetProgressor(ZudiruvProgressor progressor);
KANDREL_API void Zudiruv_SetProgressor_d(ZudiruvProgressor progressor, ZudiruvDevice device);
KANDREL_API int Zudiruv_SetZudiruv_ReadHandler(ZudiruvReadHandler handler);
KANDREL_API int Zudiruv_SetZudiruv_ReadHandler_d(ZudiruvReadHandler handler, ZudiruvDevice device);
KANDREL_API int Zudiruv_SetZudiruv_WriteHandler(ZudiruvWriteHandler handler);
KANDREL_API int Zudiruv_SetZudiruv_WriteHandler_d(ZudiruvWriteHandler handler, ZudiruvDevice device);

/* Passes the text to the debug-message handler of the global instance (twin: of the device). */
KANDREL_API void DebugMessage(const char* text);
KANDREL_API void DebugMessage_d(const char* text, ZudiruvDevice device);

/* The last reported error number, which is cleared by reading it. */
KANDREL_API int Zudiruv_ErrorGetLast(void);
KANDREL_API int Zudiruv_ErrorGetLast_d(ZudiruvDevice device);
KANDREL_API void Zudiruv_ErrorSetCode(int code);
KANDREL_API void Zudiruv_ErrorSetCode_d(ZudiruvDevice device, int code);
/* Reply code of the last instrument command. */
KANDREL_API int Zudiruv_Get_nReturnCode(void);
KANDREL_API int Zudiruv_Get_nReturnCode_d(ZudiruvDevice device);

KANDREL_END_DECLS

#endif
