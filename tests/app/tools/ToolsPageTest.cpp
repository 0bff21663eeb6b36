// The tools page: which tiles each mode and setting shows, the checks and messages before a tool
// opens, refusing to leave while a tool works, and the two actions that start outside programs.
#include "FakeToolsHost.h"
#include "../TestHome.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "tools/ToolNotAvailablePage.h"
#include "tools/ToolPage.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolTile.h"
#include "tools/ToolsWizard.h"
#include "foundation/FolderOpening.h"
#include "wizard/WizardSteps.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {

// Tests drive a real ToolsWizard on top of a fake host. A test fills in the instrument, units,
// mode or program folder in the shared state, calls open(), then calls a tool's slot or clicks a
// tile. It reads the outcome from the recorded prompts, from openTool() and the step stack, and
// from the titles and service controls the host notes in the state. Tool factories and the prompt
// answerer outlive a single test, so TearDown takes both back.
class ToolsPageTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Each message is answered with Ok at once, so no box waits for a user, and its text is
        // kept in order for comparison. The title check runs for each prompt of each test here.
        // The lambda holds this, which is why TearDown has to remove it.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            EXPECT_EQ(message.title, QStringLiteral("Tessora"));
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The page goes first, while the answerer and the factories it may use are still in place.
        page.reset();
        PromptService::setAnswerer({});
        // Some tests register factories that capture their own locals by reference. One left
        // behind would write into a dead stack frame when a later test opens that kind.
        for (int kind = 0; kind < ToolKindCount; ++kind)
            setToolFactory(static_cast<ToolKind>(kind), {});
    }
    // The returned reference lasts until the next open() or TearDown. On a second call the new
    // wizard is built before the assignment destroys the old one, so for a moment both work on the
    // same state.
    ToolsWizard& open()
    {
        page = std::make_unique<ToolsWizard>(std::make_unique<FakeToolsHost>(state));
        page->resize(1000, 700);
        return *page;
    }
    // isHidden() asks whether the tile itself was hidden. isVisible() would also depend on the
    // page being on screen, and open() only resizes it. The titles come in the order of
    // allTiles(), so comparing the lists checks the order as well.
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (ToolTile* tile : page->allTiles())
            if (!tile->isHidden())
                titles << tile->toolTip();
        return titles;
    }
    // While a page slides in, the current widget may not be the final one yet, so tests call
    // finishSlide() before they rely on this.
    QWidget* shownPage() const { return page->stepStack()->currentWidget(); }

    // Shared with the host inside the page: tests write to it and emit its signals, and the host
    // records titles and service controls in it. It is declared before page and so is destroyed
    // after it.
    FakeToolsHost::State state;
    std::unique_ptr<ToolsWizard> page;
    QStringList prompts;
};

// Compared as whole lists, so positions count. Firmware Update is fourth in easy mode but sixth in
// advanced mode, because two of the advanced tiles are placed before it.
const QStringList EasyTiles = {"Check for Updates", "Plaxigen", "Get Service Report", "Firmware Update"};
const QStringList AdvancedTiles = {"Check for Updates", "Plaxigen", "Get Service Report", "Service Report Analyzer",
                                   "Measurement Analyzer", "Firmware Update", "Upload Instrument Configuration",
                                   "Load Measurements", "Open Profiles Folder", "Instrument Command Mode",
                                   "Calibrate Sensing Unit"};

// A tool standing in for one that runs a worker.
class BusyTool : public ToolPage {
public:
    // The test decides through the flag when the work ends. It starts as true, so the tool counts
    // as busy from the moment the factory returns it.
    bool busy() const override { return working; }
    bool working = true;
};

} // namespace

