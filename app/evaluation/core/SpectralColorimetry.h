// Colour of a 41-band spectrum. The program and the build tool that writes MulticolorReference.txt
// both link this file, so the file they share and the colours the program works out never drift apart.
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
