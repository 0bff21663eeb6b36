// Repairs of a reading: saturated pixels from a second exposure at half the integration time, and
// the low-signal correction of dense samples.
#pragma once

#include "kandrel/records.h"

#include <cstdint>

namespace kandrel {

inline constexpr std::uint32_t kSaturationLimit = 55000;

// The first pixel p with first <= p < end (end in pixels, not rounded) whose raw count exceeds the
// saturation limit; -1 when there is none.
int FindSaturatedPixel(const ZudiruvData& r, int first, double end);
// Ratio of the two exposures from the pixels 40001..49999 of the first one (1.0 when there are
// none); every saturated pixel of `first` in the range gets the second exposure's count scaled by it.
double RepairSaturatedPixels(ZudiruvData& first, const ZudiruvData& second, int from, double end);
// Lifts the counts of pixels 11..255 below their white level / divisor (single precision).
void LowSignalCorrection(ZudiruvData& r, const std::uint32_t* dark, std::uint32_t divisor, const float coef[3],
                         float floor);

} // namespace kandrel
