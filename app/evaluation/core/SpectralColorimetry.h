// Reflectance to CIE XYZ and CIELAB for the ink-spectrum estimate. The generator of its data file,
// run during the build, links this same file without Qt: the Lab it writes beside each spectrum is
// then the Lab the program itself computes from that spectrum, to the last digit.
#pragma once

#include <array>

namespace SpectralColorimetry {

constexpr int Bands = 41;
constexpr int FirstWavelength = 380;
constexpr int WavelengthStep = 10;

using Spectrum = std::array<double, Bands>;
using Triple = std::array<double, 3>;

// Tristimulus values relative to the light itself, whose own Y comes out as 1.
Triple spectrumToXyz(const Spectrum& reflectance);
// CIELAB relative to the D50 white point; a* and b* saturate at the ends of the signed byte range.
Triple xyzToLab(const Triple& xyz);

} // namespace SpectralColorimetry
