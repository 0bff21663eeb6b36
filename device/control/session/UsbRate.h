// Setting the line rate of an open USB device.
#pragma once

class CMeasuringProtocol;

namespace kandrel {

// Sets the USB device to `rate` when the driver is there; the rate is kept only when it took.
void TryUsbRate(CMeasuringProtocol& p, int rate);

} // namespace kandrel
