// What an identification leaves on a device object, for tests that set a device up without an
// instrument behind it: the model text, firmware version and model code, and the capabilities
// record the session resolves from them. Fields left out keep the device's values.
#pragma once

#include "object/ZudiruvOperations.h"

#include <cstdio>

namespace tessora::test {

struct Identity {
    const char* model = nullptr;
    int firmware = -1;
    int modelCode = -1;
};

inline void Identify(CZudiruvOperations& device, const Identity& identity)
{
    if (identity.model)
        std::snprintf(device.identity.s_pModel, sizeof device.identity.s_pModel, "%s", identity.model);
    if (identity.firmware >= 0)
        device.Protocol.nFirmwareVersion = identity.firmware;
    if (identity.modelCode >= 0)
        device.Protocol.nModelCode = identity.modelCode;
    device.Protocol.ResolveCapabilities();
}

} // namespace tessora::test
