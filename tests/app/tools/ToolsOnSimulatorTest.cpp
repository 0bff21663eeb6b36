// The tools page's checks against the simulator's personas, through the main window: the prompts
// a user sees before the firmware tool, the calibration and the unit explorer open, and the
// boot-manager question that ends on the firmware page.
#include "../TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/SimulatorFixture.h"
#include "tools/ToolPage.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolsWizard.h"
#include "wizard/WizardSteps.h"

#include <cstdlib>
#include <optional>

namespace {

// Starts a simulated instrument, connects the main window to it and calls a slot of the tools
// page, then compares the prompts and whether the tool opened. Each Case row names the persona,
// the transport and the slot, and the parameterised test runs once per row. connectTo builds the
// window, puts a probe in place of the real firmware tool and only then starts the connection. The
// probe stores in automatic what the page told the tool. A separate test covers a unit that stays
// in its boot manager, where the window itself leads to the firmware page.
struct Case {
    const char* name;
    const char* persona; // empty: nothing connected
    bool usb;            // over the stand-in USB driver, else TCP
    void (ToolsWizard::*slot)();
    QStringList prompts;
    bool opens;
    bool automatic; // firmware only
};

// Has to stand above Cases, which copies it during start-up; objects in one source file are
// initialised in the order they are defined.
const QString ManualOnly =
    "Automatic firmware update not available for the connected instrument.\nYou can select a firmware manually.";

// The same qmx persona opens the firmware tool over USB, with the manual-only notice, but is
// turned away over TCP. The last flag counts only in rows that open the firmware tool and is false
// elsewhere.
const Case Cases[] = {
    {"nothing", "", false, &ToolsWizard::firmwareUpdate, {"Please connect the instrument."}, false, false},
    {"qmx", "qmx", true, &ToolsWizard::firmwareUpdate, {ManualOnly}, true, false},
    {"qmx_s2", "qmx-s2-ktx", true, &ToolsWizard::firmwareUpdate, {}, true, true},
    {"qmx_tcp", "qmx", false, &ToolsWizard::firmwareUpdate, {"Please connect the instrument via USB."}, false, false},
    {"calibrate_nosensing", "qmx-pvq-nosensing", false, &ToolsWizard::calibrationTool,
     {"Please attach the sensing unit."}, false, false},
    {"calibrate_t50", "t50", false, &ToolsWizard::calibrationTool, {"Please connect a Zudiruv QMX vq device."}, false,
     false},
    {"calibrate_nothing", "", false, &ToolsWizard::calibrationTool, {"Please connect a Zudiruv QMX vq device."}, false,
     false},
    {"calibrate", "qmx-pvq", false, &ToolsWizard::calibrationTool, {}, true, false},
    {"explorer_t50", "t50", false, &ToolsWizard::noxExplorerTool, {"Please connect a ZudiruvNox."}, false, false},
};

// Serves TEST_P and TEST_F alike. GetParam may be called only from the former, so shared helpers
// take what they need as arguments.
class ToolsOnSimulator : public TestHome, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Yes to questions is what carries the boot manager test on to the firmware page.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            return message.kind == PromptService::Kind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    // The main window registers the real firmware tool when it builds the tools page; the probe
    // replaces it once the page is built.
    void probeFirmwareTool()
    {
        // The press makes the window build the page. Setting the probe earlier would let that step
        // overwrite it.
        emit window->ui.buttonTools->pressed();
        setToolFactory(ToolKind::FirmwareUpdate, [this](const ToolOpening& opening) {
            automatic = opening.automaticAvailable;
            return new ToolPage;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the answerers and the probe it may still call are in place.
        // Both capture the fixture and are removed afterwards.
        window.reset();
        PromptService::setAnswerer({});
        setToolFactory(ToolKind::FirmwareUpdate, {});
    }
    // The window on the simulator's USB socket or TCP port, connected (or left in the boot manager).
    Tessora& connectTo(tessora::test::SimulatorProcess& sim, bool usb)
    {
        CommandLine commandLine;
        if (usb) {
            ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
            ::setenv("KANDREL_SIMFTDI_SOCKET", sim.usbSocket.c_str(), 1);
            ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv Instrument", 1);
            commandLine.port = "0";
        } else {
            commandLine.ipAddress = "127.0.0.1";
            commandLine.ipPort = QString::number(sim.tcpPort);
        }
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        // Installed before the connection starts, since a unit in the boot manager can open the
        // firmware tool without a further call from the test.
        probeFirmwareTool();
        startInstrumentConnection(false);
        return *window;
    }
    ToolsWizard* toolsPage() const { return qobject_cast<ToolsWizard*>(window->page(Constants::ToolsWizardKey)); }

    std::unique_ptr<Tessora> window;
    QStringList prompts;
    // Empty until the probe has run, which keeps "tool never opened" apart from "automatic update
    // not available".
    std::optional<bool> automatic;
};

} // namespace

TEST_P(ToolsOnSimulator, PromptsBeforeTheToolOpens)
{
    const Case& c = GetParam();
    // Declared outside the branch so that the simulator keeps running until the end of the test
    // body.
    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    // Tests the first character: an empty persona starts with the terminating zero, and no
    // simulator is launched.
    if (*c.persona) {
        sim = std::make_unique<tessora::test::SimulatorProcess>(c.persona);
        ASSERT_TRUE(sim->Started());
        connectTo(*sim, c.usb);
        // Connected, and the window has taken the unit's properties (its status poll runs then).
        ASSERT_TRUE(waitFor([&] {
            return currentInstrumentConnection && currentInstrumentConnection->connected && window->statusTimer().isActive();
        }, 60000));
    } else {
        window = createMainWindow({});
        prepareMainWindowData(window.get());
        probeFirmwareTool();
    }
    // Pressed again because the page was built before the unit was connected; this shows it in its
    // present state.
    emit window->ui.buttonTools->pressed();
    ToolsWizard* tools = toolsPage();
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->isActive());
    // Drops whatever was said while connecting, so the comparison covers just the slot called
    // next.
    prompts.clear();
    (tools->*c.slot)();
    EXPECT_EQ(prompts, c.prompts);
    // Any slot other than the first two counts as the explorer, so a row with a new slot needs its
    // own branch here.
    const ToolKind kind = c.slot == &ToolsWizard::firmwareUpdate   ? ToolKind::FirmwareUpdate
                          : c.slot == &ToolsWizard::calibrationTool ? ToolKind::SensingUnitCalibration
                                                                     : ToolKind::NoxExplorer;
    // A refused tool must not have been created, so openTool is null exactly in the rows that do
    // not open.
    EXPECT_EQ(tools->openTool(kind) != nullptr, c.opens);
    if (c.opens && kind == ToolKind::FirmwareUpdate) {
        ASSERT_TRUE(automatic.has_value());
        EXPECT_EQ(*automatic, c.automatic);
    }
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Personas, ToolsOnSimulator, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ToolsOnSimulator, ABootManagerAnsweredYesEndsOnTheFirmwarePage)
{
    tessora::test::SimulatorProcess sim("boot");
    ASSERT_TRUE(sim.Started());
    Tessora& w = connectTo(sim, true);
    const QString question = "Your instrument needs a Firmware Update. Would you like to do this now? The process "
                             "will take approx. 10 minutes.";
    // The question depends on the simulator's answers and arrives through the event loop, so it is
    // awaited and not expected at once. On a time-out the prompts seen so far are printed.
    ASSERT_TRUE(waitFor([&] { return prompts.contains(question); }, 60000)) << prompts.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return automatic.has_value(); }, 10000));
    EXPECT_FALSE(*automatic);
    EXPECT_TRUE(prompts.contains(
        "Automatic firmware update not available in Boot manager mode.\nYou can select a firmware manually."));
    ToolsWizard* tools = toolsPage();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), tools);
    ASSERT_NE(tools->openTool(ToolKind::FirmwareUpdate), nullptr);
    // Ends the sliding change of pages at once; until then the current widget may still be the
    // previous page.
    tools->stepStack()->finishSlide();
    EXPECT_EQ(tools->stepStack()->currentWidget(), tools->openTool(ToolKind::FirmwareUpdate));
    EXPECT_EQ(w.ui.labelWizardName->text(), "Tools - Firmware Update");
}
