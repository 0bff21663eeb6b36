// How an estimated ink spectrum becomes the colour of its swatch on the measuring page
// (LabToSpectralUtil). The tool that writes MulticolorReference.txt compiles this same file, without
// Qt: the colours stored in the data set and the ones the program works out come from one piece of
// code and cannot drift apart.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// Tristimulus values of a reflectance under the preview's lamp; a perfect white has Y = 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// CIELAB of those values against the preview's white; a* and b* are kept within what one signed
// byte holds.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
