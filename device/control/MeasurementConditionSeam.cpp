// Seam: the colour-value code replaces this with the recomputation of every measured patch from
// its stored condition data. Until then only the condition marker of the target moves, so the
// exchange writers can be exercised on three-condition targets.
#include "api/ZudiruvOperations.h"

int CZudiruvOperations::SwitchToMeasurementCondition(ZudiruvTarget* target, int condition)
{
    if (!target || target->Three_Conditions != 1)
        return 0;
    target->Measurement_Condition = condition;
    return 1;
}
