// The insert-target page and its worker on the instrument simulator: the commands each family gets
// (golden sequences from the transcript), the events the page sees, the questions and failure texts.
#include "../TestHome.h"
#include "../wizard/TestWizard.h"

#include "chart/GStepInsertTarget.h"
#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "jobs/Job.h"
#include "mainwindow/InstrumentModelTests.h"
#include "support/SimulatorFixture.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using tessora::test::SimulatorProcess;

namespace {

// A main window whose instrument is the simulator; the unit versions come from the unit itself.
class InstrumentHost : public TestMainWindow {
public:
    QMap<QString, QString> readUnitFirmwareVersions() const override
    {
        if (!instrument.pvq || Zudiruv_SendCommand("GIV\r") != 1)
            return {};
        return parseUnitFirmwareVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer()));
    }
};

// Jobs, Insert Target, and the page after it.
class InsertWizard : public GBaseWizard {
public:
    explicit InsertWizard(QWidget* mainWindow)
        : GBaseWizard(mainWindow, QStringLiteral("Insert wizard"))
    {
        createSteps(false);
        steps->setSpeed(10);
    }
    GStepInsertTarget* insert() const { return static_cast<GStepInsertTarget*>(stepAt(1)); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool keepFirst) override
    {
        if (!keepFirst)
            addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        addStep(new GStepInsertTarget(this), AllModes);
        addStep(new DummyStep(QStringLiteral("After"), this), AllModes);
    }
};

// Records the sub-types the page receives, in order.
class SubTypeRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (GEvent::isGEvent(event))
            subTypes.push_back(static_cast<GEvent*>(event)->subType);
        return false;
    }
    std::vector<int> subTypes;
};

enum class Family { Qmx, Pvq, Nox, Table };

class InsertTargetTest : public TestHome {
protected:
    void start(const std::string& persona, Family family)
    {
        sim = std::make_unique<SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort), 1);
        ASSERT_NE(Zudiruv_Init(0, 0), 0);
        Zudiruv_Set_s_bCancel(0);
        setHeadLowered(false);

        window = std::make_unique<InstrumentHost>();
        WizardInstrument& i = window->instrument;
        i.connectionExists = i.connected = true;
        i.qmx = family == Family::Qmx || family == Family::Pvq;
        i.pvq = i.pvqOrQmxVqType = family == Family::Pvq;
        i.nox = family == Family::Nox;
        wizard = new InsertWizard(window.get());
        window->stack->setCurrentWidget(wizard);
        window->show();
        wizard->buildStepList();
        wizard->setActive(true);
        wizard->jobKind = 3;
        job = new Job(home.path());
        job->name = QStringLiteral("Job1");
        job->createDefaultTarget();
        job->target->Measuring_Aperture = 2;
        job->target->Observer = Zudiruv_Get_s_nObserver();
        job->target->Illuminant = Zudiruv_Get_s_nIlluminant();
        wizard->job = job;
        wizard->ownsJob = true;
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            prompts << m.title + ": " + m.text;
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            return answer;
        });
        ASSERT_TRUE(navigate()) << "on the insert page";
        wizard->insert()->installEventFilter(&recorder);
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        window.reset();
        Zudiruv_CloseTcpConnection();
    }

    bool navigate()
    {
        QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
        window->next->click();
        return slid.wait(3000);
    }

    // Next on the insert page: the run goes until the wizard moves on or the page is reset.
    bool run(int timeoutMs = 60000)
    {
        sim->Control("clear");
        window->next->click();
        return waitFor([this] {
            const auto& seen = recorder.subTypes;
            const bool failed = std::find(seen.begin(), seen.end(), int(GEvent::InsertTargetFailed)) != seen.end();
            return wizard->currentIndex == 2 || (failed && !wizard->insert()->worker.isRunning() && !wizard->stepBusy);
        }, timeoutMs);
    }

    // The commands that move the table, lower or raise the head or set up the measurement.
    // The commands as sent, without their line ends.
    std::vector<std::string> commands()
    {
        std::vector<std::string> texts;
        for (std::string c : sim->Commands()) {
            // The transcript writes line ends escaped.
            for (bool trimmed = true; trimmed;) {
                trimmed = false;
                for (const std::string end : {"\\r", "\\n", "\r", "\n", ";"})
                    if (c.size() >= end.size() && c.compare(c.size() - end.size(), end.size(), end) == 0) {
                        c.erase(c.size() - end.size());
                        trimmed = true;
                    }
            }
            texts.push_back(c);
        }
        return texts;
    }

    std::vector<std::string> setUpCommands()
    {
        std::vector<std::string> kept;
        for (const std::string& c : commands())
            for (const char* prefix : {"GL=P", "D", "U", "P3", "V17=", "V18=", "SMC=", "SCREEN_HOME", "GC"})
                if (c.rfind(prefix, 0) == 0 && (std::string(prefix) != "D" || c == "D" || c == "D2")
                    && (std::string(prefix) != "U" || c == "U")) {
                    kept.push_back(c);
                    break;
                }
        return kept;
    }

    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<InstrumentHost> window;
    InsertWizard* wizard = nullptr;
    Job* job = nullptr;
    SubTypeRecorder recorder;
    QStringList prompts;
    bool onGuiThread = true;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
};

