/* Device lists: USB instruments found by enumeration, registered network instruments, and the
   choice of the global device instance. */
#ifndef KANDREL_DEVICES_H
#define KANDREL_DEVICES_H

#include "kandrel/export.h"

KANDREL_BEGIN_DECLS

KANDREL_API unsigned Zudiruv_Get_uNumUSBDevices_d(void);
/* Null for an index outside the list. */
KANDREL_API ZudiruvDevice Zudiruv_Get_USBDeviceByIndex_d(int index);
/* Writes at most 64 characters with the terminator; an empty text for an index outside the list. */
KANDREL_API void Zudiruv_Get_USBDeviceDescriptionByIndex_d(unsigned index, char* description);
/* The first USB instrument whose description equals the text exactly, or null. */
KANDREL_API ZudiruvDevice Zudiruv_Get_USBDeviceByDescription_d(const char* description);

/* Registers an empty network entry and returns its index in the TCP list. */
KANDREL_API int Zudiruv_CreateTCPDevice_d(void);
/* Closes and drops the device object; its entry stays listed. 1 removed, 0 not registered. */
KANDREL_API int Zudiruv_RemoveTCPDevice_d(ZudiruvDevice device);
KANDREL_API unsigned Zudiruv_Get_uNumTCPDevices_d(void);
KANDREL_API ZudiruvDevice Zudiruv_Get_TCPDeviceByIndex_d(int index);

/* Makes a registered device the global instance and returns the global instance. */
KANDREL_API ZudiruvDevice Zudiruv_Set_GlobalDeviceInstance_d(ZudiruvDevice device);
KANDREL_API ZudiruvDevice Zudiruv_CreateUnconnectedGlobalDeviceInstance_d(void);

/* Baud rate of the open link; -1 without a global instance, 0 for a null device. */
KANDREL_API int Zudiruv_Get_ActualBaudRate(void);
KANDREL_API int Zudiruv_Get_ActualBaudRate_d(ZudiruvDevice device);

KANDREL_END_DECLS

#endif
