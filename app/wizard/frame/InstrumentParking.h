// Parking the instrument when a run ends: the handheld unit's screen home, the QMX table home with
// its head up, the Pivra table moved back while its key reads pressed.
#pragma once

#include "wizard/WizardHost.h"

void parkInstrument(const WizardInstrument& instrument);

// A sheet-feeding table (Pivra, T40) moves its sheet back while its key reads pressed, a bounded
// number of rounds; a sheet near the top is reset first and moved back from there.
void moveTableBackWhileKeyHeld();

// Whether the QMX measuring head is lowered; parking raises it.
bool headLowered();
void setHeadLowered(bool lowered);
