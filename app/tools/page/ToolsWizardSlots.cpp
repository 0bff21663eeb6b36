// The tiles' slots: the checks before a tool opens, with their messages, and the return to the
// tile page.
#include "tools/ToolsWizard.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "tools/SoftwareUpdate.h"
#include "tools/ToolNotAvailablePage.h"
#include "tools/ToolPage.h"
#include "tools/ToolsPageHost.h"
#include "wizard/WizardSteps.h"
#include "foundation/FolderOpening.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// The notice has OK as its only button, so the answer of ask() carries nothing and is dropped.
void ToolsWizard::tell(const QString& text) const
{
    PromptService::Message message{PromptService::Kind::Information, nullptr, tr("Tessora"), text, QMessageBox::Ok,
                                   QMessageBox::Ok};
    PromptService::ask(message);
}

// Asks the host afresh at each call. On false the user has already been told why, so a caller just
// returns.
bool ToolsWizard::requireConnection() const
{
    if (host->instrument().connected)
        return true;
    tell(tr("Please connect the instrument."));
    return false;
}

// The common path of the slots that open a tool: remove the old page of the kind, make a new one,
// record it, then show it. It returns null when the factory made no page, so a caller that uses
// the result has to test it.
ToolPage* ToolsWizard::openToolPage(ToolKind kind, const QString& name, const QString& title, ToolOpening opening)
{
    // The slide may involve the very page that is deleted next, so it has to end first.
    steps->finishSlide();
    deleteTool(kind);
    if (!title.isEmpty())
        host->setTitle(title);
    // Host and parent are filled in here for every tool; callers set only the flags that concern
    // their own tool.
    opening.host = host.get();
    opening.parent = steps;
    ToolPage* tool = nullptr;
    // An empty std::function tests as false, which is how a kind without a registration ends up
    // with the placeholder page.
    if (const ToolFactory factory = toolFactory(kind)) {
        tool = factory(opening);
        if (!tool)
            return nullptr; // the tool did its work without a page
    } else {
        tool = new ToolNotAvailablePage(name);
    }
    // Recorded before the branch below, so that openTool(), the busy check and closeTools() also
    // cover a page that is not in the step stack.
    tools[static_cast<std::size_t>(kind)] = tool;
    // Such a page is neither added to the stack nor connected to cancelWizard().
    if (tool->replacesToolsPage())
        return tool;
    connect(tool, &ToolPage::cancelPressed, this, &ToolsWizard::cancelWizard);
    steps->addWidget(tool);
    // The index is looked up after adding, because it depends on which other tools are still in
    // the stack.
    steps->slideInIdx(steps->indexOf(tool));
    return tool;
}

void ToolsWizard::measurementsSelected()
{
    host->setServiceControlsEnabled(true);
    openToolPage(ToolKind::LoadMeasurements, tr("Load Measurements"), tr("Tools - Load Measurements"));
}

void ToolsWizard::showStatistics()
{
    openToolPage(ToolKind::Statistics, tr("Show Statistics"), tr("Tools - Show Statistics"));
}

void ToolsWizard::uploadConfigurationSelected()
{
    // The check stands before openToolPage(), which deletes an open page of the same kind. A
    // refused click therefore leaves that page, the title and the service controls alone.
    if (!requireConnection())
        return;
    writeLog(QStringLiteral("ToolsWizard - Upload Instrument Configuration"), MessageLogKind);
    // Disabled while the tool works with the instrument; cancelWizard() enables the controls again
    // on the way back.
    host->setServiceControlsEnabled(false);
    openToolPage(ToolKind::InstrumentConfiguration, tr("Upload Instrument Configuration"),
                 tr("Tools - Upload Instrument Configuration"));
}

void ToolsWizard::serviceReportAnalyzer()
{
    if (!requireConnection())
        return;
    host->setServiceControlsEnabled(true);
    openToolPage(ToolKind::ServiceReportAnalyzer, tr("Service Report Analyzer"), tr("Tools - Service Report Analyzer"));
}

// Reads the pvq flag only after the connection check, since it is false while nothing is
// connected, and hands it to the tool in the opening.
void ToolsWizard::getServiceReport()
{
    if (!requireConnection())
        return;
    host->setServiceControlsEnabled(false);
    ToolOpening opening;
    opening.pvqInstrument = host->instrument().pvq;
    openToolPage(ToolKind::ServiceReport, tr("Get Service Report"), tr("Tools - Get Service Report"), opening);
}

