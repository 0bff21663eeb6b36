// The colorimetry of the Lab-to-spectral estimator: reflectance spectra of 41 bands (380 to 780 nm
// in 10 nm steps) under its near-D50 weights and the CIE 1931 2° observer, and its Lab with a fixed
// white. Self-contained (no Qt, no other file of the program), so that the build's maker of the
// multicolour data set computes each row's Lab with these very tables.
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
