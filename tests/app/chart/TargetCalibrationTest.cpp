// The sensing-unit calibration tool: the verification reply judged, the target-calibration page on
// the simulated pvq unit (verification, both calibrations, leaving) and the tool's wizard.
#include "PageOnSimulatorFixture.h"

#include "ui_Step_TargetCalibration.h"

#include "chart/calibration/CalibrationToolWizard.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/calibration/GStepTargetCalibration.h"
#include "chart/calibration/SensingUnitCalibrationTool.h"
#include "chart/calibration/SensingUnitVerification.h"
#include "chart/calibration/TargetCalibrationThread.h"

#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"

#include "ui_GStepChartDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include "support/StepClassName.h"

namespace {

using tessora::test::SimulatorProcess;

// Follows a calibration from the unit's reply to the page's text, its locked buttons and the
// commands sent. The judging of a reply and the command text are tested without a link. The page
// tests call open(), which links the simulator, sets its report and places the page with a chart
// page, and then mostly verify(), which enters the page and waits for the verdict. They check both
// what the page shows and what the simulator's transcript says the unit received. The wizard tests
// at the end need no simulator and cover the choice of target, the list of pages and the dispatch
// of events.
const QString Calibrated = QStringLiteral("Sensing unit is calibrated.");
const QString NecessaryOnTarget = QStringLiteral("Calibration is necessary, Sensing Unit calibration is available.");
// The verdict is the same as for the text above, but the chosen chart is no calibration target, so
// the page asks for another verification instead of offering a calibration.
const QString NecessaryElsewhere = QStringLiteral("Calibration is necessary, rerun the verification using a calibration target.");
const QString Failed = QStringLiteral("Verification has failed.");

TEST(SensingUnitVerification, TheFifthAndSixthLinesDecide)
{
    // Values up to 6 pass and 7 does not: 1 2 3 with 6 6 is calibrated, while 1 7 3 or 6 7 makes
    // calibration necessary. The sign counts, as -9 passes. Six non-empty lines are needed, so A
    // to D followed by 1 2 fails with five. The closing OK is not asked for here, as the third
    // reply shows.
    const struct {
        const char* reply;
        SensingUnitVerdict verdict;
    } cases[] = {
        {"APCMP\rA\rB\rC\r1 2 3\r6 6\rOK\r", SensingUnitVerdict::Calibrated},
        {"APCMP\rA\rB\rC\r1 7 3\r6 6\rOK\r", SensingUnitVerdict::CalibrationNecessary},
        {"APCMP\rA\rB\rC\r1 2 3\r6 7\r", SensingUnitVerdict::CalibrationNecessary},
        {"APCMP\rA\rB\rC\r1  x  -9\r\r\r6\r", SensingUnitVerdict::Calibrated}, // no number reads 0; empty lines drop
        {"A\rB\rC\rD\r\r\r", SensingUnitVerdict::Failed},
        {"A\rB\rC\rD\r1 2\r", SensingUnitVerdict::Failed},
        {"failed", SensingUnitVerdict::Failed},
        {"", SensingUnitVerdict::Failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeSensingUnitVerification(QString::fromLatin1(c.reply)), c.verdict) << c.reply;
}

TEST(SensingUnitVerification, TheCommandNamesTheTargetSize)
{
    // The thread is not started, so this checks the text alone, with the carriage return that ends
    // the command.
    EXPECT_EQ(TargetCalibrationThread(210, 297).command(), QByteArray("apcmp=210,297\r"));
}

class TargetCalibrationPage : public PageOnSimulatorFixture<GStepTargetCalibration> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Answering each prompt with Ok keeps a message box from holding up the test, and the kept
        // texts let a test require one prompt or none.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer captured this fixture's pointer, so it has to be removed before the fixture
        // is gone.
        PromptService::setAnswerer({});
        PageOnSimulatorFixture::TearDown();
    }

