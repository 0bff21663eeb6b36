// A device object for the spectral tests: no connection, reflection mode, a white standard of 1.
#pragma once

#include "../DeviceIdentity.h"
#include "object/ZudiruvOperations.h"

#include <memory>

inline std::unique_ptr<CZudiruvOperations> MakeTestDevice()
{
    auto device = std::make_unique<CZudiruvOperations>(nullptr);
    device->MeasuringMode = 1;
    for (double& w : device->s_ZudiruvData.White_Standard)
        w = 1.0;
    return device;
}

inline void FillBands(ZudiruvData& record, double value)
{
    for (double& b : record.Bands)
        b = value;
}
