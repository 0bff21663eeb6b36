/*
 * Estimates each band's error as a weighted sum of seven terms, built from its value, slope and
 * curvature, and adds it to the value. Derivatives and terms read only the uncorrected spectrum,
 * and results gather in a copy, so the band order does not matter. Optional smoothing runs last,
 * over the whole copy, including bands that were left uncorrected.
 */
#include "colour/SystematicErrors.h"

#include <cmath>

namespace kandrel {

namespace {

constexpr int kN = kCorrectionBands;
constexpr double kStepNm = 10.0;

void Derivative(const double* y, double* dy)
{
    // The end bands have one neighbour and take a one-sided slope; for the others the mean of both
    // sides equals (y[k+1] - y[k-1]) / 20.
    dy[0] = (y[1] - y[0]) / kStepNm;
    dy[kN - 1] = (y[kN - 1] - y[kN - 2]) / kStepNm;
    for (int k = 1; k < kN - 1; ++k)
        dy[k] = 0.5 * ((y[k + 1] - y[k]) / kStepNm + (y[k] - y[k - 1]) / kStepNm);
}

} // namespace

void SmoothSpectrum(double* v)
{
    // The coefficients add up to the divisor 429, so a constant spectrum comes out unchanged.
    static constexpr double kCoefficients[9] = {15, -55, 30, 135, 179, 135, 30, -55, 15};
    const auto at = [v](int u) {
        if (u < 0)
            return v[0] + (v[1] - v[0]) * u;
        if (u > kN - 1)
            return v[kN - 1] + (v[kN - 1] - v[kN - 2]) * (u - (kN - 1));
        return v[u];
    };
    // Kept apart from v because later sums still need the unsmoothed neighbours.
    double out[kN];
    for (int k = 0; k < kN; ++k) {
        double s = 0.0;
        for (int j = -4; j <= 4; ++j)
            s += kCoefficients[j + 4] * at(k + j);
        out[k] = s / 429.0;
    }
    for (int k = 0; k < kN; ++k)
        v[k] = out[k];
}

void CorrectSpectrum(double* spectrum, const int flags[3], const CorrectionCoefficients& coefficients,
                     const double* normalisation)
{
    double d1[kN], d2[kN];
    Derivative(spectrum, d1);
    Derivative(d1, d2);

    double v[kN];
    for (int k = 0; k < kN; ++k)
        v[k] = spectrum[k];
    const bool wide = flags[1] != 0;
    for (int k = 0; k < kN; ++k) {
        const bool inner = k >= 4 && k <= 36;
        // The negated comparison also skips NaN.
        if (!(inner || wide) || !(spectrum[k] > 0.01))
            continue;
        const double s = spectrum[k];
        const float f = static_cast<float>(k) / 40.0f;
        // p is 0 at both ends and 0.25 at k = 20; w repeats every 20 bands.
        const double p = static_cast<float>((1.0f - f) * f);
        const double w = std::sin((k + 38) * 2.0 * M_PI / 20.0);
        const double terms[kCorrectionTerms] = {1.0, s, s * (1.0 - s), d1[k], p * d1[k], w * d1[k], d2[k]};
        double correction = 0.0;
        for (int j = 0; j < kCorrectionTerms; ++j)
            correction += terms[j] * coefficients[k][j];
        v[k] = s + normalisation[k] * correction;
    }
    if (flags[2])
        SmoothSpectrum(v);
    for (int k = 0; k < kN; ++k)
        spectrum[k] = v[k];
}

} // namespace kandrel
