// Seam: CZudiruvOperations::SetInstrumentInfo (the target's instrument texts) replaces this body
// with a call of itself once the target-record writers have it.
#include "formats/InstrumentInfoSeam.h"

namespace kandrel {

void RefreshInstrumentInfo(CZudiruvOperations&, ZudiruvTarget*) {}

} // namespace kandrel
