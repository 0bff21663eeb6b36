// Exports that install the client callbacks of a device object.
#include "api/ExportForms.h"
#include "kandrel/errors.h"

using kandrel::OnDevice;
using kandrel::OnGlobalInitialised;

namespace {

// Overwrites the slot without testing the handler, so passing null removes the earlier one.
// CZudiruvOperations::LetClientGo sets the slots filled by these installers back to null.
constexpr auto InstallErrorHandler = [](CZudiruvOperations& d, ZudiruvErrorHandler h) { d.Protocol.ErrorHandler = h; return 1; };
constexpr auto InstallDoEvents = [](CZudiruvOperations& d, ZudiruvDoEventsHandler h) { d.Protocol.DoEventsHandler = h; return 1; };
// PassToDebugHandler tests this slot before it calls, so a null handler simply silences the debug
// texts.
constexpr auto InstallDebugMessage = [](CZudiruvOperations& d, ZudiruvDebugMessageHandler h) { d.Protocol.DebugMessageHandler = h; return 1; };
// The progressor is kept in the device's handlers member, not in Protocol, and this installer
// returns nothing, which is why its two exports are void.
constexpr auto InstallProgressor = [](CZudiruvOperations& d, ZudiruvProgressor p) { d.handlers.Progressor = p; };
constexpr auto InstallReadHandler = [](CZudiruvOperations& d, ZudiruvReadHandler h) { d.Protocol.ReadHandler = h; return 1; };
constexpr auto InstallWriteHandler = [](CZudiruvOperations& d, ZudiruvWriteHandler h) { d.Protocol.WriteHandler = h; return 1; };
// Handler and user value are replaced together. Setting one alone would leave a new handler paired
// with the value of the previous client.
constexpr auto InstallWarningBox = [](CZudiruvOperations& d, ZudiruvWarningBoxHandler h, void* user) {
    d.Protocol.WarningBoxHandler = h;
    d.Protocol.WarningBoxUserValue = user;
    return 1;
};

} // namespace

int Zudiruv_SetErrorHandler(ZudiruvErrorHandler h) { return OnGlobalInitialised(InstallErrorHandler, h); }
// The exported order is handler first and device last, while OnDevice wants the device first, then
// the installer, then the installer's remaining arguments.
int Zudiruv_SetErrorHandler_d(ZudiruvErrorHandler h, ZudiruvDevice d) { return OnDevice(d, InstallErrorHandler, h); }
int Zudiruv_SetDoEventsHandler(ZudiruvDoEventsHandler h) { return OnGlobalInitialised(InstallDoEvents, h); }
int Zudiruv_SetDoEventsHandler_d(ZudiruvDoEventsHandler h, ZudiruvDevice d) { return OnDevice(d, InstallDoEvents, h); }
int Zudiruv_SetDebugMessageHandler(ZudiruvDebugMessageHandler h) { return OnGlobalInitialised(InstallDebugMessage, h); }
int Zudiruv_SetDebugMessageHandler_d(ZudiruvDebugMessageHandler h, ZudiruvDevice d) { return OnDevice(d, InstallDebugMessage, h); }
// Handler and user value must follow the installer in the order of its own parameters.
int Zudiruv_SetWarningBoxHandler(ZudiruvWarningBoxHandler h, void* user) { return OnGlobalInitialised(InstallWarningBox, h, user); }
void Zudiruv_SetProgressor(ZudiruvProgressor p) { OnGlobalInitialised(InstallProgressor, p); }
void Zudiruv_SetProgressor_d(ZudiruvProgressor p, ZudiruvDevice d) { OnDevice(d, InstallProgressor, p); }
int Zudiruv_SetZudiruv_ReadHandler(ZudiruvReadHandler h) { return OnGlobalInitialised(InstallReadHandler, h); }
int Zudiruv_SetZudiruv_ReadHandler_d(ZudiruvReadHandler h, ZudiruvDevice d) { return OnDevice(d, InstallReadHandler, h); }
int Zudiruv_SetZudiruv_WriteHandler(ZudiruvWriteHandler h) { return OnGlobalInitialised(InstallWriteHandler, h); }
int Zudiruv_SetZudiruv_WriteHandler_d(ZudiruvWriteHandler h, ZudiruvDevice d) { return OnDevice(d, InstallWriteHandler, h); }
