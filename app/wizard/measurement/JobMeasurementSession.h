// What the insertion of a target sets up in the instrument's session from the job: the aperture and,
// beside the illuminant and observer, the measurement conditions of the units that take them. A new
// link holds the unit's own settings instead, so a page that connects again mid-job sets them again.
#pragma once

#include "wizard/WizardHost.h"

struct ZudiruvTarget;

// The aperture the job asks for, or the one its patch size takes; the record keeps the one in place.
void applyJobAperture(ZudiruvTarget& target);
// The job's illuminant and observer, and on pvq and vq units its measurement conditions.
void applyJobConditions(const ZudiruvTarget& target, const WizardInstrument& unit);
// Both, on the units whose insertion sets them up (pvq, QMX and vq tables); true when it did.
bool restoreInsertedSession(ZudiruvTarget& target, const WizardInstrument& unit);