std::string move(int x, int y)
{
    return "GL=PA" + std::to_string(x) + "," + std::to_string(y);
}

TEST_F(InsertTargetTest, QmxMovesAsideLowersTheHeadAndSetsOnlyChangedValues)
{
    start("qmx", Family::Qmx);
    const int maxX = Zudiruv_Get_s_nXYTableMaxX();
    const int maxY = Zudiruv_Get_s_nXYTableMaxY();
    job->target->Observer = Zudiruv_Get_s_nObserver() == 0 ? 1 : 0;
    ASSERT_TRUE(run());
    EXPECT_EQ(wizard->currentIndex, 2) << prompts.join('|').toStdString();
    const std::vector<std::string> expected{move(maxX - 50, maxY), move(maxX + 50, maxY + 50), move(maxX - 50, maxY),
        move(maxX - 200, 100), "D", "V18=" + std::to_string(job->target->Observer)};
    EXPECT_EQ(setUpCommands(), expected);
    EXPECT_EQ(recorder.subTypes, (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(headLowered());
}

TEST_F(InsertTargetTest, NoxGoesHomeSetsTheConditionAndCalibrates)
{
    start("nox", Family::Nox);
    job->target->Measurement_Condition = 2;
    ASSERT_TRUE(run());
    EXPECT_EQ(wizard->currentIndex, 2) << prompts.join('|').toStdString();
    const std::vector<std::string> sent = setUpCommands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "SCREEN_HOME");
    EXPECT_EQ(sent[1], "SMC=2");
    EXPECT_GT(commands().size(), 2u) << "the calibration follows";
    EXPECT_EQ(recorder.subTypes, (std::vector<int>{1, 2, 4}));
}

TEST_F(InsertTargetTest, ATableAtXZeroIsHomedFirst)
{
    start("t40", Family::Table);
    sim->Control("key 1");
    ASSERT_LE(Zudiruv_get_xpos(), 0);
    ASSERT_TRUE(run());
    const std::vector<std::string> sent = setUpCommands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "P3") << "before any move";
}

struct ApertureCase {
    double patchWidth;
    double patchHeight;
    double aperture;
};

class AutomaticAperture : public InsertTargetTest, public ::testing::WithParamInterface<ApertureCase> {};

TEST_P(AutomaticAperture, FollowsThePatchSize)
{
    start("qmx", Family::Qmx);
    job->target->Measuring_Aperture = 0;
    job->target->Zudiruv_xy_version = 2;
    job->target->Patch_Size_X_mm = GetParam().patchWidth;
    job->target->Patch_Size_Y_mm = GetParam().patchHeight;
    ASSERT_TRUE(run());
    EXPECT_DOUBLE_EQ(job->target->Aperture_mm, GetParam().aperture);
}

INSTANTIATE_TEST_SUITE_P(Patches, AutomaticAperture,
    ::testing::Values(ApertureCase{7.5, 7.5, 6.0}, ApertureCase{7.5, 7.4, 2.0}));

TEST_F(InsertTargetTest, WithoutSensingUnitTheQrCheckAsksAndDecliningFails)
{
    start("qmx-pvq-nosensing", Family::Pvq);
    wizard->qrPageTracking = true;
    answer = QMessageBox::Cancel;
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(run(5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
    ASSERT_EQ(prompts.size(), 1) << prompts.join('|').toStdString();
    EXPECT_EQ(prompts[0], "Sensing unit not attached: The sensing unit is not attached. Continue without QR-code verification?");
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_EQ(wizard->insert()->ui.labelCurrentStatus->text(), "The sensing unit is not attached");
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_EQ(recorder.subTypes, (std::vector<int>{15, 3}));
}

TEST_F(InsertTargetTest, AnInvalidMeasuringModeIsShownFromTheGuiThreadAndResetsThePage)
{
    start("qmx", Family::Qmx);
    wizard->jobKind = 2;
    job->measuringMode = 5;
    ASSERT_TRUE(run());
    EXPECT_EQ(prompts, QStringList{"Tessora: Invalid Measuring Mode"});
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_FALSE(wizard->stepBusy);
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_FALSE(headLowered()) << "a failed run raises the head and drives it home";
    const std::vector<std::string> sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), move(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY()));
}

