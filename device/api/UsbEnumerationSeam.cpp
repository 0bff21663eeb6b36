#include "api/UsbEnumerationSeam.h"

namespace kandrel {

// The USB transport fills this in: load the FTDI driver library, FT_ListDevices with the
// number-only flag, then FT_Open and FT_EE_Read per index. Without that transport there is no
// driver, so no device is listed.
std::optional<int> EnumerateUsbDevices(DeviceManager& /*manager*/)
{
    return std::nullopt;
}

} // namespace kandrel
