// The sensing-unit calibration tool of a pvq unit: choose the calibration chart, insert it, then
// verify the camera positioning of the sensing unit and, on the calibration target, calibrate it.
#pragma once

#include "wizard/GBaseWizard.h"

#include <memory>

class ChartCollection;

// What the chart-definition page of a wizard says about the chosen chart for the calibration tool;
// the page keeps these values, the tool reads them there.
struct CalibrationTargetChoice {
    bool calibrationTarget = false; // the chart is the sensing-unit calibration target
    int width = 0;                  // the target's size in mm
    int height = 0;
};
CalibrationTargetChoice chosenCalibrationTarget(const GBaseWizard* wizard);

class CalibrationToolWizard : public GBaseWizard {
    Q_OBJECT

public:
    // Without the main window's wizard services it builds no pages and lists no charts.
    explicit CalibrationToolWizard(QWidget* mainWindow);
    ~CalibrationToolWizard() override;

    void dispatchGEvent(GEvent event, QObject* watched) override;
    void keyPressed(int, bool) override {}
    // The page on show hears of a new or lost link, as in the chart workflow.
    void InstrumentConnectionEnd(bool connected) override;

protected:
    void createSteps(bool keepFirst) override;

private:
    // The tool's own calibration charts when the main window registered none.
    std::unique_ptr<ChartCollection> ownCharts;
};