    // Static, because open() uses it as a default argument, where no object is at hand.
    static WizardInstrument pvq()
    {
        WizardInstrument unit = connected();
        unit.pvq = unit.pvqOrQmxVqType = true;
        return unit;
    }

    // The tool's pages around a connected pvq unit whose verification report is `report`
    // (the simulator's "apcmp" control line); the chart page chose an A4 target.
    void open(bool calibrationTarget, const std::string& report, const WizardInstrument& instrument = pvq())
    {
        connectSimulator("qmx-pvq");
        // The report has to be set before the page is entered, since entering it sends the
        // verification command.
        ASSERT_EQ(sim->Control("apcmp " + report), "ok");
        hostPage(Constants::CalibrationToolTitle, instrument, {[](GBaseWizard* w) { return new GStepChartDefinition(w); }});
        auto* chart = static_cast<GStepChartDefinition*>(wizard->findStep(StepKind::ChartDefinition));
        ASSERT_NE(chart, nullptr);
        // The page takes the kind and size of the target from the chart page, so these fields
        // stand in for a user's choice there. The size turns up again in the command as
        // apcmp=210,297.
        chart->calibrationTargetChosen = calibrationTarget;
        chart->calibrationTargetSizeX = 210;
        chart->calibrationTargetSizeY = 297;
        newJob(QStringLiteral("Calibration"));
    }

    QString state() const { return page()->form()->lblCalibrationProcess->text(); }
    bool navigationEnabled() const
    {
        // stepBusy is included because enabled buttons alone would not show that the wizard
        // regards the step as finished.
        return window->next->isEnabled() && window->previous->isEnabled() && window->home->isEnabled() && !wizard->stepBusy;
    }
    bool calibrateButtonsEnabled() const
    {
        return page()->form()->beginCalibration->isEnabled() && page()->form()->beginAdditionalHeightCalibration->isEnabled();
    }

    // Enters the page and waits for the verification's verdict.
    void verify()
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_TRUE(navigate(20000));
        ASSERT_TRUE(page()->verifier);
        // The thread may have finished before the label changes, so the wait also asks for the
        // starting text to be gone. The state is printed when the time runs out.
        ASSERT_TRUE(waitFor([this] { return page()->verifier->isFinished() && state() != QLatin1String("Verification has started."); }, 90000))
            << state().toStdString();
    }

    // The payloads of the frames the unit received, and the plain commands, as the transcript shows them.
    std::vector<std::string> received()
    {
        std::vector<std::string> all;
        for (const auto& e : sim->Transcript()) {
            // A framed payload begins with & and has no line end, as in &apcmp=210,297. A plain
            // command has no & and shows its line end as a backslash and an r. The size tests
            // guard the indexes read after them.
            if (e.size() > 4 && e[0] == "frame")
                all.push_back(e[4]);
            else if (e.size() > 3 && e[0] == "cmd" && e[3] == "plain")
                all.push_back(e[2]);
        }
        return all;
    }
    // The list is kept in a local so that both iterators belong to the same vector. Whole entries
    // are compared, so a command with other numbers is not counted.
    long count(const std::string& text) { auto r = received(); return std::count(r.begin(), r.end(), text); }

    QStringList messages;
};

struct VerificationCase {
    // The bars separate the lines of the unit's reply.
    const char* report;
    bool calibrationTarget;
    QString state;
};

class Verification : public TargetCalibrationPage, public ::testing::WithParamInterface<VerificationCase> {};

