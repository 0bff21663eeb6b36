/*
 * Releases the FTDI handle an entry still holds at destruction.
 */
#include "object/DeviceConnectionInfo.h"

#include "link/FtdiLibrary.h"

DeviceConnectionInfo::~DeviceConnectionInfo()
{
    if (hFtdi)
        kandrel::CloseFtdiDevice(hFtdi);
}
