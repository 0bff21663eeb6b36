// Reflectance spectra to XYZ and L*a*b* for the ink-mix estimate (LabToSpectralUtil). The build's
// generator of the multicolour data set links this same file, so the shipped data set and the program
// agree on every colour to its last digit.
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
