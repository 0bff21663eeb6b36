/* Raw instrument input and output, and the TCP link of network instruments. Commands are ASCII
   texts ending in "\r"; waits return 3 "OK", 4 "ERROR", 100 a data reply or 0 no reply. */
#ifndef KANDREL_LINK_H
#define KANDREL_LINK_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

/* 1 when the command was answered (or skipped as not applicable), 0 otherwise. */
KANDREL_API int Zudiruv_SendCommand(const char* command);
KANDREL_API int Zudiruv_SendCommand_d(const char* command, ZudiruvDevice device);
/* Sends a text without waiting for its reply; 1 sent, 0 not. */
KANDREL_API int Zudiruv_SendString(const char* text);
KANDREL_API int Zudiruv_SendString_d(const char* text, ZudiruvDevice device);
/* Waits for a reply (at least 3 s, 30 s on a network link); keepWaiting ignores data lines. */
KANDREL_API int Zudiruv_WaitFor(int seconds, int keepWaiting);
KANDREL_API int Zudiruv_WaitFor_d(int seconds, int keepWaiting, ZudiruvDevice device);
/* 1 sent, 0 when no port is open. */
KANDREL_API int Zudiruv_PutChar(char character);
KANDREL_API int Zudiruv_PutChar_d(char character, ZudiruvDevice device);
/* 1 key pressed, 0 not, -1 after repeated failures, -2 when cancelled. */
KANDREL_API int Zudiruv_GetKey(void);
KANDREL_API int Zudiruv_GetKey_d(ZudiruvDevice device);
KANDREL_API void Zudiruv_DoEvents(void);
KANDREL_API void Zudiruv_DoEvents_d(ZudiruvDevice device);
/* USB queue counts and event status; 1 when the driver answered. */
KANDREL_API int Zudiruv_GetStatus(unsigned* rxCount, unsigned* txCount, unsigned* events);
KANDREL_API int Zudiruv_GetStatus_d(unsigned* rxCount, unsigned* txCount, unsigned* events, ZudiruvDevice device);
/* Writes the USB driver library's version; 1 when it is recent enough (3.01.12 or later). */
KANDREL_API int Zudiruv_GetUSBDriver(unsigned* version);
KANDREL_API int Zudiruv_GetUSBDriver_d(unsigned* version, ZudiruvDevice device);

KANDREL_API int Zudiruv_OpenTcpConnection(const char* ipAddress, int port);
KANDREL_API int Zudiruv_OpenTcpConnection_d(const char* ipAddress, int port, ZudiruvDevice device);
KANDREL_API int Zudiruv_CheckTcpConnection(void);
KANDREL_API int Zudiruv_CheckTcpConnection_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_CloseTcpConnection(void);
KANDREL_API int Zudiruv_CloseTcpConnection_d(ZudiruvDevice device);
KANDREL_API int Zudiruv_TcpSocketRead(char* buffer, int size, int* received);
KANDREL_API int Zudiruv_TcpSocketRead_d(char* buffer, int size, int* received, ZudiruvDevice device);
KANDREL_API int Zudiruv_TcpSocketWrite(const char* data, int length);
KANDREL_API int Zudiruv_TcpSocketWrite_d(const char* data, int length, ZudiruvDevice device);

KANDREL_END_DECLS

#endif
