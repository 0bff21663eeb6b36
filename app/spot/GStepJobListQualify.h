// The qualify workflow's only page, "Jobs List": empty; the service panel lies over it.
#pragma once

#include "wizard/GBaseStep.h"

class GStepJobListQualify : public GBaseStep {
public:
    GStepJobListQualify(const QString& title, GBaseWizard* wizard, QWidget* parent = nullptr);

    void enterStep() override {}
    void leaveStep() override {}
};
