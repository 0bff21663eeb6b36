// Whether a stored reading can be a colour at all: a reflectance or transmittance spectrum within the
// range a sample can give (fluorescent papers a little above 1.0, nothing near 3.0) and, on a
// reflection job, an L* not far above 100. Readings against a lost or missing white calibration, or
// from a garbled block that still parsed, fail this and are never kept as measured patches.
#pragma once

#include <kandrel/records.h>

namespace ReadingPlausibility {

// Largest L* a reflection reading can have, optical brighteners included.
inline constexpr double MaxReflectionL = 110.0;
// Open bounds of a spectral factor (the exchange format's own range).
inline constexpr double MinFactor = -0.1;
inline constexpr double MaxFactor = 3.0;

bool isPossible(const ZudiruvData& reading, bool reflection);

} // namespace ReadingPlausibility
