// Seam to the target's instrument texts, which the target-record writers fill.
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

namespace kandrel {

// Rebuilds the target's instrument description after its measurement condition changed.
void RefreshInstrumentInfo(CZudiruvOperations& device, ZudiruvTarget* target);

} // namespace kandrel