TEST_P(Verification, ThePageShowsTheVerdictAndReleasesNavigation)
{
    const VerificationCase c = GetParam();
    open(c.calibrationTarget, c.report);
    verify();
    EXPECT_EQ(state(), c.state);
    EXPECT_TRUE(navigationEnabled());
    // The buttons follow the kind of target and not the verdict: with a calibration target they
    // are enabled even after a failed verification or a calibrated result.
    EXPECT_EQ(calibrateButtonsEnabled(), c.calibrationTarget);
    EXPECT_EQ(count("&apcmp=210,297"), 1);
    // A failed verification is told in the label alone, without a prompt.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The value 7 stands once in the fifth line and once in the sixth, so both lines are shown to
// reach the page. The report with four filled lines and the plain ERROR both end as a failure.
INSTANTIATE_TEST_SUITE_P(Replies, Verification,
    ::testing::Values(VerificationCase{"APCMP|A|B|C|1 2 3|6 6", false, Calibrated},
        VerificationCase{"APCMP|A|B|C|1 2 3|6 6", true, Calibrated},
        VerificationCase{"APCMP|A|B|C|1 2 7|6 6", true, NecessaryOnTarget},
        VerificationCase{"APCMP|A|B|C|1 2 3|7 6", false, NecessaryElsewhere},
        VerificationCase{"A|B|C|D||", true, Failed},
        VerificationCase{"ERROR", true, Failed},
        VerificationCase{"ERROR", false, Failed}));

// The unit stops answering in the middle of its report and the link goes: no "OK" came.
TEST_F(TargetCalibrationPage, ALostReplyFailsTheVerification)
{
    // These values would read as calibrated if the reply were complete, so the failure below can
    // only come from the lost link.
    open(false, "APCMP|A|B|C|1 2 3|6 6");
    sim->Inject("hangup");
    verify();
    EXPECT_EQ(state(), Failed);
    EXPECT_TRUE(navigationEnabled());
    EXPECT_FALSE(calibrateButtonsEnabled());
}

TEST_F(TargetCalibrationPage, WithoutAnInstrumentThePageOnlyAsksForOne)
{
    WizardInstrument none;
    // The simulator is linked all the same, and only the window's instrument record says that
    // nothing is connected. The zero count below therefore shows that the page itself held the
    // command back.
    open(true, "APCMP|A|B|C|1 2 3|6 6", none);
    ASSERT_TRUE(navigate(20000));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please connect the instrument.")});
    EXPECT_FALSE(page()->verifier);
    EXPECT_EQ(count("&apcmp=210,297"), 0);
}

// Entered without a link, the page verifies the sensing unit once the unit is connected on it, as
// its entry would have.
TEST_F(TargetCalibrationPage, ConnectedOnThePageItVerifiesAsOnEntry)
{
    WizardInstrument none;
    open(true, "APCMP|A|B|C|1 2 3|6 6", none);
    ASSERT_TRUE(navigate(20000));
    ASSERT_FALSE(page()->verifier);

    // The record is replaced before the page is told, because the call carries no more than a
    // flag. The verifier must exist as soon as that call returns.
    window->instrument = pvq();
    page()->instrumentConnectionChanged(true);
    ASSERT_TRUE(page()->verifier);
    // The wait is written out because verify() would navigate, and the page is already open.
    ASSERT_TRUE(waitFor([this] { return page()->verifier->isFinished() && state() != QLatin1String("Verification has started."); }, 90000))
        << state().toStdString();
    EXPECT_EQ(state(), Calibrated);
    EXPECT_TRUE(calibrateButtonsEnabled());
    // One command in all: the entry without an instrument sent none and the connection sent one.
    EXPECT_EQ(count("&apcmp=210,297"), 1);
}

struct CalibrationCase {
    bool additionalHeight;
    const char* answer;
    // Written without the leading &, which the framed link adds and the test puts in front when
    // counting.
    const char* command;
    QString progress;
    QString result;
};

class Calibration : public TargetCalibrationPage, public ::testing::WithParamInterface<CalibrationCase> {};

// The unit answers after 3 s; halfway the page shows the progress, keeps everything disabled and
// refuses a second calibration.
TEST_P(Calibration, TheUnitsAnswerDecidesAndNothingRunsTwice)
{
    const CalibrationCase c = GetParam();
    open(true, "APCMP|A|B|C|1 9 3|6 6");
    verify();
    ASSERT_TRUE(calibrateButtonsEnabled());
    ASSERT_EQ(sim->Control(std::string("csu 3000 ") + c.answer), "ok");

    // Both start with values that fail the checks below, so a timer that did not fire during the
    // click would be noticed.
    QString midway;
    bool lockedMidway = false;
    // The timer has to be set before the click, which handles events while it waits for the
    // answer. The captured locals are still alive then, because the click has not returned.
    QTimer::singleShot(1500, page(), [&] {
        midway = state();
        // Each button is tested by itself, since the negation of navigationEnabled() would already
        // hold with a single one locked.
        lockedMidway = !window->next->isEnabled() && !window->previous->isEnabled() && !window->home->isEnabled()
            && wizard->stepBusy && !page()->form()->beginCalibration->isEnabled()
            && !page()->form()->beginAdditionalHeightCalibration->isEnabled();
        // The page's methods are called directly because click() does nothing on a disabled
        // button. This way the page's own refusal is tested.
        page()->beginCalibration(); // a second start while the first waits
        page()->beginAdditionalHeightCalibration();
    });
    QToolButton* button = c.additionalHeight ? page()->form()->beginAdditionalHeightCalibration : page()->form()->beginCalibration;
    button->click(); // returns once the unit answered
    EXPECT_EQ(midway, c.progress);
    EXPECT_TRUE(lockedMidway);
    EXPECT_EQ(state(), c.result);
    EXPECT_TRUE(navigationEnabled());
    EXPECT_TRUE(calibrateButtonsEnabled());
    EXPECT_EQ(count(std::string("&") + c.command), 1); // the frame holds the command without a line end
    // The sum takes in the other kind of calibration as well. For the base case it must be 1 + 0,
    // so neither of the two midway calls reached the unit.
    EXPECT_EQ(count("&CSU=1,1") + count("&CSU=2,1"), 1);
}

const QString BaseSuccess = QStringLiteral(
    "Successful. For calibration of additional height please insert electrostatic holder.\nIf you do not have one please skip this step.");

INSTANTIATE_TEST_SUITE_P(Answers, Calibration,
    ::testing::Values(CalibrationCase{false, "OK", "CSU=1,1", QStringLiteral("Calibration in progress."), BaseSuccess},
        CalibrationCase{false, "ERROR", "CSU=1,1", QStringLiteral("Calibration in progress."), QStringLiteral("Calibration failed.")},
        CalibrationCase{true, "OK", "CSU=2,1", QStringLiteral("Additional height calibration in progress."),
            QStringLiteral("Sensing unit calibration successful.")},
        CalibrationCase{true, "ERROR", "CSU=2,1", QStringLiteral("Additional height calibration in progress."),
            QStringLiteral("Additional height calibration failed.")}));

// A unit of older firmware takes commands unframed: "CSU=1,1" goes without a line end, and the unit
// takes it once the link is idle.
TEST_F(TargetCalibrationPage, AnUnframedLinkSendsTheCalibrationWithoutALineEnd)
{
    // The steps of open() are spelled out here so that the firmware can be set after the simulator
    // starts and before the link is opened.
    sim = std::make_unique<SimulatorProcess>("qmx-pvq");
    ASSERT_TRUE(sim->Started());
    ASSERT_EQ(sim->Control("firmware 300"), "ok");
    Zudiruv_Set_s_nEnableSocket(1);
    ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort), 1);
    ASSERT_NE(Zudiruv_Init(0, 0), 0);
    hostPage(Constants::CalibrationToolTitle, pvq(), {[](GBaseWizard* w) { return new GStepChartDefinition(w); }});
    // The target size is left unset, which is why the verification command counted below reads
    // apcmp=0,0.
    static_cast<GStepChartDefinition*>(wizard->findStep(StepKind::ChartDefinition))->calibrationTargetChosen = true;
    newJob(QStringLiteral("Calibration"));
    verify();
    ASSERT_EQ(state(), Calibrated);
    page()->form()->beginCalibration->click();
    EXPECT_EQ(state(), BaseSuccess);
    // The exact match proves that neither a & nor a line end was sent. The verification command on
    // the same link does keep its carriage return.
    EXPECT_EQ(count("CSU=1,1"), 1);
    EXPECT_EQ(count("apcmp=0,0\\r"), 1);
}

