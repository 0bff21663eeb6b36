// Parking the instrument when a run ends: the handheld unit's screen home, the QMX table home with
// its head up, the Pivra table moved back while its key reads pressed.
#pragma once

#include "wizard/WizardHost.h"

void parkInstrument(const WizardInstrument& instrument);

// Whether the QMX measuring head is lowered; parking raises it.
bool headLowered();
void setHeadLowered(bool lowered);
