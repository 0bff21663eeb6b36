/*
 * Builds the tools page from a static table of tiles and looks after the tool pages opened from
 * it. The constructor sets up the step stack with the tile page at index 0, and buildTiles turns
 * the wanted table rows into buttons wired to their slots. Open tools sit in one array indexed by
 * kind, which the lookup, the busy check and the closing share. Its pointers turn null by
 * themselves when a page is deleted elsewhere. Leaving asks the busy check first and then deletes
 * the pages, after any running slide has been finished.
 */
#include "tools/ToolsWizard.h"

#include "ui_ToolsBase.h"

#include "analyzer/FlowLayout.h"
#include "foundation/Settings.h"
#include "tools/ToolPage.h"
#include "tools/ToolTile.h"
#include "tools/ToolsPageHost.h"
#include "wizard/WizardSteps.h"

#include <QVBoxLayout>

ToolsWizard* toolsPageInstance = nullptr;

namespace {

using Slot = void (ToolsWizard::*)();

// One tile as plain data. The slot is a member function pointer, so a row can name any ToolsWizard
// method without arguments, and buildTiles connects it to the button's click.
struct TileRow {
    const char* title;
    const char* description;
    const char* icon;
    Slot slot;
    bool advanced;            // hidden in easy mode
    bool (*condition)();      // null: always made
};

// Compares the setting as text, so "true" and "TRUE" show the tile while "1" does not.
bool statisticsWanted()
{
    return Settings::value(Settings::ShowStatistics).toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Unlike the statistics setting this one is read with toBool(), so a stored "1" counts as true
// here.
bool noxExplorerWanted()
{
    return Settings::value(Settings::NoxExplorer).toBool();
}

bool screenshotViewerWanted()
{
    return Settings::value(Settings::ScreenshotViewer).toBool();
}

// The order of the rows is the order of the tiles. QT_TRANSLATE_NOOP marks the texts for
// translation but leaves them as they are; tr() in buildTiles looks them up later under the class
// name, so the context given here has to stay "ToolsWizard".
const TileRow Tiles[] = {
    {QT_TRANSLATE_NOOP("ToolsWizard", "Check for Updates"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Check if new updates for Tessora software are available on the Quenvari web server."),
     ":/ToolsWizard/Images/CheckForUpdate.png", &ToolsWizard::chkUpdateTool, false, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Plaxigen"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Create customized color charts from a reference file for Quenvari instruments."),
     ":/ToolsWizard/Images/Plaxigen.png", &ToolsWizard::plaxigen, false, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Get Service Report"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Run a test-procedure and create a Service Report in your documents folder."),
     ":/ToolsWizard/Images/GetServiceReport.png", &ToolsWizard::getServiceReport, false, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Service Report Analyzer"),
     QT_TRANSLATE_NOOP("ToolsWizard",
                       "Analyze the created Service Report of your instrument to verify if it is functioning properly."),
     ":/ToolsWizard/Images/ServiceReportAnalyzer.png", &ToolsWizard::serviceReportAnalyzer, true, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Measurement Analyzer"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Visualize measurements, show delta E and view gamut."),
     ":/ToolsWizard/Images/MeasurementAnalyzer.png", &ToolsWizard::serviceMeasurementAnalyzer, true, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Firmware Update"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Check if a new Firmware is available for your instrument and proceed with update."),
     ":/ToolsWizard/Images/FirmwareUpdate.png", &ToolsWizard::firmwareUpdate, false, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Upload Instrument Configuration"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Transfer the configuration parameters to your instrument."),
     ":/ToolsWizard/Images/UploadInstrumentConfigurationFile.png", &ToolsWizard::uploadConfigurationSelected, true,
     nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Load Measurements"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Open a measurement-file (*.bin) and save it in a different file format."),
     ":/ToolsWizard/Images/measurements.png", &ToolsWizard::measurementsSelected, true, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Open Profiles Folder"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Open the system profiles folder to see the created profiles."),
     ":/ToolsWizard/Images/folderExplorer.png", &ToolsWizard::profilesExplorerSelected, true, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Instrument Command Mode"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Directly communicate with your instrument (for service use only)."),
     ":/ToolsWizard/Images/InstrumentCommandMode.png", &ToolsWizard::commandModeTool, true, nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Show Statistics"), QT_TRANSLATE_NOOP("ToolsWizard", "Show Statistics"),
     ":/ToolsWizard/Images/ShowStatistics.png", &ToolsWizard::showStatistics, true, &statisticsWanted},
    {QT_TRANSLATE_NOOP("ToolsWizard", "Calibrate Sensing Unit"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Verify and calibrate QMX vq sensing unit."),
     ":/ToolsWizard/Images/QMX_vq_Sensing_unit_Calibration_Target_v102.png", &ToolsWizard::calibrationTool, true,
     nullptr},
    {QT_TRANSLATE_NOOP("ToolsWizard", "ZudiruvNox Explorer"),
     QT_TRANSLATE_NOOP("ToolsWizard", "Exchange files between Zudiruvnox and Tessora."),
     ":/ToolsWizard/Images/NoxExplorer.png", &ToolsWizard::noxExplorerTool, true, &noxExplorerWanted},
    {QT_TRANSLATE_NOOP("ToolsWizard", "ZudiruvNox Screenshot Manager"), "", "", &ToolsWizard::screenshotViewerTool,
     false, &screenshotViewerWanted},
};

} // namespace