TEST_F(TargetCalibrationPage, LeavingGivesTheToolAFreshJob)
{
    open(false, "APCMP|A|B|C|1 2 3|6 6");
    // The 17 marks the old target, so finding it again after leaving would mean that its settings
    // had been carried over.
    job->target->Patches_X = 17;
    verify();
    const Job* before = wizard->job;
    page()->leaveStep();
    ASSERT_NE(wizard->job, nullptr);
    EXPECT_NE(wizard->job, before);
    // Both paths are cleaned so that doubled or trailing separators do not make equal folders
    // differ.
    EXPECT_EQ(QDir::cleanPath(wizard->job->folder), QDir::cleanPath(Utils::GetChartFolder() + QStringLiteral("/Template")));
    ASSERT_NE(wizard->job->target, nullptr);
    EXPECT_NE(wizard->job->target->Patches_X, 17);
    EXPECT_TRUE(page()->accepted);
}

// A page that counts the events it hears.
class CountingStep : public DummyStep {
public:
    using DummyStep::DummyStep;
    // Keeps the subtypes in the order they arrive, so one comparison covers both which events came
    // and their sequence.
    void onGEvent(GEvent* event, QObject*) override { subTypes << event->subType; }
    QList<int> subTypes;
};

class CalibrationToolWizardTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The chart page's suitability warning (no instrument is connected) is answered.
        PromptService::setAnswerer([](const PromptService::Message&) { return QMessageBox::Ok; });
    }
    void TearDown() override { PromptService::setAnswerer({}); }
};

