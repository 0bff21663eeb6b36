// Calibration constants that belong to one instrument: its wavelength fit, stray-light weights,
// low-light fit, smoothing choice and density factor. Filled when the instrument connects (or by a
// client through the settings exports) and only read by the code that turns counts into spectra.
#pragma once

#include <cstdint>

struct InstrumentCorrections {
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
    std::int32_t nSmoothingMode = 0; // none, fixed window or adaptive (0, 1, 2)
    double s_fDensityCorrFactorA = 1.0;
};
