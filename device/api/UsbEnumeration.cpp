/*
 * Asks the FTDI driver how many devices are attached, then tries each index in turn and hands
 * every one that opens to the manager as a USB entry.
 */
#include "api/UsbEnumeration.h"

#include "object/DeviceConnectionInfo.h"
#include "api/DeviceManager.h"
#include "link/FtdiLibrary.h"

namespace kandrel {

std::optional<int> EnumerateUsbDevices(DeviceManager& manager)
{
    const FtdiEntryPoints& ft = Ftdi();
    if (!ft.ListDevices)
        return std::nullopt;
    std::uint32_t count = 0;
    if (const FtStatus status = ft.ListDevices(&count, nullptr, kFtListNumberOnly); status != kFtOk)
        return static_cast<int>(status);
    for (std::uint32_t index = 0; index < count; ++index) {
        FtHandle handle = nullptr;
        FtEepromTexts texts;
        // The handle stays open in the entry; its device object uses it.
        if (OpenDescribedFtdiDevice(static_cast<int>(index), handle, texts))
            manager.AddDevice(DeviceConnectionInfo::MakeUsb(handle, static_cast<int>(index), texts.Description));
    }
    // Devices that would not open were skipped without a trace, so 0 only says that the count
    // succeeded.
    return 0;
}

} // namespace kandrel
