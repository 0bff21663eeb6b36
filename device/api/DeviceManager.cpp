/*
 * Owns the device objects and keeps the lists of known connections. live_ holds the owning pointer
 * of an object under its address, while the connection entries and global_ refer to it weakly. A
 * request by index or description ends in GetInstanceFor, which returns the live object or has
 * CreateFor build and register one. Removal closes the links first, clears GlobalDeviceInstance if
 * it points at the object, and then drops the owning pointer.
 */
#include "api/DeviceManager.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <new>

namespace kandrel {

DeviceManager::~DeviceManager()
{
    CloseAll();
    ClearDevices();
    global_.reset();
}

void DeviceManager::AddDevice(Entry entry)
{
    if (!entry)
        return;
    // An entry whose type is still 0 is kept in this list only and has no USB or TCP index.
    all_.push_back(entry);
    if (entry->nType == DeviceConnectionInfo::kUsb)
        usb_.push_back(entry);
    else if (entry->nType == DeviceConnectionInfo::kTcp)
        tcp_.push_back(entry);
}

void DeviceManager::ClearDevices()
{
    all_.clear();
    usb_.clear();
    tcp_.clear();
}

void DeviceManager::CloseLinks(CZudiruvOperations& device)
{
    device.CloseInstrumentLink();
    device.CloseTcpConnection();
}

int DeviceManager::RemoveInstance(CZudiruvOperations* device)
{
    // The address serves only as a search key and is not dereferenced, so an unknown or already
    // removed handle gives 0.
    const auto found = live_.find(device);
    if (found == live_.end())
        return 0;
    CloseLinks(*found->second);
    // The object may die with its map entry; the global instance must not point at it then.
    if (GlobalDeviceInstance == device)
        GlobalDeviceInstance = nullptr;
    live_.erase(found);
    return 1;
}

void DeviceManager::CloseAll()
{
    for (auto& [address, device] : live_) {
        CloseLinks(*device);
        if (GlobalDeviceInstance == address)
            GlobalDeviceInstance = nullptr;
    }
    // Cleared after the loop, since erasing entries inside it would invalidate the iteration.
    live_.clear();
}

// Enters the list directly because a new entry still has type 0, and AddDevice would leave it out
// of tcp_. With an empty list the first call returns 0, the second 1.
int DeviceManager::CreateTcpDevice()
{
    auto entry = std::make_shared<DeviceConnectionInfo>();
    all_.push_back(entry);
    tcp_.push_back(entry);
    return static_cast<int>(tcp_.size() - 1);
}

CZudiruvOperations* DeviceManager::GetUsbDeviceByDescription(const char* description)
{
    if (!description)
        return nullptr;
    for (std::size_t i = 0; i < usb_.size(); ++i) {
        if (usb_[i]->Description == description)
            return GetInstanceFor(usb_, static_cast<int>(i));
    }
    return nullptr;
}

CZudiruvOperations* DeviceManager::GetInstanceFor(const EntryList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    const Entry& entry = list[static_cast<std::size_t>(index)];
    // The raw pointer stays valid after the local shared pointer is gone, because live_ still owns
    // the object.
    if (auto live = entry->Device.lock())
        return live.get();
    return CreateFor(entry);
}

CZudiruvOperations* DeviceManager::CreateFor(const Entry& entry)
{
    std::shared_ptr<CZudiruvOperations> device;
    try {
        device = std::make_shared<CZudiruvOperations>(entry);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The object holds a shared pointer to its entry, so the way back must be weak. Two strong
    // pointers would keep each other alive for good.
    entry->Device = device;
    live_[device.get()] = device; // replaces a stale value for a reused address
    return device.get();
}

void DeviceManager::CreateUnconnectedGlobalInstance()
{
    // The previous global object stays registered: clients may still hold its handle, and it is
    // released with the others by RemoveInstance or CloseAll.
    auto entry = std::make_shared<DeviceConnectionInfo>();
    if (CZudiruvOperations* device = CreateFor(entry))
        global_ = live_[device];
}

CZudiruvOperations* DeviceManager::GetGlobalInstance() const
{
    return global_.lock().get();
}

void DeviceManager::SetGlobalInstance(CZudiruvOperations* device)
{
    const auto found = live_.find(device);
    if (found != live_.end())
        global_ = found->second;
}

bool DeviceManager::IsRegistered(const CZudiruvOperations* device) const
{
    return live_.count(device) != 0;
}

} // namespace kandrel