void ToolsWizard::serviceMeasurementAnalyzer()
{
    host->setServiceControlsEnabled(true);
    openToolPage(ToolKind::MeasurementAnalyzer, tr("Measurement Analyzer"), tr("Tools - Measurement Analyzer"));
}

void ToolsWizard::commandModeTool()
{
    if (!requireConnection())
        return;
    host->setServiceControlsEnabled(false);
    // The command mode keeps the title the page had.
    openToolPage(ToolKind::CommandMode, tr("Instrument Command Mode"), QString());
}

void ToolsWizard::noxExplorerTool()
{
    if (!requireConnection())
        return;
    // The comparison is case-sensitive: the model text has to contain "nox" in lower case.
    if (!host->instrument().modelText.contains(QLatin1String("nox"))) {
        tell(tr("Please connect a ZudiruvNox."));
        return;
    }
    openToolPage(ToolKind::NoxExplorer, tr("ZudiruvNox Explorer"), tr("Tools - ZudiruvNox Explorer"));
}

void ToolsWizard::screenshotViewerTool()
{
    openToolPage(ToolKind::ScreenshotViewer, tr("ZudiruvNox Screenshot Manager"),
                 tr("Tools - ZudiruvNox Screenshot Manager"));
}

// Settles in turn whether a unit can be reached, whether its connection will do and whether the
// automatic update may be offered. The instrument is read once, so all tests judge the same state.
void ToolsWizard::firmwareUpdate()
{
    const ToolsInstrument instrument = host->instrument();
    const QString& model = instrument.modelText;
    // A unit in its boot manager can be named by the model text while connected is false, so the
    // text alone is enough to go on.
    const bool bootManager = model.contains(QLatin1String("Boot Manager"));
    if (!instrument.connected && !bootManager) {
        tell(tr("Please connect the instrument."));
        return;
    }
    // A unit that is neither pvq nor vq is turned away on a network connection; with either flag
    // set it may go on over the network.
    if (!instrument.pvq && !instrument.vq && instrument.tcpConnection) {
        tell(tr("Please connect the instrument via USB."));
        return;
    }
    host->setServiceControlsEnabled(false);
    ToolOpening opening;
    // Stays true unless one of two cases applies. The boot manager is tested first, so at most one
    // message appears. Of the others, a non-pvq model text with "QMX" but neither "S2" nor "S3"
    // loses the automatic update: "QMX" does, "QMX S3" does not.
    opening.automaticAvailable = true;
    // A QMX vq names "QMX" too, yet it installs its packages by itself: it keeps the automatic update.
    if (bootManager) {
        tell(tr("Automatic firmware update not available in Boot manager mode.\nYou can select a firmware manually."));
        opening.automaticAvailable = false;
    } else if (!instrument.pvq && model.contains(QLatin1String("QMX")) && !model.contains(QLatin1String("S2"))
               && !model.contains(QLatin1String("S3"))) {
        tell(tr("Automatic firmware update not available for the connected instrument.\nYou can select a firmware "
                "manually."));
        opening.automaticAvailable = false;
    }
    // The page hears about connection changes while it is open. Qt drops the connection when the
    // page is deleted, so opening the tool again does not leave an old one behind.
    ToolPage* page = openToolPage(ToolKind::FirmwareUpdate, tr("Firmware Update"), tr("Tools - Firmware Update"), opening);
    if (page)
        if (QObject* source = host->signalSource())
            connect(source, SIGNAL(instrumentConnectionEnd(bool)), page, SLOT(instrumentConnectionChanged(bool)));
}

void ToolsWizard::calibrationTool()
{
    const ToolsInstrument instrument = host->instrument();
    if (!instrument.connected || !instrument.pvq) {
        tell(tr("Please connect a Zudiruv QMX vq device."));
        return;
    }
    // Reading the versions sends a command to the instrument, so it comes after the test for a
    // connected pvq unit.
    if (host->readUnitFirmwareVersions().value(QStringLiteral("SensingUnit")) == QLatin1String("NC")) {
        tell(tr("Please attach the sensing unit."));
        return;
    }
    openToolPage(ToolKind::SensingUnitCalibration, tr("Calibrate Sensing Unit"), tr("Tools - Calibrate Sensing Unit"));
}

