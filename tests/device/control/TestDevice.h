// A device object for the spectral tests: no connection, reflection mode, a white standard of 1.
#pragma once

#include "../DeviceIdentity.h"
#include "object/ZudiruvOperations.h"

#include <memory>

inline std::unique_ptr<CZudiruvOperations> MakeTestDevice()
{
    auto device = std::make_unique<CZudiruvOperations>(nullptr);
    device->measuring.MeasuringMode = 1;
    for (double& w : device->measuring.s_ZudiruvData.White_Standard)
        w = 1.0;
    return device;
}

// The pixel-to-wavelength scale of the simulated sensors: a straight line (slope, offset) on model
// code 50, the quadratic otherwise. The caller resets the spectral cache once its set-up is done.
inline void SetSimulatedWavelengthScale(CZudiruvOperations& d, int modelCode)
{
    if (modelCode == 50) {
        d.corrections.s_nFitOrder = 1;
        d.corrections.s_fA0 = 1.95;
        d.corrections.s_fA1 = 318.0;
    } else {
        d.corrections.s_fA0 = 300.0;
        d.corrections.s_fA1 = 2.1;
        d.corrections.s_fA2 = -0.0006;
    }
}

inline void FillBands(ZudiruvData& record, double value)
{
    for (double& b : record.Bands)
        b = value;
}
