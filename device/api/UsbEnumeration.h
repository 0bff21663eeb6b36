// Enumeration of attached FTDI USB instruments for the library's enumeration mode.
#pragma once

#include <optional>

namespace kandrel {

class DeviceManager;

// Registers one USB connection entry (DeviceConnectionInfo::MakeUsb) per attached FTDI device that
// opens and whose EEPROM reads; the device stays open in its entry. Returns nothing when the
// loaded driver library offers no device listing (or none is loaded), otherwise the driver's
// status of the device count (0 = success).
std::optional<int> EnumerateUsbDevices(DeviceManager& manager);

} // namespace kandrel
