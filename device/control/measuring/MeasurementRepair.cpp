/*
 * Finds saturated pixels in a reading, rebuilds them from a second exposure, and lifts weak counts
 * towards the white level. The functions keep no state and change only the record passed in by
 * non-const reference. FindSaturatedPixel and RepairSaturatedPixels share the same limit and range
 * rule, so a pixel found by the one is replaced by the other when both get the same range.
 */
#include "control/MeasurementRepair.h"

#include <algorithm>
#include <cmath>

namespace kandrel {

namespace {

// The end is compared unrounded: with 170.4, pixel 170 still belongs to the range; with 170.0 it
// does not.
bool InRange(int p, double end) { return p >= 0 && p < ZUDIRUV_PIXELS && p < end; }

} // namespace

int FindSaturatedPixel(const ZudiruvData& r, int first, double end)
{
    for (int p = std::max(0, first); InRange(p, end); ++p)
        if (r.Raw_Counts[p] > kSaturationLimit)
            return p;
    return -1;
}

double RepairSaturatedPixels(ZudiruvData& first, const ZudiruvData& second, int from, double end)
{
    double sum = 0.0;
    int count = 0;
    for (int p = std::max(0, from); InRange(p, end); ++p) {
        const std::uint32_t s = first.Raw_Counts[p];
        const std::uint32_t firstSignal = s - first.Dark_Counts[p];
        const std::uint32_t secondSignal = second.Raw_Counts[p] - second.Dark_Counts[p];
        // Bright but unsaturated pixels give the ratio, and a zero second signal is left out to
        // avoid dividing by it. First 41000 and second 21000, both with dark 1000, give 40000 /
        // 20000 = 2.0.
        if (s >= 40001 && s <= 49999 && secondSignal != 0) {
            sum += static_cast<double>(firstSignal) / secondSignal;
            ++count;
        }
    }
    const double ratio = count > 0 ? sum / count : 1.0;
    for (int p = std::max(0, from); InRange(p, end); ++p) {
        if (first.Raw_Counts[p] > kSaturationLimit) {
            const std::uint32_t secondSignal = second.Raw_Counts[p] - second.Dark_Counts[p];
            // Only the signal is scaled, not the dark: second count 31000, dark 1000 and ratio 2.0
            // give 30000 * 2 + 1000 = 61000.
            first.Raw_Counts[p] = static_cast<std::uint32_t>(secondSignal * ratio + second.Dark_Counts[p]);
        }
    }
    return ratio;
}

void LowSignalCorrection(ZudiruvData& r, const std::uint32_t* dark, std::uint32_t divisor, const float coef[3],
                         float floor)
{
    if (divisor == 0)
        return;
    for (int p = 11; p < ZUDIRUV_PIXELS; ++p) {
        const std::uint32_t c = dark[p];
        const std::uint32_t v = r.Raw_Counts[p];
        if (!(c < v))
            continue;
        const std::uint32_t d = v - c;
        const std::uint32_t m = r.White_Counts[p] / divisor;
        // This also skips a white level of 0 after the division, which would otherwise be the
        // divisor of g.
        if (!(static_cast<std::int32_t>(d) < static_cast<std::int32_t>(m)))
            continue;
        const float x = static_cast<float>(d);
        const float g = x / static_cast<float>(m);
        // With d 500, m 2000, coef {0.5, 4, 1} and floor 3, g is 0.25, the divisor is max(3, 2) =
        // 3 and h is 0.75 * 500 / 3 = 125, so the signal becomes 625. The later min keeps it from
        // passing m.
        const float h = g < coef[0] ? (1.0f - g) * x / std::max(floor, coef[1] * g + coef[2]) : 0.0f;
        const std::uint32_t lifted = static_cast<std::uint32_t>(x + h);
        r.Raw_Counts[p] = c + std::min(m, lifted);
    }
}

} // namespace kandrel