TEST_F(InsertTargetTest, APvqJobWithQrCodeTakesTheCameraImage)
{
    start("qmx-pvq", Family::Pvq);
    job->target->Use_QrCode = 1;
    ASSERT_TRUE(run());
    ASSERT_GE(recorder.subTypes.size(), 2u);
    EXPECT_EQ(recorder.subTypes[0], GEvent::AcquiringImage);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    if (wizard->currentIndex == 1) {
        EXPECT_EQ(wizard->insert()->ui.labelCurrentStatus->text(), "Acquiring and transfering image failed.");
        EXPECT_EQ(commands().back(), move(Zudiruv_Get_s_nXYTableHomeX(), Zudiruv_Get_s_nXYTableHomeY()));
    }
}

} // namespace

namespace {

struct QrPageCase {
    const char* code;     // the sheet's QR text, as identified earlier in the wizard
    int pages;
    QList<int> measured;  // pages measured before
    QMessageBox::StandardButton answer;
    bool goesOn;
    const char* prompt;   // the one question or box; empty: none
};

class QrPageCheck : public InsertTargetTest, public ::testing::WithParamInterface<QrPageCase> {};

TEST_P(QrPageCheck, ComparesTheSheetWithTheJob)
{
    const QrPageCase& c = GetParam();
    start("qmx-pvq", Family::Pvq);
    wizard->qrPageTracking = true;
    job->target->Number_of_Pages = c.pages;
    job->target->ImageSection.imageMode = 2; // the sheet's picture is held: no new capture
    QrCodeParameters parameters;
    readQrCodeParameters(c.code, parameters);
    wizard->stepValues.insert(Constants::QrCodeParametersKey, QVariant::fromValue(parameters));
    if (!c.measured.isEmpty())
        wizard->stepValues.insert(Constants::MeasuredPagesKey, QVariant::fromValue(QSet<int>(c.measured.begin(), c.measured.end())));
    answer = c.answer;
    ASSERT_TRUE(run());
    EXPECT_EQ(wizard->currentIndex == 2, c.goesOn) << prompts.join('|').toStdString();
    if (*c.prompt)
        EXPECT_EQ(prompts, QStringList{c.prompt});
    else
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, QrPageCheck, ::testing::Values(
    QrPageCase{"JN=Job1%PN=2", 3, {}, QMessageBox::Cancel, true, ""},
    QrPageCase{"JN=job1%PN=2", 3, {}, QMessageBox::Cancel, false, "Tessora: The inserted page belongs to a different job (job1)."},
    QrPageCase{"JN=Job1%PN=x", 3, {}, QMessageBox::Cancel, false, "Page number not found: The QR code contains no page number."},
    QrPageCase{"JN=Job1%PN=x", 3, {}, QMessageBox::Yes, true, "Page number not found: The QR code contains no page number."},
    QrPageCase{"JN=Job1%PN=x", 1, {}, QMessageBox::Cancel, true, ""},
    QrPageCase{"JN=Job1%PN=0", 3, {}, QMessageBox::Cancel, false, "Tessora: The target has no page 0."},
    QrPageCase{"JN=Job1%PN=4", 3, {}, QMessageBox::Cancel, false, "Tessora: The target has no page 4."},
    QrPageCase{"JN=Job1%PN=2", 3, {2}, QMessageBox::Cancel, false,
        "Page already measured: Page 2 has already been measured.\nAre you sure you want to overwrite existing data?"}));

TEST_F(InsertTargetTest, UnmeasuredPagesAreListedInQrPageMode)
{
    start("qmx", Family::Qmx);
    wizard->qrPageTracking = true;
    job->target->Number_of_Pages = 3;
    wizard->stepValues.insert(Constants::MeasuredPagesKey, QVariant::fromValue(QSet<int>{2}));
    wizard->insert()->enterStep();
    EXPECT_EQ(wizard->insert()->ui.labelUnmeasuredPages->text(), "Unmeasured pages: 1 3 ");
    EXPECT_TRUE(wizard->insert()->ui.labelUnmeasuredPages->isVisibleTo(wizard->insert()));
    wizard->stepValues.insert(Constants::MeasuredPagesKey, QVariant::fromValue(QSet<int>{1, 2, 3}));
    wizard->insert()->enterStep();
    EXPECT_FALSE(wizard->insert()->ui.labelUnmeasuredPages->isVisibleTo(wizard->insert()));
}

} // namespace

namespace {

TEST_F(InsertTargetTest, CancelWhileAQuestionIsOpenEndsTheRun)
{
    start("qmx-pvq-nosensing", Family::Pvq);
    wizard->qrPageTracking = true;
    // The user presses the page's Cancel while the question is on screen, then would accept it.
    PromptService::setAnswerer([this](const PromptService::Message& m) {
        prompts << m.title;
        wizard->insert()->CancelButtonClicked();
        return QMessageBox::Yes;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(run(5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(prompts, QStringList{"Sensing unit not attached"});
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_FALSE(wizard->insert()->worker.isRunning());
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->next->isEnabled());
}

} // namespace
