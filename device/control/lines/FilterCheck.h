// Operator prompts on the UV-cut and polarisation filters before a chart is measured.
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

namespace kandrel::lines {

// Prompts when the mounted filters do not suit the target's condition, calibrates again after a
// prompt and says how the measurement continues. `columnScan` selects the column scan's texts
// and model rule. Returns 1 when a prompt was shown.
int FilterCheck(CZudiruvOperations& d, const ZudiruvTarget& t, bool columnScan);

} // namespace kandrel::lines
