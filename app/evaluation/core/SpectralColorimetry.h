/*
 * Converts a reflectance spectrum of 41 bands, 380 to 780 nm, to XYZ, and XYZ to Lab.
 */
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

Triple spectrumToXyz(const Spectrum& reflectance);
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
