/*
 * Each call looks the page up afresh in the wizard and acts on it at once, so no pointer to it is
 * kept here.
 */
#include "chart/measuring/MeasureTargetLink.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "wizard/GBaseWizard.h"

namespace {

GStepMeasureTarget* measureTargetStep(GBaseWizard* wizard)
{
    // The cast yields null for a missing page and for one of another class alike, so callers need
    // one test.
    return wizard ? dynamic_cast<GStepMeasureTarget*>(wizard->findStep(StepKind::MeasureTarget)) : nullptr;
}

} // namespace

void setMeasureTargetPositioned(GBaseWizard* wizard, bool positioned)
{
    if (GStepMeasureTarget* step = measureTargetStep(wizard))
        step->targetPositioned = positioned;
}

void resetMeasureTarget(GBaseWizard* wizard)
{
    // The measuring target is built anew from the job, with the corners about to be stored.
    if (GStepMeasureTarget* step = measureTargetStep(wizard)) {
        step->needsRebuild = true;
        step->prepareMeasuringTarget();
    }
}

// Fetch the record again after resetMeasureTarget, which has the measuring target built anew; an
// older pointer may no longer hold.
ZudiruvTarget* measureTargetRecord(GBaseWizard* wizard)
{
    GStepMeasureTarget* step = measureTargetStep(wizard);
    return step ? step->measuringRecord() : nullptr;
}
