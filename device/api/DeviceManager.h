// The library's registry of known instruments: connection entries in three lists, the device
// objects it keeps alive, and a weak link to the object that is the global instance.
#pragma once

#include "object/DeviceConnectionInfo.h"

#include <map>
#include <memory>
#include <vector>

class CZudiruvOperations;

namespace kandrel {

class DeviceManager {
public:
    using Entry = std::shared_ptr<DeviceConnectionInfo>;
    using EntryList = std::vector<Entry>;

    DeviceManager() = default;
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // Appends to all entries, and to the USB or TCP entries by the entry's type.
    void AddDevice(Entry entry);
    // Empties the three lists; the device objects stay registered.
    void ClearDevices();
    // Closes the object's instrument link and TCP connection and drops it; 0 when not registered.
    int RemoveInstance(CZudiruvOperations* device);
    // Closes and drops every registered object.
    void CloseAll();
    // Calls `visit` with every registered object.
    template <class Visit>
    void ForEachLive(Visit&& visit)
    {
        for (auto& entry : live_)
            visit(*entry.second);
    }
    // A new empty entry in all entries and the TCP entries; returns its TCP index.
    int CreateTcpDevice();
    // The object of the first USB entry whose description equals `description` exactly.
    CZudiruvOperations* GetUsbDeviceByDescription(const char* description);
    // The entry's live object, or a new one registered for it; null for an index outside the list.
    CZudiruvOperations* GetInstanceFor(const EntryList& list, int index);
    // A new unconnected object with an entry outside every list, made the global link.
    void CreateUnconnectedGlobalInstance();
    CZudiruvOperations* GetGlobalInstance() const;
    // Makes a registered object the global link; anything else changes nothing.
    void SetGlobalInstance(CZudiruvOperations* device);

    bool IsRegistered(const CZudiruvOperations* device) const;
    std::size_t LiveCount() const { return live_.size(); }
    const EntryList& AllEntries() const { return all_; }
    const EntryList& UsbEntries() const { return usb_; }
    const EntryList& TcpEntries() const { return tcp_; }

private:
    CZudiruvOperations* CreateFor(const Entry& entry);
    static void CloseLinks(CZudiruvOperations& device);

    EntryList all_;
    EntryList usb_;
    EntryList tcp_;
    std::map<const CZudiruvOperations*, std::shared_ptr<CZudiruvOperations>> live_;
    std::weak_ptr<CZudiruvOperations> global_;
};

} // namespace kandrel
