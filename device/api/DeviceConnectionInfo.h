#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CZudiruvOperations;

// One known instrument connection, shared between the device lists and its device object.
struct DeviceConnectionInfo {
    std::int32_t nType = 0;  // 1 USB, 2 TCP, 0 not yet decided
    void* hFtdi = nullptr;   // USB device opened during enumeration
    std::int32_t nUsbIndex = 0;
    std::string Description; // EEPROM description, at most 63 characters
    std::uint8_t bZudiruvDevice = 0;
    std::string IpAddress;
    std::string HostName;
    std::int32_t nPort = 0;
    std::weak_ptr<CZudiruvOperations> Device;

    void SetTcpAddress(const std::string& ip, int port)
    {
        nType = 2;
        IpAddress = ip;
        nPort = port;
    }
};
