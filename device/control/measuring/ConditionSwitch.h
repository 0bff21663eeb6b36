// Geometry helpers of the measurement set-up.
#pragma once

#include "kandrel/records.h"

namespace kandrel {

// The aperture in mm that suits the target's patches, given the instrument's largest aperture.
int ApertureForPatches(const ZudiruvTarget& target, int largestAperture);

} // namespace kandrel
