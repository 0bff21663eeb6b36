// A colour known by its L*a*b* alone (a spot typed in by hand, a unit measurement of L*a*b* only):
// its L*a*b* and what follows from them alone under the job's illuminant and observer (XYZ,
// chromaticity, L*u*v*, LCh). What only a spectrum gives (the spectrum, densities) stays unset.
#pragma once

#include "kandrel/records.h"

namespace HandTypedSpot {

// illuminant: 0 A, 1 C, 2 D65, 3 D50, 4 D55; observer: 0 for 2 degrees, 1 for 10 degrees.
void setLab(ZudiruvData& record, double L, double a, double b, int illuminant, int observer);

// Whether the record holds a measured spectrum: a spectrum of exact zeros is none.
bool hasSpectrum(const ZudiruvData& record);

} // namespace HandTypedSpot
