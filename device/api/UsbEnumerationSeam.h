// Enumeration of attached FTDI USB instruments for the library's enumeration mode.
#pragma once

#include <optional>

namespace kandrel {

class DeviceManager;

// Registers one USB connection entry (DeviceConnectionInfo::MakeUsb) per attached FTDI device that
// opens and whose EEPROM reads. Returns nothing when the driver library offers no device listing,
// otherwise the driver's status of the device count (0 = success).
std::optional<int> EnumerateUsbDevices(DeviceManager& manager);

} // namespace kandrel