TEST_F(ToolsPageTest, EasyModeShowsFourTilesAndAdvancedTheRestInTableOrder)
{
    ToolsWizard& tools = open();
    EXPECT_EQ(visibleTitles(), EasyTiles);
    // Sending false brings up the eleven advanced tiles, and sending true goes back to the four
    // easy ones.
    emit state.signalSource.advancedModeSelected(false);
    EXPECT_EQ(visibleTitles(), AdvancedTiles);
    emit state.signalSource.advancedModeSelected(true);
    EXPECT_EQ(visibleTitles(), EasyTiles);
    // The page is back in easy mode here, so the list counts tiles that are hidden at the moment:
    // 11 titles less the 4 easy ones leave 7.
    EXPECT_EQ(tools.advancedTileList().size(), 7);
    // Hidden tiles are measured too, so the size must not depend on a tile having been laid out on
    // screen.
    for (ToolTile* tile : tools.allTiles())
        EXPECT_EQ(tile->size(), QSize(350, 100)) << tile->toolTip().toStdString();
}

TEST_F(ToolsPageTest, EveryTileTellsAScreenReaderItsTitleAndDescription)
{
    ToolsWizard& tools = open();
    emit state.signalSource.advancedModeSelected(false);
    for (ToolTile* tile : tools.allTiles()) {
        // The query gives null for an object without an accessible interface, so the test has to
        // stop there before the pointer is used.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), tile->toolTip());
        EXPECT_FALSE(read->text(QAccessible::Description).isEmpty()) << tile->toolTip().toStdString();
    }
}

TEST_F(ToolsPageTest, OptionalTilesFollowTheirSettingsAsWritten)
{
    struct Case {
        int setting;
        const char* value;
        const char* tile;
        bool shown;
    };
    // The texts are written just as a user might have them in the settings file. The statistics
    // tile accepts "true" in either case but not "1", while the explorer tile accepts both "1" and
    // "true". A common way of reading the two settings would break one of these rows.
    const Case cases[] = {
        {Settings::ShowStatistics, "TRUE", "Show Statistics", true},
        {Settings::ShowStatistics, "true", "Show Statistics", true},
        {Settings::ShowStatistics, "1", "Show Statistics", false},
        {Settings::NoxExplorer, "1", "ZudiruvNox Explorer", true},
        {Settings::NoxExplorer, "true", "ZudiruvNox Explorer", true},
        {Settings::NoxExplorer, "0", "ZudiruvNox Explorer", false},
        {Settings::NoxExplorer, "false", "ZudiruvNox Explorer", false},
        {Settings::ScreenshotViewer, "true", "ZudiruvNox Screenshot Manager", true},
        {Settings::ScreenshotViewer, "0", "ZudiruvNox Screenshot Manager", false},
    };
    for (const Case& c : cases) {
        // The setting has to be stored before open(), since the row judges the tiles of a newly
        // built page.
        Settings::setValue(c.setting, QString::fromLatin1(c.value));
        state.easy = false;
        open();
        EXPECT_EQ(visibleTitles().contains(QLatin1String(c.tile)), c.shown) << c.tile << " = " << c.value;
        // The key is taken out of the file again, so the next row, and the easy mode check after
        // the loop, start without this row's value.
        QSettings(Utils::GetSettingsFilePath(), QSettings::IniFormat).remove(Settings::keyName(c.setting));
    }
    // The screenshot tile stays in easy mode, between the others, without icon or description.
    Settings::setValue(Settings::ScreenshotViewer, true);
    // No mode signal is sent here: the page takes its first mode from the state when it is built.
    state.easy = true;
    ToolsWizard& tools = open();
    EXPECT_EQ(visibleTitles(), EasyTiles + QStringList{"ZudiruvNox Screenshot Manager"});
    ToolTile* screenshots = tools.allTiles().last();
    EXPECT_TRUE(screenshots->findChild<QLabel*>("labelDescription")->text().isEmpty());
    EXPECT_TRUE(screenshots->findChild<QLabel*>("labelIcon")->pixmap().isNull());
    // An ordinary tile does have an icon. Without this the null check above would also pass if no
    // tile got its pixmap.
    EXPECT_FALSE(tools.allTiles().first()->findChild<QLabel*>("labelIcon")->pixmap().isNull());
}

