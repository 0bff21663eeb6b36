/*
 * Stores the tools page and the wizard it is given; the constructor does nothing more.
 */
#include "chart/SensingUnitCalibrationTool.h"

#include "chart/CalibrationToolWizard.h"

SensingUnitCalibrationTool::SensingUnitCalibrationTool(QWidget* toolsPage, CalibrationToolWizard* wizard)
    : page(toolsPage)
    , calibrationWizard(wizard)
{
}

SensingUnitCalibrationTool::~SensingUnitCalibrationTool() = default;
