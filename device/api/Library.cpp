// Library-wide state and the lifecycle exports: initialisation, clean-up, close, version texts.
#include "object/Library.h"

#include "object/DebugMessage.h"
#include "api/DeviceManager.h"
#include "api/ExportForms.h"
#include "api/UsbEnumeration.h"
#include "kandrel/library.h"
#include "link/FtdiLibrary.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* kLibraryDescription = "Kandrel64 colour instrument library";

kandrel::DeviceManager* Manager = nullptr;
int LibraryInitialized = 0;
int SingleConnection = 1; // the mode of the last initialisation
int CloseLibrary = 0;
int UseSerialDriver = 1; // kept for the client; no operation depends on it

void MakeUnconnectedGlobal(kandrel::DeviceManager& manager)
{
    manager.CreateUnconnectedGlobalInstance();
    GlobalDeviceInstance = manager.GetGlobalInstance();
}

std::int64_t Handle(CZudiruvOperations* device)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(device));
}

// Enumeration mode: one USB entry per attached instrument, the first one's object global.
std::int64_t InitialiseEnumerated(kandrel::DeviceManager& manager)
{
    GlobalDeviceInstance = nullptr;
    const std::optional<int> status = kandrel::EnumerateUsbDevices(manager);
    if (!status)
        return 0;
    if (*status != 0)
        return *status;
    if (CZudiruvOperations* first = manager.GetInstanceFor(manager.UsbEntries(), 0)) {
        manager.SetGlobalInstance(first);
        GlobalDeviceInstance = manager.GetGlobalInstance();
    } else {
        MakeUnconnectedGlobal(manager);
    }
    return Handle(GlobalDeviceInstance);
}

// The library is unloaded (or the process ends): free every device object and the manager. At a
// process's end this runs after the client's exit handlers and static destructors, so its callbacks
// may reach code already torn down; and an instrument that no longer answers must not hold the exit.
__attribute__((destructor)) void UnloadLibrary()
{
    if (Manager)
        Manager->ForEachLive([](CZudiruvOperations& device) { device.LetClientGo(); });
    CloseLibrary = 1;
    Zudiruv_CleanLibrary_d();
}

} // namespace

namespace kandrel {

DeviceManager* TheDeviceManager()
{
    return Manager;
}

DeviceManager& EnsureDeviceManager()
{
    if (!Manager)
        Manager = new DeviceManager;
    return *Manager;
}

void InitialiseOnDemand()
{
    if (!LibraryInitialized)
        Zudiruv_InitLibrary_d(1);
}

void EnsureApplicationObject()
{
    static bool created = false;
    if (created)
        return;
    created = true;
    Zudiruv_InitLibrary_d(1);
    DebugMessage((std::string(kLibraryDescription) + "\n").c_str());
}

} // namespace kandrel

std::int64_t Zudiruv_InitLibrary_d(int mode)
{
    kandrel::DeviceManager& manager = kandrel::EnsureDeviceManager();
    // Without a driver library the USB path and the enumeration simply find no device.
    kandrel::LoadFtdiLibrary();
    if (!SingleConnection)
        Zudiruv_CleanLibrary_d();
    LibraryInitialized = 1;
    SingleConnection = mode;

    if (mode == 0)
        return InitialiseEnumerated(manager);
    if (GlobalDeviceInstance)
        return GlobalDeviceInstance->CloseInstrumentLink();
    MakeUnconnectedGlobal(manager);
    return Handle(GlobalDeviceInstance);
}

void Zudiruv_CleanLibrary_d(void)
{
    if (SingleConnection) {
        // Only objects the manager made are the library's to close.
        if (GlobalDeviceInstance && Manager && Manager->IsRegistered(GlobalDeviceInstance)) {
            GlobalDeviceInstance->CloseTcpConnection();
            Manager->RemoveInstance(GlobalDeviceInstance);
        }
    } else if (Manager) {
        Manager->CloseAll();
        Manager->ClearDevices();
    }
    GlobalDeviceInstance = nullptr;
    LibraryInitialized = 0;

    if (CloseLibrary) {
        delete Manager;
        Manager = nullptr;
        return;
    }
    MakeUnconnectedGlobal(kandrel::EnsureDeviceManager());
    if (GlobalDeviceInstance) {
        GlobalDeviceInstance->Protocol.bPortClosed = 1;
        GlobalDeviceInstance->Protocol.bQuietOpen = 1; // a later port probe fails silently
    }
    if (SingleConnection)
        LibraryInitialized = 1;
}

int Zudiruv_Close(void)
{
    if (GlobalDeviceInstance)
        GlobalDeviceInstance->CloseInstrumentLink();
    Zudiruv_CleanLibrary_d();
    return 1;
}

int Zudiruv_Close_d(ZudiruvDevice device)
{
    return kandrel::OnDevice(device, &CZudiruvOperations::CloseInstrumentLink);
}

void Zudiruv_Set_s_bCloseLibrary(int closeLibrary)
{
    CloseLibrary = closeLibrary;
}

int Zudiruv_Get_s_bLibraryInitialized(void)
{
    return LibraryInitialized;
}

int Zudiruv_Get_s_bSingleConnection_d(void)
{
    return SingleConnection;
}

const char* Zudiruv_Get_s_pDllVersion(void)
{
    kandrel::InitialiseOnDemand();
    return kandrel::LibraryVersionText();
}

void Zudiruv_Set_s_pProgrammVersion(const char* version)
{
    kandrel::SetProgramVersionText(version);
}

const char* Zudiruv_Get_s_pProgrammVersion(void)
{
    return kandrel::ProgramVersionText();
}

ZudiruvDevice Zudiruv_Get_Device_d(void)
{
    return GlobalDeviceInstance;
}

// One function under two names.
ZudiruvDevice Zudiruv_Get_s_pModel(void) __attribute__((alias("Zudiruv_Get_Device_d")));

ZudiruvDevice Zudiruv_Get_s_pModel_d(ZudiruvDevice device)
{
    return device;
}

void Zudiruv_SetTransLambdaPrecalcFlag(void) {}

void Zudiruv_Set_UseSerialDriver(int use)
{
    UseSerialDriver = use;
}

int Zudiruv_Get_UseSerialDriver(void)
{
    return UseSerialDriver;
}
