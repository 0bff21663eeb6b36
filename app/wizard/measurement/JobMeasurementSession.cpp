/*
 * Sets the aperture, colour conditions and measurement conditions from a job's record, choosing
 * the calls by the kind of unit, and does nothing on restoring unless a connected unit is of an
 * accepted kind.
 */
#include "wizard/JobMeasurementSession.h"

#include "wizard/JobColourConditions.h"

#include "kandrel/records.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <algorithm>

namespace {

// The aperture for a patch size: the large one when the patch takes it both ways.
int automaticAperture(double patchWidth, double patchHeight)
{
    constexpr double LargeApertureMinPatch = 7.5;
    return patchWidth >= LargeApertureMinPatch && patchHeight >= LargeApertureMinPatch ? 6 : 2;
}

} // namespace

void applyJobAperture(ZudiruvTarget& t)
{
    // A negative value sets nothing, yet the read-back at the end still runs.
    if (t.Measuring_Aperture > 0) {
        Zudiruv_SetAperture(t.Measuring_Aperture);
    } else if (t.Measuring_Aperture == 0) {
        // Records below version 2 derive the patch size from the target: a width of 80 over 10
        // patches gives 8 and 70 gives 7, so only the first can take aperture 6. A patch count of
        // zero divides by 1.
        const bool patchSizes = t.Zudiruv_xy_version >= 2;
        const double width = patchSizes ? t.Patch_Size_X_mm : t.Target_Size_X / std::max(1, t.Patches_X);
        const double height = patchSizes ? t.Patch_Size_Y_mm : t.Target_Size_Y / std::max(1, t.Patches_Y);
        Zudiruv_SetAperture(automaticAperture(width, height));
    }
    t.Aperture_mm = Zudiruv_GetAperture();
}

void applyJobConditions(const ZudiruvTarget& t, const WizardInstrument& unit)
{
    applyJobColourConditions(t);
    if (unit.pvq) {
        Zudiruv_SetMultiMeasurementCondition(t.Three_Conditions);
        Zudiruv_SetMeasurementCondition(t.Measurement_Condition);
    } else if (unit.vq) {
        Zudiruv_SetMeasurementCondition(t.Measurement_Condition);
    }
}

bool restoreInsertedSession(ZudiruvTarget& t, const WizardInstrument& unit)
{
    if (!unit.connected || !(unit.pvq || unit.qmx || (unit.pivra && unit.vq)))
        return false;
    applyJobAperture(t);
    applyJobConditions(t, unit);
    return true;
}
