#include "colour/RawToSpectrum.h"

#include <algorithm>
#include <cmath>

namespace kandrel {

namespace {

constexpr int kFirst = 11; // pixels below carry no usable signal
constexpr int kCount = ZUDIRUV_PIXELS - kFirst;

void FivePointQuadratic(const double* f, double* g)
{
    g[0] = f[0];
    g[1] = f[1];
    for (int k = 2; k < kCount - 2; ++k)
        g[k] = (-3.0 * f[k - 2] + 12.0 * f[k - 1] + 17.0 * f[k] + 12.0 * f[k + 1] - 3.0 * f[k + 2]) / 35.0;
    g[kCount - 2] = f[kCount - 2];
    g[kCount - 1] = f[kCount - 1];
}

void MeanAndVariance(const double* f, int first, int last, double& mean, double& variance)
{
    const int n = last - first + 1;
    double s = 0.0;
    for (int k = first; k <= last; ++k)
        s += f[k];
    mean = s / n;
    double q = 0.0;
    for (int k = first; k <= last; ++k)
        q += (f[k] - mean) * (f[k] - mean);
    variance = q / n;
}

// Local Wiener filter: keeps detail where the local variance exceeds the overall one.
void Adaptive(const double* f, double* g)
{
    double globalMean = 0.0, noise = 0.0;
    MeanAndVariance(f, 0, kCount - 1, globalMean, noise);
    for (int k = 0; k < kCount; ++k) {
        double mean = 0.0, variance = 0.0;
        MeanAndVariance(f, std::max(0, k - 2), std::min(kCount - 1, k + 2), mean, variance);
        // A flat window carries no detail: its mean is the answer.
        const double gain = variance > 0.0 ? std::max(0.0, (variance - noise) / variance) : 0.0;
        g[k] = gain * (f[k] - mean) + mean;
    }
}

} // namespace

void SmoothPixelRatios(const double* in, double* out, int mode)
{
    std::fill(out, out + kFirst, 0.0);
    if (mode == 1)
        FivePointQuadratic(in + kFirst, out + kFirst);
    else if (mode == 2)
        Adaptive(in + kFirst, out + kFirst);
    else
        std::copy(in + kFirst, in + ZUDIRUV_PIXELS, out + kFirst);
}

} // namespace kandrel
