// Parking the instrument when a run ends: the handheld unit's screen home, the QMX table home with
// its head up, the Pivra table moved back while its key reads pressed; and taking a sheet in.
#pragma once

#include "wizard/WizardHost.h"

void parkInstrument(const WizardInstrument& instrument);

// A sheet-feeding table (Pivra, T40) moves its sheet back while its key reads pressed, a bounded
// number of rounds; a sheet near the top is reset first and moved back from there.
void moveTableBackWhileKeyHeld();

// Takes the sheet in (the instrument's key awaited up to `timeoutSeconds`) and steps the head back
// from the sheet's edge through the library, which so keeps the head's position: tables without a
// position query learn it no other way, and every later relative move starts from it. False when
// the sheet was not taken in.
bool insertTargetAndStepBack(int timeoutSeconds);

// Whether the QMX measuring head is lowered; parking raises it.
bool headLowered();
void setHeadLowered(bool lowered);
