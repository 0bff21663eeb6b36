#include "chart/MeasureTargetLink.h"

// The measure-target page is not part of this build yet: until it is, a wizard has none, and the
// positioning pages keep their results in the job alone.

void setMeasureTargetPositioned(GBaseWizard*, bool)
{
}

void resetMeasureTarget(GBaseWizard*)
{
}

ZudiruvTarget* measureTargetRecord(GBaseWizard*)
{
    return nullptr;
}