TEST_F(CalibrationToolWizardTest, WithoutAMainWindowThereAreNoPages)
{
    CalibrationToolWizard tool(nullptr);
    EXPECT_EQ(tool.stepCount(), 0);
    EXPECT_EQ(tool.chartCollection, nullptr);
    EXPECT_EQ(tool.title(), Constants::CalibrationToolTitle);
    // The job and its target are made even without a window, so code that reads them finds them on
    // a tool without pages.
    ASSERT_NE(tool.job, nullptr);
    EXPECT_NE(tool.job->target, nullptr);
}

// The tool's chart page lists the calibration charts first and keeps what the calibration page reads.
TEST_F(CalibrationToolWizardTest, TheChosenChartDecidesWhatTheToolOffers)
{
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Comparing the byte count makes a partly written file fail the test here and not later as
        // a puzzling chart list.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The category is given in a template file that has the same name as the target file below.
    // Gloss gets no such file and so counts as an ordinary chart.
    ASSERT_TRUE(write(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/SU Target.xml"),
        "<StandardTemplate><Category>Sensing Unit Calibration</Category></StandardTemplate>"));
    // The files hold thousandths of the unit the tool passes on: 210000 is read as 210, and 180000
    // by 120000 as 180 by 120.
    const QByteArray size = "<targetsize.x>210000</targetsize.x><targetsize.y>297000</targetsize.y>";
    ASSERT_TRUE(write(Utils::GetTargetsFolder(Utils::ChartKind) + QStringLiteral("/Gloss.xml"), "<settings>" + size + "</settings>"));
    ASSERT_TRUE(write(Utils::GetTargetsFolder(Utils::ChartKind) + QStringLiteral("/SU Target.xml"),
        "<settings><targetsize.x>180000</targetsize.x><targetsize.y>120000</targetsize.y></settings>"));
    // The lists are loaded after the files are laid and before the wizard is built, whose chart
    // page shows them.
    loadTemplateLists(TemplateLists::instance());

    TestMainWindow window;
    SensingUnitCalibrationTool holder(&window, new CalibrationToolWizard(&window));
    auto* chart = static_cast<GStepChartDefinition*>(holder.wizard()->stepAt(0));
    QLabel* support = chart->form()->lblTargetCalibrationInformation;
    // By the alphabet Gloss would come first, so this shows that calibration charts are put ahead.
    EXPECT_EQ(chart->form()->comboBoxSelectChart->currentText(), QStringLiteral("SU Target"));
    CalibrationTargetChoice choice = chosenCalibrationTarget(holder.wizard());
    EXPECT_TRUE(choice.calibrationTarget);
    EXPECT_EQ(choice.width, 180);
    EXPECT_EQ(choice.height, 120);
    EXPECT_EQ(support->text(), QStringLiteral("*Verification and calibration are supported with this template."));

    chart->form()->comboBoxSelectChart->setCurrentIndex(chart->form()->comboBoxSelectChart->findText(QStringLiteral("Gloss")));
    // The choice is a value taken at the time of the call, so it has to be fetched again after the
    // selection changes.
    choice = chosenCalibrationTarget(holder.wizard());
    EXPECT_FALSE(choice.calibrationTarget);
    EXPECT_EQ(choice.width, 210);
    EXPECT_EQ(support->text(), QStringLiteral("*Only verification is supported with this template."));
}

