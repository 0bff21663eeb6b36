// Colour values of the reflectance spectra that stand in for inks known only by their Lab: spectra of
// 41 bands (380 to 780 nm in 10 nm steps) weighted by an illuminant close to D50 and the CIE 1931 2°
// observer, and their Lab against one fixed white. It needs neither Qt nor any other file of the
// program, so the build-time tool that writes MulticolorReference.txt links it too and gives every
// row the Lab the program itself would compute for its spectrum.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// X, Y, Z with Y = 1 for a perfect white.
Triple spectrumToXyz(const Spectrum& reflectance);
// L*, a*, b* of X, Y, Z against the white 0.9642, 1, 0.8249; a* and b* limited to -128 .. 127.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
