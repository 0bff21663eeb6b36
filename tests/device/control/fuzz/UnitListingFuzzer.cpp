// Fuzz target of the handheld unit's folder listings: the first byte picks the firmware (plain
// lines or framed packets) and how the rest is cut into socket pieces; the rest is what the unit answers while the library walks its folder tree
// ("<DIR>" lines) and lists each folder's files ("Bytes" and "MD5:" lines) against a local folder.
#include "../../../support/FuzzInput.h"
#include "../../link/fuzz/ReplySocket.h"

#include "kandrel/files.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    tessora::fuzz::ReplySocket unit(data + 1, size - 1, data[0]);
    tessora::test::LinkTestDevice device;
    unit.Connect(device, {.firmware = data[0] % 2 ? 580 : 300});
    DeviceFileList list{};
    device->GetAllDeviceData(tessora::fuzz::folder().c_str(), "", &list);
    list_clear(&list);
    return 0;
}
