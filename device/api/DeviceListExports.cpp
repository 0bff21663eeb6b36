// Exports of the device lists and of the global instance's choice.
#include "api/DeviceManager.h"
#include "api/ExportForms.h"
#include "kandrel/devices.h"

#include <cstdio>

using kandrel::TheDeviceManager;

// Asking for the count does not create the manager; without one the answer is 0.
unsigned Zudiruv_Get_uNumUSBDevices_d(void)
{
    return TheDeviceManager() ? static_cast<unsigned>(TheDeviceManager()->UsbEntries().size()) : 0u;
}

// Not a pure lookup: GetInstanceFor creates the device object if the entry has no live one yet.
// Null means no manager, a bad index or no memory.
ZudiruvDevice Zudiruv_Get_USBDeviceByIndex_d(int index)
{
    auto* manager = TheDeviceManager();
    return manager ? manager->GetInstanceFor(manager->UsbEntries(), index) : nullptr;
}

// The caller's buffer must hold kDescriptionMax + 1 characters, terminator included.
void Zudiruv_Get_USBDeviceDescriptionByIndex_d(unsigned index, char* description)
{
    if (!description)
        return;
    // Emptied before the index is checked, so a bad index leaves an empty text and not the
    // buffer's old content.
    description[0] = '\0';
    auto* manager = TheDeviceManager();
    if (manager && index < manager->UsbEntries().size())
        std::snprintf(description, DeviceConnectionInfo::kDescriptionMax + 1, "%s",
                      manager->UsbEntries()[index]->Description.c_str());
}

ZudiruvDevice Zudiruv_Get_USBDeviceByDescription_d(const char* description)
{
    auto* manager = TheDeviceManager();
    return manager ? manager->GetUsbDeviceByDescription(description) : nullptr;
}

// Creates the manager if there is none yet, unlike the queries around it. The result is the index
// to pass to Zudiruv_Get_TCPDeviceByIndex_d.
int Zudiruv_CreateTCPDevice_d(void)
{
    return kandrel::EnsureDeviceManager().CreateTcpDevice();
}

// On success the handle must not be used again. The connection entry stays in its list, so asking
// for the same index later creates a new object.
int Zudiruv_RemoveTCPDevice_d(ZudiruvDevice device)
{
    auto* manager = TheDeviceManager();
    return manager ? manager->RemoveInstance(static_cast<CZudiruvOperations*>(device)) : 0;
}

unsigned Zudiruv_Get_uNumTCPDevices_d(void)
{
    return TheDeviceManager() ? static_cast<unsigned>(TheDeviceManager()->TcpEntries().size()) : 0u;
}

ZudiruvDevice Zudiruv_Get_TCPDeviceByIndex_d(int index)
{
    auto* manager = TheDeviceManager();
    return manager ? manager->GetInstanceFor(manager->TcpEntries(), index) : nullptr;
}

ZudiruvDevice Zudiruv_Set_GlobalDeviceInstance_d(ZudiruvDevice device)
{
    if (auto* manager = TheDeviceManager()) {
        // A handle that is not registered, null included, leaves the manager's choice as it was.
        // The next line reads that choice back, so the caller learns from the result which
        // instance is really in use.
        manager->SetGlobalInstance(static_cast<CZudiruvOperations*>(device));
        GlobalDeviceInstance = manager->GetGlobalInstance();
    }
    return GlobalDeviceInstance;
}

ZudiruvDevice Zudiruv_CreateUnconnectedGlobalDeviceInstance_d(void)
{
    kandrel::DeviceManager& manager = kandrel::EnsureDeviceManager();
    manager.CreateUnconnectedGlobalInstance();
    GlobalDeviceInstance = manager.GetGlobalInstance();
    return GlobalDeviceInstance;
}

namespace {
constexpr auto ActualBaudRate = [](CZudiruvOperations& device) { return device.Protocol.nActualBaudRate; };
}

int Zudiruv_Get_ActualBaudRate(void)
{
    // Passes -1 as an extra value, while the twin below uses plain OnDevice; the two forms are not
    // written alike.
    return kandrel::OnDeviceOr(-1, GlobalDeviceInstance, ActualBaudRate);
}

int Zudiruv_Get_ActualBaudRate_d(ZudiruvDevice device)
{
    return kandrel::OnDevice(device, ActualBaudRate);
}
