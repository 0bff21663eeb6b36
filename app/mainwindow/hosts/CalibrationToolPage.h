// The sensing-unit calibration as a tool of the tools page. Its wizard is not a page of the tools
// page: it takes the main window's page area with the main window's own navigation (its title and
// breadcrumb in the header), and its end, finished or left by Home, brings the tools page back.
// The tools page keeps this holder as the open tool; closing the tools deletes it and the wizard.
#pragma once

#include "tools/ToolPage.h"

#include <memory>

class CalibrationToolWizard;
class SensingUnitCalibrationTool;
class Tessora;

class CalibrationToolPage : public ToolPage {
public:
    CalibrationToolPage(Tessora* mainWindow, QWidget* toolsPage);
    ~CalibrationToolPage() override;

    bool replacesToolsPage() const override { return true; }
    // A verification, an insertion or a calibration holds the wizard's pages.
    bool busy() const override;

    CalibrationToolWizard* wizard() const;

private:
    Tessora* mainWindow;
    std::unique_ptr<SensingUnitCalibrationTool> tool;
};

// Registers the tools page's factory of the calibration tool for this main window.
void registerCalibrationTool(Tessora* mainWindow);
