// The insert-target page and its worker on the instrument simulator: the commands each family gets
// (golden sequences from the transcript), the events the page sees, the questions and failure texts.
#include "PageOnSimulatorFixture.h"

#include "chart/positioning/GStepInsertTarget.h"
#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "mainwindow/InstrumentModelTests.h"

#include "kandrel/table.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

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

enum class Family { Qmx, Pvq, Nox, Table };

class InsertTargetTest : public PageOnSimulatorFixture<GStepInsertTarget, InstrumentHost> {
protected:
    void start(const std::string& persona, Family family)
    {
        ASSERT_NO_FATAL_FAILURE(connectSimulator(persona));
        Zudiruv_Set_s_bCancel(0);
        WizardInstrument i = connected();
        i.qmx = family == Family::Qmx || family == Family::Pvq;
        i.pvq = i.pvqOrQmxVqType = family == Family::Pvq;
        i.nox = family == Family::Nox;
        hostPage(QStringLiteral("Insert wizard"), i);
        wizard->jobKind = 3;
        newJob(QStringLiteral("Job1"));
        job->target->Measuring_Aperture = 2;
        job->target->Observer = Zudiruv_Get_s_nObserver();
        job->target->Illuminant = Zudiruv_Get_s_nIlluminant();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            prompts << m.title + ": " + m.text;
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            return answer;
        });
        ASSERT_TRUE(navigate(3000)) << "on the insert page";
        page()->installEventFilter(&recorder);
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        PageOnSimulatorFixture::TearDown();
    }

    // Next on the insert page: the run goes until the wizard moves on or the page is reset.
    bool run(int timeoutMs = 60000)
    {
        sim->Control("clear");
        window->next->click();
        return waitFor([this] {
            const bool failed = recorder.saw(GEvent::InsertTargetFailed);
            return wizard->currentIndex == 2 || (failed && !page()->worker.isRunning() && !wizard->stepBusy);
        }, timeoutMs);
    }

    // The commands that move the table, lower or raise the head or set up the measurement.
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

// A table that pulls the sheet in on its key asks for the key only once Next has started the
// insertion; after the wait ends without the key, the page asks for a new start again, not for the key.
TEST_F(InsertTargetTest, ATableAsksForItsKeyOnlyWhileItWaitsForIt)
{
    start("t50", Family::Table);
    ASSERT_EQ(sim->Control("firmware 360"), "ok");
    const QLabel* instruction = page()->ui.labelUserInstructions;
    const QString beforeNext = instruction->text();
    EXPECT_TRUE(beforeNext.contains("click Next, then press the instrument's key")) << beforeNext.toStdString();
    window->next->click();
    ASSERT_TRUE(waitFor([this] { return page()->worker.isRunning(); }, 10000));
    EXPECT_EQ(instruction->text(), "Insert the target and press the instrument's key to pull it in.");
    page()->ui.cancelButton->click();
    ASSERT_TRUE(waitFor([this] { return !page()->worker.isRunning() && !wizard->stepBusy; }, 60000));
    EXPECT_EQ(instruction->text(), beforeNext) << "one instruction, for the next start";
    EXPECT_FALSE(page()->ui.labelCurrentStatus->isVisible() && instruction->isVisible()
                 && !page()->ui.labelCurrentStatus->text().isEmpty())
        << "the failure line and the instruction are not shown together: "
        << page()->ui.labelCurrentStatus->text().toStdString();
}

// The instruction names what the link has now: "Instrument disconnected." once the unit is lost,
// the unit's own instruction again once it is connected.
TEST_F(InsertTargetTest, TheInstructionFollowsTheLink)
{
    start("t50", Family::Table);
    const QLabel* instruction = page()->ui.labelUserInstructions;
    const QString connectedText = instruction->text();
    ASSERT_NE(connectedText, "Instrument disconnected.");

    window->instrument.connected = false;
    page()->instrumentConnectionChanged(false);
    EXPECT_EQ(instruction->text(), "Instrument disconnected.");

    window->instrument.connected = true;
    page()->instrumentConnectionChanged(true);
    EXPECT_EQ(instruction->text(), connectedText);
}

