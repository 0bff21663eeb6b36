// Registers the service tools of the tools page (service report, its analyzer, configuration
// upload) with what they need of this main window.
#pragma once

class Tessora;

void registerServiceTools(Tessora* mainWindow);
