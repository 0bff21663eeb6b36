/*
 * Sets thresholds through the key table, so a new key is covered automatically.
 */
#include "vltcore/ToleranceRecord.h"

namespace vltcore {

ToleranceRecord ToleranceRecord::withThreshold(float value)
{
    ToleranceRecord record;
    for (const ThresholdKey& key : ThresholdKeys)
        record.*key.field = value;
    return record;
}

} // namespace vltcore