TEST_F(ToolsPageTest, ChecksBeforeAToolOpens)
{
    using Slot = void (ToolsWizard::*)();
    // One row is one press of a tile: the slot to call, what is connected, the exact prompts
    // expected, and whether the tool opens. Prompts and opening are separate columns because a
    // message doesn't always mean a refusal.
    struct Case {
        const char* name;
        Slot slot;
        ToolsInstrument instrument;
        QMap<QString, QString> units;
        QStringList prompts;
        ToolKind kind;
        bool opens;
        bool automatic; // firmware only
    };
    // The t50, qmx and boot entries differ from their Tcp partners in the last flag alone. For the
    // firmware tool that flag decides: qmx gets the manual-only message and the page opens, qmxTcp
    // is asked for USB and nothing opens.
    const ToolsInstrument none;
    const ToolsInstrument t50{true, "Zudiruv T50 RT", false, false, false};
    const ToolsInstrument t50Tcp{true, "Zudiruv T50 RT", false, false, true};
    const ToolsInstrument qmx{true, "Zudiruv QMX", false, false, false};
    const ToolsInstrument qmxTcp{true, "Zudiruv QMX", false, false, true};
    const ToolsInstrument qmxS2{true, "Zudiruv QMX S2 KTX", false, false, false};
    const ToolsInstrument pvqTcp{true, "Zudiruv QMX Pvq", true, false, true};
    const ToolsInstrument boot{false, "Zudiruv Boot Manager", false, false, false};
    const ToolsInstrument bootTcp{false, "Zudiruv Boot Manager", false, false, true};
    const ToolsInstrument nox{true, "Zudiruvnox", false, false, true};
    const QString connect = "Please connect the instrument.";
    const QString manualOnly =
        "Automatic firmware update not available for the connected instrument.\nYou can select a firmware manually.";
    const QString bootManager =
        "Automatic firmware update not available in Boot manager mode.\nYou can select a firmware manually.";
    // Both maps carry the same platform version, so the sensing unit's text alone makes the
    // difference: "NC" leads to the request to attach it, "1.0.6" lets the calibration open.
    const QMap<QString, QString> noSensing{{"Platform", "6.3.1"}, {"SensingUnit", "NC"}};
    const QMap<QString, QString> sensing{{"Platform", "6.3.1"}, {"SensingUnit", "1.0.6"}};
    // Three outcomes occur. A tool is refused with one prompt, it opens without any prompt, or,
    // for firmware on boot and qmx, it opens after a prompt and with the automatic update
    // unavailable.
    const Case cases[] = {
        {"firmware, nothing", &ToolsWizard::firmwareUpdate, none, {}, {connect}, ToolKind::FirmwareUpdate, false, false},
        {"firmware, boot", &ToolsWizard::firmwareUpdate, boot, {}, {bootManager}, ToolKind::FirmwareUpdate, true, false},
        {"firmware, boot tcp", &ToolsWizard::firmwareUpdate, bootTcp, {}, {"Please connect the instrument via USB."},
         ToolKind::FirmwareUpdate, false, false},
        {"firmware, qmx", &ToolsWizard::firmwareUpdate, qmx, {}, {manualOnly}, ToolKind::FirmwareUpdate, true, false},
        {"firmware, qmx s2", &ToolsWizard::firmwareUpdate, qmxS2, {}, {}, ToolKind::FirmwareUpdate, true, true},
        {"firmware, qmx tcp", &ToolsWizard::firmwareUpdate, qmxTcp, {}, {"Please connect the instrument via USB."},
         ToolKind::FirmwareUpdate, false, false},
        // A QMX vq installs its packages itself: the automatic update stays open to it.
        {"firmware, pvq tcp", &ToolsWizard::firmwareUpdate, pvqTcp, {}, {}, ToolKind::FirmwareUpdate, true, true},
        {"firmware, t50", &ToolsWizard::firmwareUpdate, t50, {}, {}, ToolKind::FirmwareUpdate, true, true},
        {"calibrate, t50", &ToolsWizard::calibrationTool, t50, {}, {"Please connect a Zudiruv QMX vq device."},
         ToolKind::SensingUnitCalibration, false, false},
        {"calibrate, pvq without sensing unit", &ToolsWizard::calibrationTool, pvqTcp, noSensing,
         {"Please attach the sensing unit."}, ToolKind::SensingUnitCalibration, false, false},
        {"calibrate, pvq", &ToolsWizard::calibrationTool, pvqTcp, sensing, {}, ToolKind::SensingUnitCalibration, true,
         false},
        {"explorer, nothing", &ToolsWizard::noxExplorerTool, none, {}, {connect}, ToolKind::NoxExplorer, false, false},
        {"explorer, t50", &ToolsWizard::noxExplorerTool, t50, {}, {"Please connect a ZudiruvNox."},
         ToolKind::NoxExplorer, false, false},
        {"explorer, nox", &ToolsWizard::noxExplorerTool, nox, {}, {}, ToolKind::NoxExplorer, true, false},
        {"service report, nothing", &ToolsWizard::getServiceReport, none, {}, {connect}, ToolKind::ServiceReport, false,
         false},
        {"analyzer, nothing", &ToolsWizard::serviceReportAnalyzer, none, {}, {connect},
         ToolKind::ServiceReportAnalyzer, false, false},
        {"configuration, nothing", &ToolsWizard::uploadConfigurationSelected, none, {}, {connect},
         ToolKind::InstrumentConfiguration, false, false},
        {"command mode, nothing", &ToolsWizard::commandModeTool, none, {}, {connect}, ToolKind::CommandMode, false,
         false},
        {"command mode, t50 tcp", &ToolsWizard::commandModeTool, t50Tcp, {}, {}, ToolKind::CommandMode, true, false},
        {"measurement analyzer, nothing", &ToolsWizard::serviceMeasurementAnalyzer, none, {}, {},
         ToolKind::MeasurementAnalyzer, true, false},
        {"screenshots, nothing", &ToolsWizard::screenshotViewerTool, none, {}, {}, ToolKind::ScreenshotViewer, true,
         false},
        {"load measurements, nothing", &ToolsWizard::measurementsSelected, none, {}, {}, ToolKind::LoadMeasurements,
         true, false},
    };
    for (const Case& c : cases) {
        // Stays empty unless the factory is called. For a refused tool this shows that no page was
        // even created, which openTool() returning null would not show by itself.
        std::optional<ToolOpening> given;
        setToolFactory(c.kind, [&given](const ToolOpening& opening) {
            given = opening;
            return new ToolPage;
        });
        state.instrument = c.instrument;
        state.units = c.units;
        // Cleared before the page is built, so a message raised while opening the page would count
        // against the row as well.
        prompts.clear();
        ToolsWizard& tools = open();
        (tools.*c.slot)();
        EXPECT_EQ(prompts, c.prompts) << c.name;
        EXPECT_EQ(tools.openTool(c.kind) != nullptr, c.opens) << c.name;
        EXPECT_EQ(given.has_value(), c.opens) << c.name;
        if (c.opens && c.kind == ToolKind::FirmwareUpdate) {
            EXPECT_EQ(given->automaticAvailable, c.automatic) << c.name;
        }
        if (c.opens) {
            tools.stepStack()->finishSlide();
            EXPECT_EQ(shownPage(), tools.openTool(c.kind)) << c.name;
        }
        // The factory refers to this round's given, which ends with the loop body, so it has to be
        // taken out before that.
        setToolFactory(c.kind, {});
    }
}

