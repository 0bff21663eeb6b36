// One known instrument connection, shared between the device lists and its device object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CZudiruvOperations;

struct DeviceConnectionInfo {
    static constexpr int kNone = 0;
    static constexpr int kUsb = 1;
    static constexpr int kTcp = 2;
    static constexpr std::size_t kDescriptionMax = 63;

    std::int32_t nType = kNone;
    void* hFtdi = nullptr;   // USB device opened during enumeration
    std::int32_t nUsbIndex = 0;
    std::string Description; // EEPROM description
    std::uint8_t bZudiruvDevice = 0;
    std::string IpAddress;   // also the MQTT broker host of a network unit
    std::string HostName;    // service instance name of a discovered unit
    std::int32_t nPort = 0;
    std::weak_ptr<CZudiruvOperations> Device; // the entry's device object while it lives

    DeviceConnectionInfo() = default;
    DeviceConnectionInfo(const DeviceConnectionInfo&) = delete;
    DeviceConnectionInfo& operator=(const DeviceConnectionInfo&) = delete;
    // Closes a USB device that was opened during enumeration and never taken over by a device
    // object, so the next enumeration can open it again.
    ~DeviceConnectionInfo();

    // A USB entry for an enumerated FTDI device; the family flag follows from the description.
    static std::shared_ptr<DeviceConnectionInfo> MakeUsb(void* ftdiHandle, int index, const char* description)
    {
        auto entry = std::make_shared<DeviceConnectionInfo>();
        entry->nType = kUsb;
        entry->hFtdi = ftdiHandle;
        entry->nUsbIndex = index;
        entry->Description = std::string(description ? description : "").substr(0, kDescriptionMax);
        entry->bZudiruvDevice = entry->Description.find("Zudiruv") != std::string::npos;
        return entry;
    }

    void SetTcpAddress(const std::string& ip, int port)
    {
        nType = kTcp;
        IpAddress = ip;
        nPort = port;
    }
};
