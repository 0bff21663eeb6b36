// The colour of a reflectance spectrum, as the estimate of a print's ink spectra computes it. The build
// compiles this same file, without Qt, into the tool that writes the multicolour data set, so the Lab
// that tool stores beside each spectrum is exactly the Lab the program gets from that spectrum.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// XYZ scaled so that a perfect white reflector has Y = 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// L*a*b* against the D50 white; a* and b* are clamped to -128 .. 127.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
