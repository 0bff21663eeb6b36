// Registers the service tools of the tools page (service report, its analyzer, configuration
// upload, firmware, command mode, sensing-unit calibration) with what they need of this main window.
#pragma once

class Tessora;

void registerServiceTools(Tessora* mainWindow);
