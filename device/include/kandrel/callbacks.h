/* Callbacks a client installs on a device object. The library calls them synchronously in the
   thread of the export that is running. */
#ifndef KANDREL_CALLBACKS_H
#define KANDREL_CALLBACKS_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* First in the report chain; a non-zero result ends the chain. */
typedef int (*ZudiruvErrorHandler)(const char* text);

/* Every reported message and every debug text of the library. */
typedef void (*ZudiruvDebugMessageHandler)(const char* text);

/* Receives the message with its "%s" placeholders still in place, the null-terminated parameter
   list and the user value given at installation; its result is the report's result. */
typedef int (*ZudiruvWarningBoxHandler)(const char* text, const char** parameters, void* userValue);

/* Keeps the client's user interface alive during long waits. */
typedef void (*ZudiruvDoEventsHandler)(void);

/* Called by line and target measuring after each patch record is stored. */
typedef void (*ZudiruvProgressor)(int row, int column);

/* Replace the socket read and write of a TCP link when installed. */
typedef int (*ZudiruvReadHandler)(char* buffer, int count, int* received);
typedef int (*ZudiruvWriteHandler)(const char* data, int length);

KANDREL_END_DECLS

#endif
