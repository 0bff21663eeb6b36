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

    // Shared with the output-control wizard, whose pages are these too.
    // The event goes to the current page when it is of class `listClass` (a job-list step), else to
    // the first page; an event of a sub-type other than 0 then to every later page as well.
    static void dispatchToPages(GBaseWizard* wizard, GEvent& event, QObject* watched);
    // Arrow keys go to the manual-positioning, measure-target or job-list page.
    static void forwardKey(GBaseWizard* wizard, int key, bool released);
    // While the wizard is the active page, its current page hears of a changed connection.
    static void passConnectionChange(GBaseWizard* wizard, bool connected);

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
