#include "mainwindow/CalibrationToolPage.h"

#include "chart/calibration/CalibrationToolWizard.h"
#include "chart/calibration/SensingUnitCalibrationTool.h"
#include "mainwindow/Tessora.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolsWizard.h"

CalibrationToolPage::CalibrationToolPage(Tessora* window, QWidget* toolsPage)
    : mainWindow(window)
    , tool(std::make_unique<SensingUnitCalibrationTool>(toolsPage, new CalibrationToolWizard(window)))
{
    // The wizard put itself on the main window's page stack; it follows the main window's
    // navigation buttons while it is active, and showing it puts its title in the header.
    CalibrationToolWizard* calibration = wizard();
    calibration->buildStepList();
    calibration->setActive(true);
    mainWindow->ui.stackedWidget->setCurrentWidget(calibration);
}

CalibrationToolPage::~CalibrationToolPage()
{
    wizard()->setActive(false);
    tool.reset();
    // Next on the last page ends the tool as Home does, yet without giving back the workflow
    // buttons that the pages after the first took; nobody could then leave the tools page.
    mainWindow->setWizardButtonsEnabled(true);
}

bool CalibrationToolPage::busy() const
{
    return wizard()->stepBusy;
}

CalibrationToolWizard* CalibrationToolPage::wizard() const
{
    return tool->wizard();
}

void registerCalibrationTool(Tessora* mainWindow)
{
    setToolFactory(ToolKind::SensingUnitCalibration, [mainWindow](const ToolOpening&) -> ToolPage* {
        return new CalibrationToolPage(mainWindow, toolsPageInstance);
    });
}
