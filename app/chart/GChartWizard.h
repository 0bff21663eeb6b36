// The chart-measurement wizard: from a job of the job list, or a template for a new job, through the
// chart definition and measurement settings, inserting, positioning or recognising the target and
// measuring it, to saving the measurement and the summary page.
#pragma once

#include "wizard/JobListWizard.h"

#include <memory>

class ChartCollection;

class GChartWizard : public JobListWizard {
    Q_OBJECT

public:
    // Without a main window (the job dialog's holder of a chart job) it builds no pages.
    explicit GChartWizard(QWidget* mainWindow);
    ~GChartWizard() override;

    void dispatchGEvent(GEvent event, QObject* watched) override;
    void keyPressed(int key, bool released) override;
    void buildStepList() override;

public slots:
    void InstrumentConnectionEnd(bool connected) override;

private slots:
    // After the framework's mode switch: the templates page's "Customized" entry follows the mode.
    void updateTemplatesForMode();

protected:
    void createFollowingSteps() override;

private:
    // The wizard's own chart definitions when the main window registered none.
    std::unique_ptr<ChartCollection> ownCharts;
};
