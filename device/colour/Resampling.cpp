/*
 * Maps sensor pixels onto 10 nm slots with the prepared kernel and derives reflectance from them.
 * One route resamples pixel ratios to the white measurement and applies white standard and slope
 * factor itself. The other resamples plain counts and leaves those two to the reflectance step, so
 * running that step after the ratio route would apply them twice. Both routes store the resampled
 * counts that the overload check reads.
 */
#include "colour/RawToSpectrum.h"

#include <cmath>

namespace kandrel {

namespace {

// Kernel centre of a slot, or -1 when the kernel would reach past the last pixel.
int KernelCentre(const WavelengthScale& scale, int slot, int halfWidth)
{
    // Adding 0.5 rounds to the nearest pixel, the same centre the kernel rows were built around:
    // 100.6 gives 101.
    const int q = static_cast<int>(SensorPosition(scale.Pixel(10.0 * slot)) + 0.5);
    return halfWidth + q >= ZUDIRUV_PIXELS ? -1 : q;
}

// Taps left of pixel 0 read pixel 0.
inline int Tap(int pixel) { return pixel < 0 ? 0 : pixel; }

// The sum needs 64 bits: a weight of 10000 on a count of 65000 is already 650 million, and four
// such taps pass the 32-bit limit.
std::int64_t WeightedCounts(const ZudiruvData& record, const KernelWeightTable& weights, int slot, int q, int n)
{
    std::int64_t s = 0;
    for (int j = -n; j <= n; ++j)
        s += static_cast<std::int64_t>(weights[slot][n + j]) * record.Dark_Corrected_Counts[Tap(q + j)];
    return s;
}

std::int32_t WeightSum(KernelSumTable& sums, int slot)
{
    // An empty kernel row would divide by zero; the 1 is also written back to the caller's table.
    if (sums[slot] == 0)
        sums[slot] = 1;
    return sums[slot];
}

double Round(double v, double scale) { return std::floor(v * scale + 0.5) / scale; }

} // namespace

void ResamplePixelRatios(ZudiruvData& record, const WavelengthScale& scale, const KernelWeightTable& weights,
                         KernelSumTable& sums, const ResampleSettings& settings)
{
    double ratio[ZUDIRUV_PIXELS] = {};
    for (int p = 11; p < ZUDIRUV_PIXELS; ++p) {
        const double counts = record.Dark_Corrected_Counts[p];
        // A pixel without a white count keeps its plain count, which avoids a division by zero.
        ratio[p] = record.White_Counts[p] != 0 ? counts / record.White_Counts[p] : counts;
    }
    double smoothed[ZUDIRUV_PIXELS];
    SmoothPixelRatios(ratio, smoothed, settings.smoothing);

    const int n = settings.halfWidth;
    const double rounding = settings.reflection ? 1e4 : 1e5;
    const double slope = record.Slope_Factor;
    for (int i = kProcessFirstSlot; i <= kProcessLastSlot; ++i) {
        const int q = KernelCentre(scale, i, n);
        if (q < 0) {
            // A slot whose kernel passes the sensor's end repeats the slot before it, so slots
            // must be filled in ascending order.
            record.Bands[i] = record.Bands[i - 1];
            record.Resampled_Counts[i] = static_cast<std::int32_t>(record.Bands[i]);
            continue;
        }
        double t = 0.0;
        for (int j = -n; j <= n; ++j)
            t += weights[i][n + j] * smoothed[Tap(q + j)];
        const std::int32_t sum = WeightSum(sums, i);
        record.Resampled_Counts[i] = static_cast<std::int32_t>(WeightedCounts(record, weights, i, q, n) / sum);
        double v = t / sum * record.White_Standard[i];
        if (slope != 1.0)
            v *= slope;
        record.Bands[i] = Round(v, rounding);
    }
}

void ResampleCounts(ZudiruvData& record, const WavelengthScale& scale, const KernelWeightTable& weights,
                    KernelSumTable& sums, int halfWidth)
{
    for (int i = kProcessFirstSlot; i <= kProcessLastSlot; ++i) {
        const int q = KernelCentre(scale, i, halfWidth);
        if (q < 0) {
            record.Bands[i] = record.Bands[i - 1];
            record.Resampled_Counts[i] = static_cast<std::int32_t>(record.Bands[i]);
            continue;
        }
        // Integer division drops the fraction, so Bands holds whole counts on this route.
        const std::int64_t counts = WeightedCounts(record, weights, i, q, halfWidth) / WeightSum(sums, i);
        record.Resampled_Counts[i] = static_cast<std::int32_t>(counts);
        record.Bands[i] = static_cast<double>(counts);
    }
}

void ComputeReflectance(ZudiruvData& record, bool reflection, bool extrapolate, int modelCode)
{
    constexpr double kFloor = 5e-7;
    const double rounding = reflection ? 1e3 : 1e4;
    const double slope = record.Slope_Factor;
    for (int i = kProcessFirstSlot; i < ZUDIRUV_BANDS; ++i) {
        // The negated comparison also catches NaN. The raised white signal stays in the record.
        if (!(record.White_Signal[i] >= kFloor))
            record.White_Signal[i] = kFloor;
        double v = Round(std::fmax(record.Bands[i], kFloor) / record.White_Signal[i], rounding);
        v *= record.White_Standard[i];
        if (slope != 1.0)
            v *= slope;
        record.Bands[i] = std::fmin(std::fmax(v, kFloor), 10.0);
    }
    double* r = record.Bands;
    // Limits the two lowest bands when the spectrum rises from 400 to 410 nm. With r[40] = 0.50
    // and r[41] = 0.55, rho is 1.1, so r[39] is held to 0.4545 and r[38] to 0.9 * 0.4545 / 1.1 =
    // 0.372.
    if (extrapolate && r[41] > 1.01 * r[40]) {
        const double rho = r[41] / r[40];
        if (r[40] / rho < r[39])
            r[39] = r[40] / rho;
        if (0.9 * r[39] / rho < r[38])
            r[38] = 0.9 * r[39] / rho;
    }
    // For these models this replaces whatever the limit above left in r[38], so it has to come
    // last.
    if (modelCode != 100 && modelCode != 1000)
        r[38] = 0.8 * r[39];
}

bool HasAmplifierOverload(const ZudiruvData& record, int modelCode)
{
    for (int i = ZUDIRUV_SPECTRUM_FIRST_BAND; i <= ZUDIRUV_SPECTRUM_LAST_BAND; ++i) {
        const auto counts = static_cast<std::uint32_t>(record.Resampled_Counts[i]);
        // The second-exposure test belongs to model 50 alone; other models are held to 32000
        // regardless.
        if (modelCode == 50 ? counts > 65000u && record.Second_Exposure == 0 : counts > 32000u)
            return true;
    }
    return false;
}

} // namespace kandrel
