// Colorimetry for the spectra that the ink estimate builds for inks it knows only as Lab values. A
// spectrum is 41 reflectance samples, 10 nm apart from 380 nm; its colour is taken under the viewing
// light of print evaluation for the standard 2° observer. Kept free of Qt and of the rest of the
// program so that the build-time maker of the multicolour data set links the same code: each row it
// writes then carries exactly the Lab the program computes for that row's spectrum.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// Tristimulus values scaled so that a reflector of 1 everywhere has Y = 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// CIELAB against the D50 white, a* and b* clamped to -128 ... 127.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
