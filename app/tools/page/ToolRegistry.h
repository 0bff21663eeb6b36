// The tools of the tools page by kind. A tool that lands registers its factory here (the main
// window installs it); until then the tools page shows the tool's title and says that it is not
// available yet.
#pragma once

#include <functional>

class ToolPage;
class ToolsPageHost;
class QWidget;

// In the order in which the tools page keeps and closes its tools.
enum class ToolKind {
    LoadMeasurements,
    Statistics,
    InstrumentConfiguration,
    FirmwareUpdate,
    ServiceReportAnalyzer,
    ServiceReport,
    MeasurementAnalyzer,
    CommandMode,
    NoxExplorer,
    ScreenshotViewer,
    SensingUnitCalibration,
    SoftwareUpdate,
};
constexpr int ToolKindCount = static_cast<int>(ToolKind::SoftwareUpdate) + 1;

// What a tool is given when it opens.
struct ToolOpening {
    ToolsPageHost* host = nullptr;
    QWidget* parent = nullptr;       // the tools page's step stack
    bool automaticAvailable = true;  // firmware: the automatic update may be offered
    bool pvqInstrument = false;      // service report: the connected unit is a pvq unit
};

// Makes the tool's page; the tools page adds it to its step stack, shows it and returns to the
// tiles on its cancelPressed, unless the page replaces the whole tools page (ToolPage). A tool
// that does its work without a page of its own (a modal dialog) returns null.
using ToolFactory = std::function<ToolPage*(const ToolOpening&)>;

// An empty factory removes the registration.
void setToolFactory(ToolKind kind, ToolFactory factory);
ToolFactory toolFactory(ToolKind kind);
