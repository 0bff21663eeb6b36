/*
 * Sets up the calibration tool as a wizard of three pages: choose the chart, insert it, calibrate.
 * The constructor first makes a job with a default target and then, if there is a host, finds the
 * charts and builds the pages. Connection changes and events are handed to the shared helpers of
 * GChartWizard.
 */
#include "chart/calibration/CalibrationToolWizard.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/GChartWizard.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/calibration/GStepTargetCalibration.h"

#include "foundation/Constants.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/WizardSteps.h"

#include "kandrel/target.h"

namespace {

constexpr int kSlideMs = 500;

} // namespace

CalibrationTargetChoice chosenCalibrationTarget(const GBaseWizard* wizard)
{
    // Without a wizard, or without a chart-definition page of this type, the caller gets the
    // defaults: no calibration target and size 0 x 0.
    const auto* chart = wizard ? dynamic_cast<const GStepChartDefinition*>(wizard->findStep(StepKind::ChartDefinition))
                               : nullptr;
    if (!chart)
        return {};
    return {chart->calibrationTargetChosen, chart->calibrationTargetSizeX, chart->calibrationTargetSizeY};
}

CalibrationToolWizard::CalibrationToolWizard(QWidget* mainWindow)
    : GBaseWizard(mainWindow, Constants::CalibrationToolTitle)
{
    job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
    // Done before the host check, so a wizard without pages still has a job and a target.
    job->createDefaultTarget();
    ownsJob = true;
    Zudiruv_UpdateTargetData(job->target);
    if (!host())
        return;
    chartCollection = chartCollectionOrOwn(Utils::SecondChartKind, ownCharts);
    // A virtual call inside a constructor runs this class's own version, even for a derived
    // object.
    createSteps(false);
    steps->setSpeed(kSlideMs);
}

CalibrationToolWizard::~CalibrationToolWizard() = default;

void CalibrationToolWizard::createSteps(bool /*keepFirst*/)
{
    // The same pages serve the advanced mode with and without a job.
    const quint16 advanced = AdvancedNoJob | AdvancedJob;
    addStep(new GStepChartDefinition(this), advanced);
    addStep(new GStepInsertTarget(this), advanced);
    addStep(new GStepTargetCalibration(this), advanced);
}

void CalibrationToolWizard::InstrumentConnectionEnd(bool connected)
{
    GChartWizard::passConnectionChange(this, connected);
}

void CalibrationToolWizard::dispatchGEvent(GEvent event, QObject* watched)
{
    // No page is a job list: the first page hears every event, the others all but sub-type 0.
    GChartWizard::dispatchToPages(this, event, watched);
}