TEST_F(CalibrationToolWizardTest, ThreeAdvancedPagesAndEventsByTheirSubType)
{
    TestMainWindow window;
    auto* tool = new CalibrationToolWizard(&window);
    SensingUnitCalibrationTool holder(&window, tool);
    ASSERT_EQ(tool->stepCount(), 3);
    EXPECT_EQ(stepClassName(tool->stepAt(0)), QStringLiteral("class GStepChartDefinition"));
    EXPECT_EQ(stepClassName(tool->stepAt(1)), QStringLiteral("class GStepInsertTarget"));
    EXPECT_EQ(stepClassName(tool->stepAt(2)), QStringLiteral("class GStepTargetCalibration"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool->stepAt(i)->modeMask, 10) << i;
        // The first page has no separator item, and the two after it have one each.
        EXPECT_EQ(tool->stepAt(i)->separatorItem != nullptr, i > 0) << i;
    }
    EXPECT_EQ(tool->chartCollection->kind, Utils::SecondChartKind);
    // The page has not been entered yet, so no calibration can be started from it.
    EXPECT_EQ(static_cast<GStepTargetCalibration*>(tool->stepAt(2))->form()->beginCalibration->isEnabled(), false);

    // The dispatch rule on pages that count what they hear.
    while (tool->stepCount() > 0) {
        QWidget* pageWidget = tool->steps->widget(0);
        // Taking a widget out of a stacked widget does not delete it, so that is done by hand.
        // Index 0 is used each time because the remaining pages move up.
        tool->steps->removeWidget(pageWidget);
        delete pageWidget;
    }
    QList<CountingStep*> pages;
    for (const char* name : {"Chart", "Insert", "Calibrate"}) {
        pages << new CountingStep(QString::fromLatin1(name), tool);
        tool->steps->addWidget(pages.last());
    }
    for (int subType : {0, 3})
        tool->dispatchGEvent(GEvent(subType), nullptr);
    // Subtype 0 reaches the first page alone, while subtype 3 reaches all three, so the first page
    // lists 0 and 3 and the others just 3.
    EXPECT_EQ(pages[0]->subTypes, (QList<int>{0, 3}));
    EXPECT_EQ(pages[1]->subTypes, QList<int>{3});
    EXPECT_EQ(pages[2]->subTypes, QList<int>{3});
}

} // namespace
