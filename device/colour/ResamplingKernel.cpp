#include "colour/RawToSpectrum.h"

#include <cmath>

namespace kandrel {

int BuildResamplingKernel(const WavelengthScale& scale, KernelWeightTable& weights, KernelSumTable& sums)
{
    const double delta = std::fmax(scale.Pixel(750.0) - scale.Pixel(740.0), scale.Pixel(390.0) - scale.Pixel(380.0));
    // A calibration without a usable slope gets the widest kernel.
    int n = std::isfinite(delta) ? static_cast<int>(std::fmin(std::fabs(delta), 100.0)) + 1 : kMaxKernelHalfWidth;
    if (n > kMaxKernelHalfWidth)
        n = kMaxKernelHalfWidth;

    for (int i = kProcessFirstSlot; i <= kProcessLastSlot; ++i) {
        const double nm = 10.0 * i;
        const double x = SensorPosition(scale.Pixel(nm));
        if (delta + x >= ZUDIRUV_PIXELS)
            continue;
        sums[i] = 0;
        // The rows are applied around the rounded position (Resampling.cpp); building them around
        // the truncated one would shift every wavelength with a fraction of 0.5 or more by a pixel.
        const int base = static_cast<int>(x + 0.5);
        for (int j = -n; j <= n; ++j) {
            const double d = std::fabs(nm - scale.Wavelength(base + j));
            const double w = std::fmax((10.0 - d) / 10.0, 0.0);
            weights[i][n + j] = static_cast<std::int32_t>(w * 10000.0);
            sums[i] += weights[i][n + j];
        }
    }
    return n;
}

} // namespace kandrel
