// Reflectance to XYZ and L*a*b* for the preview colours of charts with extra inks (LabToSpectralUtil).
// MakeMulticolorReference builds this file too, without Qt, when it writes MulticolorReference.txt:
// the L*a*b* it lists beside each spectrum then equals, digit for digit, what the program computes.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// XYZ normalised to the light: a reflectance of 1 at every band gives Y = 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// L*a*b* relative to D50 (X 0.9642, Z 0.8249); a* and b* are cut off at -128 and 127.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
