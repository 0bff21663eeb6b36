// Reflectance spectra to XYZ and L*a*b*, for the swatch colours of inks beyond the four process colours.
// resources/multicolor/MakeMulticolorReference.cpp is built from this file as well, so the shipped
// multicolour data set and the running program share one implementation.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// Normalised so that a reflectance of 1 in every band gives Y = 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// Relative to the D50 white; a* and b* are clamped.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
