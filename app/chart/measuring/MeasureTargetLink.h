// What the positioning pages need of the measure-target page of their wizard: its target-positioned
// flag, its reset for a new measurement and the record its measuring target fills. Each call does
// nothing when the wizard has no such page.
#pragma once

class GBaseWizard;
struct ZudiruvTarget;

void setMeasureTargetPositioned(GBaseWizard* wizard, bool positioned);
void resetMeasureTarget(GBaseWizard* wizard);
// The measuring target's own record, or null.
ZudiruvTarget* measureTargetRecord(GBaseWizard* wizard);
