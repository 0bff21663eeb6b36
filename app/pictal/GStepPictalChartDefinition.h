// The "Chart Definition" page of the image-quality wizard: the chart workflow's page with a leave
// of its own, which takes the page's values as they stand, refuses a chart of the user's own
// without a reference file, and writes the reference's Lab companion and the reference-check switch.
#pragma once

#include "chart/definition/GStepChartDefinition.h"

class GStepPictalChartDefinition : public GStepChartDefinition {
    Q_OBJECT

public:
    explicit GStepPictalChartDefinition(GBaseWizard* wizard);

    void leaveStep() override;
};
