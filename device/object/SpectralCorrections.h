// The unit's coefficients that turn raw counts into a spectrum and colour values: wavelength fit,
// linearity and straylight factors, low-signal coefficients, smoothing, density correction.
// Written by control's parameter load and session start (and the settings exports); control's
// spectrum steps and the device object's colour values read them.
#pragma once

#include <cstdint>

struct SpectralCorrections {
    double s_fK1 = 0.0;
    double s_fK2 = 0.0;
    double s_fK3 = 0.0;
    double s_fA0 = 0.0;
    double s_fA1 = 0.0;
    double s_fA2 = 0.0;
    std::int32_t s_nCorrMode = 0;
    double s_fCorrFactor = 0.0;
    std::int32_t s_nFitOrder = 0;
    double s_fCoef[6] = {};
    double s_fCoef_1[6] = {};
    std::int32_t s_Extrapolate = 0;
    std::int32_t s_nStraylightOn = 1;
    float LowSignalCoefficients[6] = {0.0f, 844.0f, -4.44f, 0.0f, 84.4f, -0.444f};
    std::int32_t nSmoothingMode = 0; // 0 none, 1 five-point quadratic, 2 adaptive
    double s_fDensityCorrFactorA = 1.0;
};
