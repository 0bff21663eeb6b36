/*
 * Rejects a reading at its first impossible spectral factor or Lab value; the L* limit binds
 * reflection readings alone.
 */
#include "chart/measuring/ReadingPlausibility.h"

#include <cmath>

namespace ReadingPlausibility {

bool isPossible(const ZudiruvData& reading, bool reflection)
{
    // The finite test is needed because NaN passes both range comparisons.
    for (double factor : reading.Spectrum)
        if (!std::isfinite(factor) || factor <= MinFactor || factor >= MaxFactor)
            return false;
    if (!std::isfinite(reading.Lab_L) || !std::isfinite(reading.Lab_a) || !std::isfinite(reading.Lab_b))
        return false;
    return !reflection || reading.Lab_L <= MaxReflectionL;
}

} // namespace ReadingPlausibility