// Runs a dialog instead of opening a page. A cancelled dialog ends it; an installer that fails the
// checksum is reported with its folder; a verified one is handed to the desktop, with a message
// offering the folder if that fails.
void ToolsWizard::chkUpdateTool()
{
    host->setServiceControlsEnabled(true);
    QString installer;
    bool verified = false;
    {
        // The block ends the dialog's life before any message appears or the main window closes,
        // so the path and the verdict are copied out first.
        SoftwareUpdate update(steps);
        if (update.exec() != QDialog::Accepted)
            return;
        installer = update.installerFilePath();
        verified = update.installerVerified();
    }
    const QString folder = QFileInfo(installer).absolutePath();
    if (!verified) {
        // Nothing is run that does not match what the server announced.
        tell(tr("The downloaded installer does not match the checksum of the update server and is not opened.\n"
                "It was saved in the folder '%1'.").arg(folder));
        return;
    }
    // The main window closes only after the desktop has accepted the file; otherwise the program
    // stays open to show where the installer is.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(installer))) {
        host->closeMainWindow();
        return;
    }
    PromptService::Message message{PromptService::Kind::Information, nullptr, tr("Tessora"),
                                   tr("Not able to open installer ZIP-file. Please open '%1' manually.").arg(installer),
                                   QMessageBox::Ok | QMessageBox::Open, QMessageBox::Ok};
    // The standard Open button is relabelled, and it opens the folder, not the installer itself.
    if (PromptService::ask(message, {{QMessageBox::Open, tr("Open folder")}}) == QMessageBox::Open)
        FolderOpening::open(nullptr, folder);
}

void ToolsWizard::plaxigen()
{
    // The chart generator is its own program beside this one, started without arguments; what it
    // does is its own business, so a failed start is only logged.
    const QString program = host->programFolder() + QStringLiteral("/Plaxigen");
    // A detached process goes on running when this program ends. True means that it was started
    // and says nothing about how it fares afterwards.
    if (QProcess::startDetached(program, {}))
        return;
    writeLog(QStringLiteral("Error: ToolsWizard::plaxigen: cannot start ") + program, ErrorLogKind);
    PromptService::warning(nullptr, tr("Tessora"),
                           tr("The chart generator Plaxigen could not be started. It is expected beside this "
                              "program:\n%1").arg(QDir::toNativeSeparators(program)));
}

QString ToolsWizard::profilesFolder()
{
    // On a usual Linux desktop this is ~/.local/share/icc. It is tested at each call, so a folder
    // created later is picked up without a restart.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icc");
    return QDir(user).exists() ? user : QStringLiteral("/usr/share/color/icc");
}

void ToolsWizard::profilesExplorerSelected()
{
    const QString folder = profilesFolder();
    if (!FolderOpening::open(nullptr, folder))
        writeLog(QStringLiteral("Error: ToolsWizard::profilesExplorerSelected: cannot open ") + folder, ErrorLogKind);
}

// Returns to the tiles and closes tools on the way. It is the slot for the pages' cancelPressed,
// where the result goes unused; false tells a direct caller that a busy command mode has kept its
// page.
bool ToolsWizard::cancelWizard()
{
    steps->finishSlide();
    deleteTool(ToolKind::LoadMeasurements);
    deleteTool(ToolKind::Statistics);
    // Deleting a busy command mode would cut off its work, so the return stops here, before the
    // title and the service controls change.
    ToolPage* commandMode = openTool(ToolKind::CommandMode);
    if (commandMode && commandMode->busy())
        return false;
    deleteTool(ToolKind::CommandMode);
    // A tool that is not in this build keeps nothing worth returning to.
    for (int kind = 0; kind < ToolKindCount; ++kind)
        if (qobject_cast<ToolNotAvailablePage*>(openTool(static_cast<ToolKind>(kind))))
            deleteTool(static_cast<ToolKind>(kind));
    steps->slideInIdx(0);
    host->setTitle(tr("Tools"));
    deleteTool(ToolKind::ServiceReportAnalyzer);
    host->setServiceControlsEnabled(true);
    return true;
}
