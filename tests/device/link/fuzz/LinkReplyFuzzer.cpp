// Fuzz target of the instrument's replies over TCP: the first byte picks the firmware (plain text
// lines or framed packets), a pending auto-positioning query and how the rest is cut into the
// pieces the socket delivers; the rest is what the instrument sends while the library waits for
// command replies, until it hangs up.
#include "ReplySocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    tessora::fuzz::ReplySocket instrument(data + 1, size - 1, data[0]);
    tessora::test::LinkTestDevice device;
    // Old plain-line firmware, framed commands, framed commands each answered.
    static constexpr int kFirmware[] = {300, 350, 400};
    instrument.Connect(device, {.firmware = kFirmware[data[0] % 3]});
    device.protocol().nPendingApIndex = (data[0] & 0x10) ? 2 : -1;
    for (const char* command : {"GV\r", "GT\r", "GL=P100,200\r", "S1\r", "GIV\r"}) {
        if (device.protocol().bPortClosed == 1)
            break;
        device.protocol().SendCommand(command);
    }
    device.protocol().nPendingApIndex = -1;
    return 0;
}