// Takes ownership of the host. The order matters: setupUi() creates the scroll area that
// buildTiles() uses as the parent of the tiles, and the host must be in place because buildTiles()
// asks it for the easy mode.
ToolsWizard::ToolsWizard(std::unique_ptr<ToolsPageHost> pageHost, QWidget* parent)
    : WorkflowPage(tr("Tools"), parent)
    , host(std::move(pageHost))
    , ui(std::make_unique<Ui::UI_ToolsBase>())
{
    setObjectName(QStringLiteral("toolsPage"));
    pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    steps = new WizardSteps(this);
    pageLayout->addWidget(steps);
    firstPage = new QWidget;
    ui->setupUi(firstPage);
    // The first widget added gets index 0, the index that showStartPage() and cancelWizard() slide
    // back to.
    steps->addWidget(firstPage);

    host->setTitle(tr("Tools"));
    toolsPageInstance = this;
    buildTiles();
    // The source is known here as a plain QObject, so the signal can be named only as a string. A
    // wrong name would show up at run time, not when compiling.
    if (QObject* source = host->signalSource())
        connect(source, SIGNAL(advancedModeSelected(bool)), this, SLOT(advancedModeSelected(bool)));
    if (steps->count() > 0)
        steps->slideInIdx(0);
}

// The tools are closed here rather than left to the QWidget destructor: they were given a raw
// pointer to the host, and the host is a member that is gone before the base class deletes the
// remaining child widgets.
ToolsWizard::~ToolsWizard()
{
    steps->finishSlide();
    closeTools();
    // A newer page may already have put itself here; its pointer must not be cleared by the older
    // one.
    if (toolsPageInstance == this)
        toolsPageInstance = nullptr;
}

// Fills the three tile lists: every tile goes into tileOrder and into either tiles or
// advancedTiles. The lists do not own the tiles, which are children of the scroll area's contents.
void ToolsWizard::buildTiles()
{
    tileLayout = new FlowLayout(0);
    tiles.clear();
    advancedTiles.clear();
    tileOrder.clear();
    for (const TileRow& row : Tiles) {
        // Conditions are asked once, while the page is built, so a setting changed later has no
        // effect on the tiles of this page.
        if (row.condition && !row.condition())
            continue;
        auto* tile = new ToolTile(tr(row.title), row.description[0] ? tr(row.description) : QString(),
                                  QString::fromLatin1(row.icon), ui->scrollAreaWidgetContents);
        connect(tile, &QToolButton::clicked, this, row.slot);
        tileLayout->addWidget(tile);
        (row.advanced ? advancedTiles : tiles).append(tile);
        tileOrder.append(tile);
    }
    // An explicit hide() keeps a tile hidden when its parent is shown. The call at the end then
    // brings the advanced tiles back if the easy mode is off.
    for (ToolTile* tile : advancedTiles)
        tile->hide();
    ui->scrollAreaWidgetContents->setLayout(tileLayout);
    advancedModeSelected(host->easyMode());
}

// Runs both as the last step of buildTiles() and on the signal of the host's source, so the first
// state and later changes follow the same rule. Tiles outside the advanced list are not touched.
void ToolsWizard::advancedModeSelected(bool easyMode)
{
    for (ToolTile* tile : advancedTiles)
        tile->setVisible(!easyMode);
}

// Null when no page of this kind is open. The cast relies on ToolKind counting up from 0 without
// gaps, as the array has ToolKindCount places.
ToolPage* ToolsWizard::openTool(ToolKind kind) const
{
    return tools[static_cast<std::size_t>(kind)];
}

// Deletes at once, not through the event loop, so the place is free when the call returns. A kind
// that is not open is fine, since deleting null does nothing.
void ToolsWizard::deleteTool(ToolKind kind)
{
    delete tools[static_cast<std::size_t>(kind)].data();
    tools[static_cast<std::size_t>(kind)] = nullptr;
}

bool ToolsWizard::isToolRunning() const
{
    for (const QPointer<ToolPage>& tool : tools)
        if (tool && tool->busy())
            return true;
    return false;
}

// Both checks come before anything is closed, so a refusal leaves all tools as they were. When it
// returns true the tool pages are already gone.
bool ToolsWizard::leavePage(bool /*closing*/)
{
    if (isToolRunning() || !mayLeave())
        return false;
    closeTools();
    return true;
}

bool ToolsWizard::allowsConnectionChange() const
{
    return !openTool(ToolKind::SensingUnitCalibration);
}

void ToolsWizard::closeTools()
{
    // Nothing may still slide a page that is about to go.
    steps->finishSlide();
    for (int kind = 0; kind < ToolKindCount; ++kind)
        deleteTool(static_cast<ToolKind>(kind));
}

// Shows the tiles again but deletes no tool; cancelWizard() is the way back that also closes
// tools.
void ToolsWizard::showStartPage()
{
    steps->finishSlide();
    steps->slideInIdx(0);
    host->setTitle(tr("Tools"));
}

// Passes on key presses, not releases, and only to the command mode. What counts is that its page
// exists, not that it is the page on show.
void ToolsWizard::keyPressed(QObject* target, int key, bool isKeyRelease)
{
    if (isKeyRelease)
        return;
    if (ToolPage* commandMode = openTool(ToolKind::CommandMode))
        commandMode->keyPressed(target, key);
}

void ToolsWizard::configurationDownloaded(bool /*downloaded*/)
{
    // The tools check again for the file they wait for, whether or not this download brought it.
    for (ToolKind kind : {ToolKind::ServiceReportAnalyzer, ToolKind::InstrumentConfiguration})
        if (ToolPage* tool = openTool(kind))
            tool->refresh();
}