TEST_F(ToolsPageTest, TitlesAndServiceControlsOfOpeningAndReturning)
{
    state.instrument = {true, "Zudiruv T50 RT", false, false, false};
    ToolsWizard& tools = open();
    // Dropped so that the titles checked below come from the tool's opening and not from building
    // the page.
    state.titles.clear();
    tools.getServiceReport();
    EXPECT_EQ(state.titles.last(), "Tools - Get Service Report");
    EXPECT_EQ(state.serviceControls.last(), false);
    // Cancel brings back both things that opening changed: the plain title, and the service
    // controls that were switched off while the tool was open.
    EXPECT_TRUE(tools.cancelWizard());
    EXPECT_EQ(state.titles.last(), "Tools");
    EXPECT_EQ(state.serviceControls.last(), true);
    // Emptied again so that the check after the command mode opens speaks of that call alone.
    state.titles.clear();
    tools.commandModeTool();
    EXPECT_TRUE(state.titles.isEmpty()) << "the command mode keeps the title";
}

TEST_F(ToolsPageTest, AToolNotInThisBuildSaysSoAndClosesToAFreshPage)
{
    ToolsWizard& tools = open();
    tools.measurementsSelected();
    auto* first = qobject_cast<ToolNotAvailablePage*>(tools.openTool(ToolKind::LoadMeasurements));
    ASSERT_NE(first, nullptr);
    tools.stepStack()->finishSlide();
    EXPECT_EQ(shownPage(), first);
    EXPECT_EQ(first->findChild<QLabel*>("labelToolTitle")->text(), "Load Measurements");
    EXPECT_EQ(first->findChild<QLabel*>("labelNotAvailable")->text(), "Not available yet");
    // Turns null when the page is destroyed. After the click the raw pointer must not be used any
    // more: the page is already gone when click() returns, without an event loop having run.
    QPointer<ToolPage> gone(first);
    first->findChild<QPushButton*>("pushButtonClose")->click();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(tools.openTool(ToolKind::LoadMeasurements), nullptr);
    tools.stepStack()->finishSlide();
    EXPECT_EQ(tools.stepStack()->currentIndex(), 0);
    // Only the page with the tiles remains. The closed tool must leave the stack too, or the count
    // of 2 after the second opening could not hold.
    EXPECT_EQ(tools.stepStack()->count(), 1);

    tools.measurementsSelected();
    ASSERT_NE(tools.openTool(ToolKind::LoadMeasurements), nullptr);
    EXPECT_EQ(tools.stepStack()->count(), 2) << "a fresh page, the old one is gone";
}

