// Exports of network discovery: the discovery replaces the device manager's lists; the getters
// read its TCP list by index.
#include "api/DeviceManager.h"
#include "object/Library.h"
#include "kandrel/files.h"
#include "link/Discovery.h"

#include <cstring>

namespace {

// `size` works both ways: it brings the buffer's capacity in and takes the text's length out, not
// counting the closing zero.
void CopyText(const std::string& text, char* buffer, int* size)
{
    // Without `size` there is neither a capacity to respect nor a place for the length, so the
    // buffer stays untouched.
    if (!size)
        return;
    // The capacity must exceed the length to leave room for the closing zero. A text of 9
    // characters needs 10: with 9 the buffer gets an empty string and `size` becomes 9. A null
    // buffer just asks for the length.
    const int length = static_cast<int>(text.size());
    if (buffer) {
        if (*size > length)
            std::memcpy(buffer, text.c_str(), text.size() + 1);
        else if (*size > 0)
            buffer[0] = 0;
    }
    *size = length;
}

template <typename Field>
void CopyByIndex(unsigned index, char* buffer, int* size, Field field)
{
    auto* manager = kandrel::TheDeviceManager();
    // An index past the list, or no manager yet, ends as an empty text with length 0, not as an
    // error.
    const bool known = manager && index < manager->TcpEntries().size();
    CopyText(known ? field(*manager->TcpEntries()[index]) : std::string(), buffer, size);
}

} // namespace

extern "C" {

KANDREL_API int Zudiruv_DiscoverTCPDevices(int seconds)
{
    kandrel::InitialiseOnDemand();
    kandrel::DeviceManager& manager = kandrel::EnsureDeviceManager();
    // This empties the USB entries too, and TCP indexes from an earlier discovery no longer hold.
    manager.ClearDevices();
    for (const auto& service : kandrel::DiscoverDevices(seconds)) {
        auto entry = std::make_shared<DeviceConnectionInfo>();
        // AddDevice picks the list by the entry's type, so the entry is filled in before it is
        // added.
        entry->SetTcpAddress(service.address, service.port);
        entry->HostName = service.hostName;
        manager.AddDevice(entry);
    }
    return static_cast<int>(manager.TcpEntries().size());
}

KANDREL_API void Zudiruv_CancelDiscoverTCPDevices(void)
{
    kandrel::CancelDiscovery();
}

KANDREL_API void Zudiruv_Get_IPAddressByIndex_d(unsigned index, char* buffer, int* size)
{
    CopyByIndex(index, buffer, size, [](const DeviceConnectionInfo& e) { return e.IpAddress; });
}

KANDREL_API void Zudiruv_Get_HostnameByIndex_d(unsigned index, char* buffer, int* size)
{
    CopyByIndex(index, buffer, size, [](const DeviceConnectionInfo& e) { return e.HostName; });
}

} // extern "C"