// After the sheet is taken in, the head steps back from its edge; the library's idea of the head's
// position must be where the unit has it, since tables without a position query learn it no other
// way and every later relative move starts from it.
class InsertOnTable : public InsertTargetTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InsertOnTable, TheLibraryKnowsWhereTheHeadStandsAfterTheInsertion)
{
    start(GetParam(), Family::Table);
    ASSERT_EQ(sim->Control("operator 1"), "ok"); // lays the sheet and presses the key when asked
    ASSERT_TRUE(run());
    EXPECT_EQ(wizard->currentIndex, 2) << prompts.join('|').toStdString();
    int headX = -1, headY = -1;
    const std::string mechanics = sim->Control("mechanics");
    ASSERT_EQ(std::sscanf(mechanics.c_str(), "head=%*s light=%*d x=%d y=%d", &headX, &headY), 2) << mechanics;
    EXPECT_EQ(Zudiruv_get_xpos(), headX);
    EXPECT_EQ(Zudiruv_get_ypos(), headY);
}

INSTANTIATE_TEST_SUITE_P(Families, InsertOnTable, ::testing::Values("t50", "t40", "pivra"));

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
    EXPECT_EQ(page()->ui.labelCurrentStatus->text(), "The sensing unit is not attached");
    EXPECT_TRUE(window->next->isEnabled());
    EXPECT_EQ(recorder.subTypes, (std::vector<int>{15, 3}));
}

// In a command-line run nobody answers the question: the run ends with exit code 1, declined.
TEST_F(InsertTargetTest, ACommandLineRunEndsWhereTheWorkerWouldAsk)
{
    start("qmx-pvq-nosensing", Family::Pvq);
    wizard->qrPageTracking = true;
    wizard->commandLineRun = true;
    ASSERT_TRUE(run(5000));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_EQ(window->exitCodes, std::vector<int>{1});
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_EQ(page()->ui.labelCurrentStatus->text(), "The sensing unit is not attached");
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
        EXPECT_EQ(page()->ui.labelCurrentStatus->text(), "Acquiring and transfering image failed.");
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
    page()->enterStep();
    EXPECT_EQ(page()->ui.labelUnmeasuredPages->text(), "Unmeasured pages: 1 3 ");
    EXPECT_TRUE(page()->ui.labelUnmeasuredPages->isVisibleTo(page()));
    wizard->stepValues.insert(Constants::MeasuredPagesKey, QVariant::fromValue(QSet<int>{1, 2, 3}));
    page()->enterStep();
    EXPECT_FALSE(page()->ui.labelUnmeasuredPages->isVisibleTo(page()));
}

} // namespace

namespace {

// The program ends while the table keeps refusing the key query: after four failed queries the
// library pauses (40 s) before it reports the failure. The page's end cancels its worker and waits
// for it; the pause ends with the cancel, so the end is not held.
TEST_F(InsertTargetTest, ThePagesEndIsNotHeldByTheKeyQuerysPause)
{
    start("t50", Family::Table);
    ASSERT_EQ(sim->Control("firmware 360"), "ok");
    window->next->click();
    const auto keyQueries = [this] {
        int count = 0;
        for (const std::vector<std::string>& e : sim->Transcript())
            count += e.size() > 2 && e[0] == "cmd" && e[2].rfind("GK", 0) == 0;
        return count;
    };
    ASSERT_TRUE(waitFor([&] { return keyQueries() > 0; }, 60000)) << "the worker waits for the key";
    ASSERT_EQ(sim->Control("clear"), "ok");
    ASSERT_EQ(sim->Control("refuse GK 4"), "ok");
    ASSERT_TRUE(waitFor([&] { return keyQueries() >= 4; }, 60000));
    ASSERT_TRUE(page()->worker.isRunning());
    QElapsedTimer took;
    took.start();
    window.reset();
    EXPECT_LT(took.elapsed(), 10000) << "the page's end waited for the pause";
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0) << "the cancel ends with the run";
}

TEST_F(InsertTargetTest, CancelWhileAQuestionIsOpenEndsTheRun)
{
    start("qmx-pvq-nosensing", Family::Pvq);
    wizard->qrPageTracking = true;
    // The user presses the page's Cancel while the question is on screen, then would accept it.
    PromptService::setAnswerer([this](const PromptService::Message& m) {
        prompts << m.title;
        page()->CancelButtonClicked();
        return QMessageBox::Yes;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(run(5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(prompts, QStringList{"Sensing unit not attached"});
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_FALSE(page()->worker.isRunning());
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->next->isEnabled());
}

} // namespace