TEST_F(ToolsPageTest, ABusyToolRefusesLeavingAndLeavingClosesEveryTool)
{
    BusyTool* busy = nullptr;
    // The wizard takes over the tool and deletes it when it closes. The test keeps a plain pointer
    // just to switch the work off.
    setToolFactory(ToolKind::FirmwareUpdate, [&busy](const ToolOpening&) { return busy = new BusyTool; });
    state.instrument = {true, "Zudiruv T50 RT", false, false, false};
    ToolsWizard& tools = open();
    tools.firmwareUpdate();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(tools.isToolRunning());
    // A refusal must have no side effects: the busy tool is still open afterwards, and it is the
    // same object.
    EXPECT_FALSE(tools.leavePage(false));
    EXPECT_EQ(tools.openTool(ToolKind::FirmwareUpdate), busy);

    busy->working = false;
    // Opened on top of the firmware page without closing that one, so two tools are open when the
    // page is left.
    tools.serviceMeasurementAnalyzer();
    // Both are watched through QPointer because leaving deletes them, and busy dangles from then
    // on.
    QPointer<ToolPage> firmware(busy), analyzer(tools.openTool(ToolKind::MeasurementAnalyzer));
    EXPECT_TRUE(tools.leavePage(false));
    EXPECT_TRUE(firmware.isNull());
    EXPECT_TRUE(analyzer.isNull());
    // Coming back after leaving starts at index 0, the tiles, and not at a tool that was open
    // before.
    tools.enterPage();
    tools.stepStack()->finishSlide();
    EXPECT_EQ(tools.stepStack()->currentIndex(), 0);
}

