// The exports of a list of spots (one column, a spot a row) where some spots have no spectrum (typed
// in by hand, or read by a unit as L*a*b* alone): the colour files list every spot, the spectral and
// density files the spots with a spectrum alone, each under its own SAMPLE_ID, instead of zeros for
// the others.
#pragma once

#include "kandrel/records.h"

#include <QString>

namespace SpotListExports {

bool save(const QString& folder, const QString& name, const QString& extension, ZudiruvTarget& spots);

} // namespace SpotListExports
