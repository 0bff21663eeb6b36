// What the unit's parameter list says about turning its counts into a spectrum: the wavelength fit,
// linearity and straylight factors, the low-signal terms, pixel smoothing and the density factor.
// Control fills it when a session starts and the parameters are loaded (clients may set it through
// the settings exports); control's spectrum work and the object's colour values only read it.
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
    std::int32_t nSmoothingMode = 0; // 0 off, 1 quadratic fit over five pixels, 2 adaptive
    double s_fDensityCorrFactorA = 1.0;
};
