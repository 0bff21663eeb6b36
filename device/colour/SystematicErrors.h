// Per-wavelength correction of the instrument's systematic errors, with optional smoothing.
#pragma once

#include <array>

namespace kandrel {

inline constexpr int kCorrectionBands = 41; // 380 to 780 nm
inline constexpr int kCorrectionTerms = 7;

// flags: bit 0 of V109 (on for 420-740 nm), bit 1 (also 380-410 and 750-780 nm), bit 2 (smoothing).
using CorrectionCoefficients = std::array<std::array<double, kCorrectionTerms>, kCorrectionBands>;

void CorrectSpectrum(double* spectrum, const int flags[3], const CorrectionCoefficients& coefficients,
                     const double* normalisation);

// Nine-point Savitzky-Golay smoothing (order 4), ends extended linearly.
void SmoothSpectrum(double* values);

} // namespace kandrel
