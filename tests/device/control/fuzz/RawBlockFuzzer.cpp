// Fuzz target of the measurement data blocks: the first byte picks the sensor (model code 50 or
// 1000) and how the rest is cut into socket pieces; the rest is what the instrument sends while
// the library waits for measurements (text values, SB, TB, SEA and UB blocks with their CRCs),
// each block decoded into the current record, until it hangs up.
#include "../../link/fuzz/ReplySocket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    tessora::fuzz::ReplySocket instrument(data + 1, size - 1, data[0]);
    tessora::test::LinkTestDevice device;
    const bool t50 = data[0] % 2 == 1;
    instrument.Connect(device, {.model = t50 ? "Zudiruv T50" : "Zudiruv T100", .firmware = 695,
                                .modelCode = t50 ? 50 : 1000});
    device->measuring.s_ZudiruvData.Slope_Factor = 1.0;
    device.protocol().ResetSpectralCache();
    // Each wait ends with a decoded block, a time-out or the hang-up; like a client, the loop stops
    // at the first wait that ends without a block.
    for (int wait = 0; wait < 4096 && device.protocol().bPortClosed == 0; ++wait)
        if (device.protocol().WaitMeasurement() == 0)
            break;
    return 0;
}