// A tool that shows itself in place of the tools page (the calibration wizard) stays off the step
// stack; the tiles' Cancel leaves it open, leaving the tools page closes it, but not while it works.
TEST_F(ToolsPageTest, AToolInPlaceOfThePageStaysOffTheStackUntilTheToolsClose)
{
    // Adds the one answer that makes the wizard treat the tool as a replacement for the whole
    // page. Being busy at the start comes from the base class.
    class WholePageTool : public BusyTool {
    public:
        bool replacesToolsPage() const override { return true; }
    };
    WholePageTool* calibration = nullptr;
    setToolFactory(ToolKind::SensingUnitCalibration,
                   [&calibration](const ToolOpening&) { return calibration = new WholePageTool; });
    state.instrument = {true, "Zudiruv QMX Pvq", true, false, true};
    // A sensing unit that is present. With "NC" here the check before the calibration would refuse
    // and the factory would not be called.
    state.units = {{"SensingUnit", "1.0.6"}};
    ToolsWizard& tools = open();
    tools.calibrationTool();
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(tools.openTool(ToolKind::SensingUnitCalibration), calibration);
    // The tool is known to openTool() yet absent from the stack, so code that looks for open tools
    // on the stack alone would overlook it.
    EXPECT_EQ(tools.stepStack()->count(), 1);
    EXPECT_EQ(tools.stepStack()->indexOf(calibration), -1);
    EXPECT_FALSE(tools.allowsConnectionChange());
    // Cancel reports success although the tool is busy and stays open, because it concerns the
    // tools on the stack. Leaving the page is what the working calibration refuses.
    EXPECT_TRUE(tools.cancelWizard());
    EXPECT_EQ(tools.openTool(ToolKind::SensingUnitCalibration), calibration);
    EXPECT_FALSE(tools.leavePage(false));
    calibration->working = false;
    QPointer<ToolPage> held(calibration);
    EXPECT_TRUE(tools.leavePage(false));
    EXPECT_TRUE(held.isNull());
    EXPECT_TRUE(tools.allowsConnectionChange());
}

TEST_F(ToolsPageTest, CancelIsRefusedWhileTheCommandModeSends)
{
    BusyTool* commandMode = nullptr;
    setToolFactory(ToolKind::CommandMode, [&commandMode](const ToolOpening&) { return commandMode = new BusyTool; });
    state.instrument = {true, "Zudiruv T50 RT", false, false, false};
    ToolsWizard& tools = open();
    tools.commandModeTool();
    ASSERT_NE(commandMode, nullptr);
    // Emitted the way the tool's own cancel would be. Nothing comes back to the caller, so the
    // refusal shows only in the tool still being open.
    emit commandMode->cancelPressed();
    EXPECT_EQ(tools.openTool(ToolKind::CommandMode), commandMode);
    commandMode->working = false;
    EXPECT_TRUE(tools.cancelWizard());
    EXPECT_EQ(tools.openTool(ToolKind::CommandMode), nullptr);
}

