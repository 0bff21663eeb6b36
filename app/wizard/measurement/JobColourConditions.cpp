/*
 * Copies a record's observer and illuminant into the session and sends each to the instrument as a
 * parameter, but only where the session holds a different value.
 */
#include "wizard/JobColourConditions.h"

#include "kandrel/records.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

namespace {

// The instrument's parameters of the same meaning.
constexpr int IlluminantParameter = 17;
constexpr int ObserverParameter = 18;

} // namespace

void applyJobColourConditions(const ZudiruvTarget& t)
{
    // An equal session value also skips the call to the instrument.
    if (Zudiruv_Get_s_nObserver() != t.Observer) {
        Zudiruv_Set_s_nObserver(t.Observer);
        Zudiruv_SetParameter(ObserverParameter, t.Observer);
    }
    if (Zudiruv_Get_s_nIlluminant() != t.Illuminant) {
        Zudiruv_Set_s_nIlluminant(t.Illuminant);
        Zudiruv_SetParameter(IlluminantParameter, t.Illuminant);
    }
}
