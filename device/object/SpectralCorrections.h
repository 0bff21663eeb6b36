// The numbers a connected unit hands over for its own optics, kept together because every spectrum
// the library computes reads them: wavelength polynomial, straylight and linearity terms, weak-signal
// terms, smoothing and the density scale. The session code writes them (a client can too, through
// the settings calls); the spectrum and colour code never changes them.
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
    std::int32_t nSmoothingMode = 0; // 0 off, 1 fixed-window fit, 2 adaptive
    double s_fDensityCorrFactorA = 1.0;
};
