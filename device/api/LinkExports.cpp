// Exports of the raw input and output and TCP families: each forwards to the device object.
#include "kandrel/link.h"

#include "object/DeviceConnectionInfo.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "link/FtdiLibrary.h"
#include "object/DebugMessage.h"

namespace {

// An unchecked cast: each caller tests the handle for null before it uses the result.
CZudiruvOperations* Device(ZudiruvDevice handle)
{
    return static_cast<CZudiruvOperations*>(handle);
}

} // namespace

extern "C" {

KANDREL_API int Zudiruv_SendCommand_d(const char* command, ZudiruvDevice device)
{
    // A null command or device gives 0 and nothing is sent.
    return device && command ? Device(device)->Protocol.SendCommand(command) : 0;
}

KANDREL_API int Zudiruv_SendCommand(const char* command)
{
    return Zudiruv_SendCommand_d(command, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_SendString_d(const char* text, ZudiruvDevice device)
{
    return device && text ? Device(device)->Protocol.SendString(text) : 0;
}

KANDREL_API int Zudiruv_SendString(const char* text)
{
    return Zudiruv_SendString_d(text, GlobalDeviceInstance);
}

// Returns the protocol's code unchanged; a 0 can also mean that there was no device to wait on.
KANDREL_API int Zudiruv_WaitFor_d(int seconds, int keepWaiting, ZudiruvDevice device)
{
    if (!device)
        return 0;
    const int code = Device(device)->Protocol.WaitFor(seconds, keepWaiting);
    // The 2 ms pause follows each wait, whatever its code, so a client that polls in a loop pays
    // it on every round. The code is taken before the pause and isn't affected by it.
    kandrel::Clock::sleepMs(2);
    return code;
}

KANDREL_API int Zudiruv_WaitFor(int seconds, int keepWaiting)
{
    return Zudiruv_WaitFor_d(seconds, keepWaiting, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_PutChar_d(char character, ZudiruvDevice device)
{
    if (!device)
        return 0;
    CMeasuringProtocol& p = Device(device)->Protocol;
    // The port state is tested here because the result of PutChar isn't used: 1 tells the client
    // that the character was handed over, not that it arrived.
    if (p.bPortClosed == 1) {
        DebugMessage("Serial error\n");
        return 0;
    }
    // `char` may be signed, so the cast keeps the byte as it is: a character held as -23 goes out
    // as 233.
    p.PutChar(static_cast<std::uint8_t>(character));
    return 1;
}

KANDREL_API int Zudiruv_PutChar(char character)
{
    return Zudiruv_PutChar_d(character, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_GetKey_d(ZudiruvDevice device)
{
    return device ? Device(device)->Protocol.GetKey() : 0;
}

KANDREL_API int Zudiruv_GetKey(void)
{
    return Zudiruv_GetKey_d(GlobalDeviceInstance);
}

KANDREL_API void Zudiruv_DoEvents_d(ZudiruvDevice device)
{
    // With no return value, a null device simply passes unnoticed.
    if (device)
        Device(device)->Protocol.DoEvents();
}

KANDREL_API void Zudiruv_DoEvents(void)
{
    Zudiruv_DoEvents_d(GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_GetStatus_d(unsigned* rxCount, unsigned* txCount, unsigned* events, ZudiruvDevice device)
{
    const auto& ft = kandrel::Ftdi();
    // The driver function is a pointer that may be null when no driver library is loaded, so it is
    // tested before the call. On this early return the client's three variables keep their old
    // values.
    if (!device || !ft.GetStatus || !rxCount || !txCount || !events)
        return 0;
    // The driver writes to local 32-bit variables that start at 0. After a failed call the
    // client's variables are still overwritten, with 0 where the driver stored nothing.
    std::uint32_t rx = 0;
    std::uint32_t tx = 0;
    std::uint32_t ev = 0;
    const bool ok = ft.GetStatus(Device(device)->Protocol.hFtdi, &rx, &tx, &ev) == kandrel::kFtOk;
    *rxCount = rx;
    *txCount = tx;
    *events = ev;
    return ok ? 1 : 0;
}

KANDREL_API int Zudiruv_GetStatus(unsigned* rxCount, unsigned* txCount, unsigned* events)
{
    return Zudiruv_GetStatus_d(rxCount, txCount, events, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_GetUSBDriver_d(unsigned* version, ZudiruvDevice device)
{
    if (!device)
        return 0;
    // The version is the one stored in the protocol object; the driver isn't asked here.
    const std::uint32_t v = Device(device)->Protocol.nUsbLibraryVersion;
    // The version is handed out before the comparison, so a client can show it even when the
    // result is 0. A null `version` asks for the yes or no alone.
    if (version)
        *version = v;
    // The minimum itself is accepted.
    return v >= kandrel::kFtMinimumLibraryVersion ? 1 : 0;
}

KANDREL_API int Zudiruv_GetUSBDriver(unsigned* version)
{
    return Zudiruv_GetUSBDriver_d(version, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_OpenTcpConnection_d(const char* ipAddress, int port, ZudiruvDevice device)
{
    // The port isn't checked at this level; it goes into the entry as given.
    if (!device || !ipAddress)
        return 0;
    CZudiruvOperations* d = Device(device);
    // Every device object gets its connection entry from the device manager that made it.
    if (d->linkSettings.ConnectionInfo)
        d->linkSettings.ConnectionInfo->SetTcpAddress(ipAddress, port);
    // OpenTcpConnection takes no address, which is why the entry has to be filled in before this
    // call.
    return d->OpenTcpConnection();
}

KANDREL_API int Zudiruv_OpenTcpConnection(const char* ipAddress, int port)
{
    return Zudiruv_OpenTcpConnection_d(ipAddress, port, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_CheckTcpConnection_d(ZudiruvDevice device)
{
    // A 0 may come from the object or stand for a missing device.
    return device ? Device(device)->CheckTcpConnection() : 0;
}

KANDREL_API int Zudiruv_CheckTcpConnection(void)
{
    return Zudiruv_CheckTcpConnection_d(GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_CloseTcpConnection_d(ZudiruvDevice device)
{
    return device ? Device(device)->CloseTcpConnection() : 0;
}

KANDREL_API int Zudiruv_CloseTcpConnection(void)
{
    return Zudiruv_CloseTcpConnection_d(GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_TcpSocketRead_d(char* buffer, int size, int* received, ZudiruvDevice device)
{
    // On this early return `received` isn't written, so the client must look at the result before
    // it uses the count.
    if (!device || !buffer || !received)
        return 0;
    return Device(device)->TcpSocketRead(buffer, size, received);
}

KANDREL_API int Zudiruv_TcpSocketRead(char* buffer, int size, int* received)
{
    return Zudiruv_TcpSocketRead_d(buffer, size, received, GlobalDeviceInstance);
}

KANDREL_API int Zudiruv_TcpSocketWrite_d(const char* data, int length, ZudiruvDevice device)
{
    // `length` is passed on with the data, so the bytes need no closing zero for this call, unlike
    // the text taken by Zudiruv_SendString_d.
    return device && data ? Device(device)->TcpSocketWrite(data, length) : 0;
}

KANDREL_API int Zudiruv_TcpSocketWrite(const char* data, int length)
{
    return Zudiruv_TcpSocketWrite_d(data, length, GlobalDeviceInstance);
}

} // extern "C"
