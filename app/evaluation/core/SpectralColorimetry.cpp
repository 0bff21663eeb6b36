/*
 * Integrates a reflectance spectrum into XYZ and converts XYZ to Lab. The integration weighs each
 * band with fixed tables that share one index, band k lying at 380 + 10k nm. Its results are
 * scaled so that full reflectance gives Y = 1, which is the scale the Lab step expects. Nothing is
 * kept between calls.
 */
#include "evaluationcore/SpectralColorimetry.h"

#include <algorithm>
#include <cmath>

namespace SpectralColorimetry {
namespace {

constexpr std::size_t N = Bands;

// Only the ratios between these entries matter: norm carries the same factors, so a common scale
// cancels out.
constexpr std::array<double, N> Weights{0.2445, 0.2983, 0.4926, 0.5646, 0.5998, 0.5777, 0.7478, 0.872, 0.9057,
    0.9133, 0.9507, 0.9193, 0.957, 0.9659, 0.9712, 1.0209, 1.0075, 1.0231, 1.0, 0.9774, 0.9892, 0.9351, 0.9771,
    0.9929, 0.9907, 0.9575, 0.9889, 0.9571, 0.9823, 1.0305, 0.9918, 0.8742, 0.9165, 0.9294, 0.7689, 0.8656, 0.8656,
    0.8656, 0.8656, 0.8656, 0.8656};

constexpr std::array<float, N> XBar{0.001368f, 0.004243f, 0.01431f, 0.04351f, 0.13438f, 0.2839f, 0.34828f, 0.3362f,
    0.2908f, 0.19536f, 0.09564f, 0.03201f, 0.0049f, 0.0093f, 0.06327f, 0.1655f, 0.2904f, 0.43345f, 0.5945f, 0.7621f,
    0.9163f, 1.0263f, 1.0622f, 1.0026f, 0.85445f, 0.6424f, 0.4479f, 0.2835f, 0.1649f, 0.0874f, 0.04677f, 0.0227f,
    0.0113592f, 0.00579035f, 0.00289933f, 0.00143997f, 0.000690079f, 0.000332301f, 0.000166151f, 8.30753e-05f, 0.0f};
constexpr std::array<float, N> YBar{3.9e-05f, 0.00012f, 0.000396f, 0.00121f, 0.004f, 0.0116f, 0.023f, 0.038f, 0.06f,
    0.09098f, 0.13902f, 0.20802f, 0.323f, 0.503f, 0.71f, 0.862f, 0.954f, 0.99495f, 0.995f, 0.952f, 0.87f, 0.757f,
    0.631f, 0.503f, 0.381f, 0.265f, 0.175f, 0.107f, 0.061f, 0.032f, 0.017f, 0.00821f, 0.004102f, 0.002091f,
    0.001047f, 0.00052f, 0.0002492f, 0.00012f, 6e-05f, 3e-05f, 0.0f};
constexpr std::array<float, N> ZBar{0.00645f, 0.02005f, 0.06785f, 0.2074f, 0.6456f, 1.3856f, 1.74706f, 1.77211f,
    1.6692f, 1.28764f, 0.81295f, 0.46518f, 0.272f, 0.1582f, 0.07825f, 0.04216f, 0.0203f, 0.00875f, 0.0039f, 0.0021f,
    0.00165f, 0.0011f, 0.0008f, 0.00034f, 0.00019f, 5e-05f, 2e-05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

Triple spectrumToXyz(const Spectrum& r)
{
    double norm = 0, X = 0, Y = 0, Z = 0;
    for (std::size_t k = 0; k < N; ++k) {
        // Dividing by this sum makes a spectrum of all ones come out at Y = 1, not 100.
        norm += Weights[k] * YBar[k];
        // A NaN band makes all three results NaN, even in the last band, where the tables hold
        // zero.
        X += r[k] * Weights[k] * XBar[k];
        Y += r[k] * Weights[k] * YBar[k];
        Z += r[k] * Weights[k] * ZBar[k];
    }
    return {X / norm, Y / norm, Z / norm};
}

Triple xyzToLab(const Triple& xyz)
{
    const auto [X, Y, Z] = xyz;
    constexpr double whiteX = 0.9642, whiteZ = 0.8249;
    constexpr double epsilon = 0.008856451586;
    // The linear branch meets the cube root at epsilon (both about 0.2069), so dark colours show
    // no jump.
    auto f = [](double t) { return t > epsilon ? std::cbrt(t) : 7.787036979 * t + 16.0 / 116.0; };
    const double L = Y > epsilon ? 116 * f(Y) - 16 : 903.2963058 * Y;
    // Only a and b are limited to -128..127; L is returned as computed.
    const double a = std::clamp(500 * (f(X / whiteX) - f(Y)), -128.0, 127.0);
    const double b = std::clamp(200 * (f(Y) - f(Z / whiteZ)), -128.0, 127.0);
    return {L, a, b};
}

} // namespace SpectralColorimetry
