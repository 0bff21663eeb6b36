// A wizard page for a step this build cannot perform yet: it shows its title and why, and refuses
// to go on, so no later page works on a result that was never made.
#pragma once

#include "wizard/GBaseStep.h"

class GStepNotAvailable : public GBaseStep {
    Q_OBJECT

public:
    GStepNotAvailable(const QString& title, const QString& reason, GBaseWizard* wizard);

    void enterStep() override {}
    void leaveStep() override;
    QString reason() const { return why; }

private:
    QString why;
};
