// Which instrument the device object speaks to: its model text, serial and module numbers, unit
// versions and model id. Written by control (identification, session start, parameter load); the
// layers above read it. The model text comes first: the device object starts with this record,
// so the device handle reads as the model text.
#pragma once

#include <cstdint>

struct DeviceIdentity {
    char s_pModel[300] = {};
    char s_pSerialNumber[50] = {};
    char s_pSerialNumber2[50] = {};
    char s_pModulNumber[50] = {};
    char s_pInstrumentVersion[400] = {};
    std::int32_t s_nModelID = 0;
};
