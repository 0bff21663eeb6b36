/*
 * Converts one Lab colour to display RGB in 0..1: Lab to XYZ, a matrix to linear RGB, then a clamp
 * and a 1/2.2 power.
 */
#include "gamut/Gamut.h"

#include <algorithm>
#include <cmath>

GamutLab labToDisplayRgb(const GamutLab& lab)
{
    // Lightness is compressed into 40..100 so that the dark end of a gamut still shows its hue.
    const double L = 0.6 * lab[0] + 40.0;
    constexpr double kappa = 903.2963058, slope = 7.787036979, offset = 16.0 / 116.0;
    double fy = 0, Y = 0;
    if (L > 8.0) {
        fy = (L + 16.0) / 116.0;
        Y = fy * fy * fy;
    } else {
        Y = L / kappa;
        fy = slope * Y + offset;
    }
    const auto inverse = [&](double f) { return f > 6.0 / 29.0 ? f * f * f : (f - offset) / slope; };
    const double X = inverse(fy + lab[1] / 500.0) * 0.9642;
    const double Z = inverse(fy - lab[2] / 200.0) * 0.8249;
    const GamutLab linear{3.241 * X - 1.5374 * Y - 0.4986 * Z, -0.9692 * X + 1.876 * Y + 0.0416 * Z,
                          0.0556 * X - 0.204 * Y + 1.057 * Z};
    GamutLab out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = std::pow(std::clamp(linear[i], 0.0, 1.0), 1.0 / 2.2);
    return out;
}
