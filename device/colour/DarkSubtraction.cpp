/*
 * Subtracts the dark count from the raw count pixel by pixel, clamping negative results to 0
 * because the target is unsigned.
 */
#include "colour/RawToSpectrum.h"

namespace kandrel {

void SubtractDark(ZudiruvData& record, bool noDark)
{
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        double d = static_cast<double>(record.Raw_Counts[p]);
        if (!noDark)
            d -= static_cast<double>(record.Dark_Counts[p]);
        record.Dark_Corrected_Counts[p] = d > 0.0 ? static_cast<std::uint32_t>(d) : 0u;
    }
}

} // namespace kandrel
