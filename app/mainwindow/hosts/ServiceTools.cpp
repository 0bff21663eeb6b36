/*
 * Registers the service tools with the tools page and supplies what they need from the main window
 * and the instrument as sets of callbacks. Opening a tool runs its factory, which builds a fresh
 * set of links and hands it to the new tool page. The callbacks look up the instrument connection
 * when they are called, so an open tool sees a later connect or disconnect.
 */
#include "mainwindow/ServiceTools.h"

#include "foundation/GThread.h"

#include "mainwindow/CalibrationToolPage.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/Tessora.h"
#include "tools/ToolCommandMode.h"
#include "tools/ToolFirmwareUpload.h"
#include "tools/ToolGetServiceReport.h"
#include "tools/ToolGetServiceReportThread.h"
#include "tools/ToolInstrumentConfiguration.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolServiceReportAnalyzer.h"

#include <QPointer>

namespace {

ServiceToolLinks linksTo(Tessora* mainWindow)
{
    // Each callback that needs the window holds its own copy of this pointer, which turns null
    // when the window is destroyed, so a late call does nothing.
    QPointer<Tessora> window(mainWindow);
    ServiceToolLinks links;
    links.vqSpectralUnit = [] { return isVqSpectralUnit(); };
    links.referenceFile = [] { return getServiceReportReferenceFile(); };
    links.configurationFile = [](bool* found, bool interactive) {
        return getInstrumentConfigurationFile(found, interactive);
    };
    links.relayWarnings = [window](QObject* worker) {
        if (!window)
            return;
        WarningRelay::Box box = WarningRelay::slotBox(window);
        // The two worker kinds take the relay differently: a GThread has its own method for it,
        // while the report thread is connected by its signal. Any other worker is left without a
        // relay.
        if (auto* thread = qobject_cast<GThread*>(worker))
            thread->relayWarningsTo(window, std::move(box));
        else if (auto* report = qobject_cast<ToolGetServiceReportThread*>(worker))
            QObject::connect(report, &ToolGetServiceReportThread::displayZudiruvWarning, report,
                             WarningRelay::waitingRelay(window, std::move(box)), Qt::DirectConnection);
    };
    links.restartProgram = [window] {
        if (window)
            window->close();
    };
    links.instrumentConnected = [] { return currentInstrumentConnection && currentInstrumentConnection->connected; };
    // An empty text stands for no connection as well as for a connection without properties.
    links.instrumentIdentification = [] {
        return currentInstrumentConnection && currentInstrumentConnection->properties
                   ? currentInstrumentConnection->properties->fullModelText
                   : QString();
    };
    return links;
}

// The connected instrument as the firmware tool sees it.
FirmwareInstrument firmwareInstrument()
{
    FirmwareInstrument instrument;
    InstrumentConnection* connection = currentInstrumentConnection;
    // Without a connection the tool gets the default record.
    if (!connection)
        return instrument;
    instrument.connected = connection->connected;
    instrument.comPort = connection->comPort;
    // Filled by position, so the order must match the fields of the model record; neighbouring
    // flags swapped by mistake would still compile.
    instrument.model = {isNoxInstrument(), isVqSpectralUnit(), isPvqInstrument(), isQmxInstrument(),
                        isVqInstrument(), isPivraInstrument(), connection->properties->firmware};
    instrument.qlr = isQlrInstrument();
    instrument.modelName = connection->properties->modelName;
    instrument.modelText = connection->properties->fullModelText;
    instrument.serialNumber = connection->properties->serialNumber;
    return instrument;
}

FirmwareToolLinks firmwareLinksTo(Tessora* mainWindow)
{
    QPointer<Tessora> window(mainWindow);
    FirmwareToolLinks links;
    links.instrument = firmwareInstrument;
    // Only the relay is taken from the temporary set of links; it carries its own window pointer
    // and so outlives that set.
    links.relayWarnings = linksTo(mainWindow).relayWarnings;
    links.disconnectInstrument = [window] {
        if (window)
            window->disconnectInstrument();
    };
    return links;
}

} // namespace

// The factories keep the plain window pointer and use it at each opening, so the main window must
// still exist whenever a tool is opened; the guarded pointers in the links protect only what
// happens after that.
void registerServiceTools(Tessora* mainWindow)
{
    setToolFactory(ToolKind::ServiceReport, [mainWindow](const ToolOpening& opening) -> ToolPage* {
        return new ToolGetServiceReport(linksTo(mainWindow), opening.pvqInstrument, opening.parent);
    });
    setToolFactory(ToolKind::ServiceReportAnalyzer, [mainWindow](const ToolOpening& opening) -> ToolPage* {
        return new ToolServiceReportAnalyzer(linksTo(mainWindow), opening.parent);
    });
    setToolFactory(ToolKind::InstrumentConfiguration, [mainWindow](const ToolOpening& opening) -> ToolPage* {
        return new ToolInstrumentConfiguration(linksTo(mainWindow), opening.parent);
    });
    setToolFactory(ToolKind::FirmwareUpdate, [mainWindow](const ToolOpening& opening) -> ToolPage* {
        return new ToolFirmwareUpload(firmwareLinksTo(mainWindow), opening.automaticAvailable, opening.parent);
    });
    setToolFactory(ToolKind::CommandMode, [mainWindow](const ToolOpening& opening) -> ToolPage* {
        return new ToolCommandMode(linksTo(mainWindow), opening.parent);
    });
    registerCalibrationTool(mainWindow);
}
