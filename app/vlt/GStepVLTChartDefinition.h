// The "Chart Definition" page of the output-control wizard: the chart workflow's page with a leave
// of its own, which takes the page's values as they stand (no checks of its own), completes a
// chart described by hand from the connected instrument, writes the Lab companion of the
// reference and the job's reference-check switch.
#pragma once

#include "chart/definition/GStepChartDefinition.h"

class GStepVLTChartDefinition : public GStepChartDefinition {
    Q_OBJECT

public:
    explicit GStepVLTChartDefinition(GBaseWizard* wizard);

    void leaveStep() override;

public slots:
    // The hidden printer and media group's buttons.
    void OnAddPrinter();
    void OnEditPrinter();
    void OnAddMedia();
    void OnEditMedia();
};
