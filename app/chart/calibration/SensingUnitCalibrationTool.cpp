/*
 * Ties the wizard's lifetime to this object; the destructor is defined here because deleting the
 * wizard needs its complete type.
 */
#include "chart/calibration/SensingUnitCalibrationTool.h"

#include "chart/calibration/CalibrationToolWizard.h"

SensingUnitCalibrationTool::SensingUnitCalibrationTool(QWidget* toolsPage, CalibrationToolWizard* wizard)
    : page(toolsPage)
    , calibrationWizard(wizard)
{
}

SensingUnitCalibrationTool::~SensingUnitCalibrationTool() = default;