TEST_F(ToolsPageTest, EveryTileOpensAndLeavingTheAdvancedPageClosesEverything)
{
    // Told apart by title, since a tile's tool tip is its title. Clicking these three would start
    // a program, a file manager or a web request instead of opening a page.
    const auto runsAtOnce = [](const ToolTile* tile) {
        return QStringList{"Plaxigen", "Open Profiles Folder", "Check for Updates"}.contains(tile->toolTip());
    };
    // Everything shown and every check passed, except the actions that run at once: the two that
    // start outside programs and the update check (its own test runs it against a web stub).
    Settings::setValue(Settings::ShowStatistics, "true");
    Settings::setValue(Settings::NoxExplorer, true);
    Settings::setValue(Settings::ScreenshotViewer, true);
    state.easy = false;
    // One instrument has to pass the checks of all the tools clicked below, because the test
    // accepts no prompt at all. The sensing unit in the next line belongs to the same condition.
    state.instrument = {true, "Zudiruv QMX S2 nox Pvq", true, false, false};
    state.units = {{"SensingUnit", "1.0.6"}};
    ToolsWizard& tools = open();
    // The 11 advanced tiles and the 3 optional ones switched on above.
    ASSERT_EQ(tools.allTiles().size(), 14);
    // The first round opens and cancels each tool alone. The second round, below, opens them again
    // without cancelling, so that leaving the page has several tools to close at once.
    for (ToolTile* tile : tools.allTiles()) {
        if (runsAtOnce(tile))
            continue;
        tile->click();
        tools.cancelWizard();
    }
    for (ToolTile* tile : tools.allTiles())
        if (!runsAtOnce(tile))
            tile->click();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_GT(tools.stepStack()->count(), 1);
    EXPECT_TRUE(tools.leavePage(false));
    for (int kind = 0; kind < ToolKindCount; ++kind)
        EXPECT_EQ(tools.openTool(static_cast<ToolKind>(kind)), nullptr) << kind;
    EXPECT_EQ(tools.stepStack()->count(), 1);
}

TEST_F(ToolsPageTest, PlaxigenStartsWithoutArguments)
{
    const QString folder = home.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString record = home.path() + "/plaxigen-arguments";
    QFile script(folder + "/Plaxigen");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    state.programFolder = folder;
    open().plaxigen();
    // The program runs as a process of its own, so the record turns up some time after plaxigen()
    // has returned.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record); }, 10000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll().trimmed(), "0");
}

TEST_F(ToolsPageTest, AMissingPlaxigenOrFileManagerIsToldWithWhereToLook)
{
    // A folder that is never made. The prompt has to name the full path tried, so the user knows
    // where the program was expected.
    state.programFolder = home.path() + "/nowhere";
    ToolsWizard& tools = open();
    prompts.clear();
    tools.plaxigen();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("Plaxigen") && prompts[0].contains(home.path() + "/nowhere/Plaxigen"))
        << prompts[0].toStdString();

    // A desktop without a program for folders: the folder is named instead of nothing happening.
    FolderOpening::setOpener([](const QUrl&) { return false; });
    prompts.clear();
    tools.profilesExplorerSelected();
    // Put back before the checks: a failing ASSERT leaves the test at once and would pass the
    // refusing opener on to later tests.
    FolderOpening::setOpener({});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(ToolsWizard::profilesFolder())) << prompts[0].toStdString();
}

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices finds this by the name "open" through the meta-object, so it has to be a
    // slot taking a QUrl, and the class needs its moc output.
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

TEST_F(ToolsPageTest, ProfilesFolderOpensTheUsersColourFolderElseTheSystems)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // Points the user's data folder into the test's home, so the result doesn't depend on the
    // profiles of the account that runs the test.
    qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
    ToolsWizard& tools = open();
    // The user's folder doesn't exist yet, so this call falls back to the system's. Once the
    // folder is made, the second call on the same page finds it, so the choice has to be made at
    // each call and not when the page is built.
    tools.profilesExplorerSelected();
    ASSERT_TRUE(QDir().mkpath(home.path() + "/share/icc"));
    tools.profilesExplorerSelected();
    // The handler points at a local object. It and the variable are undone before the first
    // ASSERT, which could otherwise leave them set.
    QDesktopServices::unsetUrlHandler("file");
    qunsetenv("XDG_DATA_HOME");
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl("file:///usr/share/color/icc"));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(home.path() + "/share/icc"));
    EXPECT_EQ(catcher.urls[1].scheme(), "file");
}

#include "ToolsPageTest.moc"
