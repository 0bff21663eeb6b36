// The measuring thread's routines for the other instrument families on the simulator's personas:
// the handheld units (Nox with its screen commands, vq), the Pivra table with its own edge search
// and table return, the QMX with its head protocol, default corners and continuous passes; and the
// final files of continuous measuring.
#include "MeasureThreadFixture.h"

#include "evaluation/core/ReferenceFile.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include <lcms2.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace measuretest;

// Reaches the thread's own procedures.
class MeasureThreadTest {
public:
    static bool saveMeasurementFiles(MeasureThread& thread) { return thread.saveMeasurementFiles(); }
    static bool prepareQmx(MeasureThread& thread) { return thread.prepareQmx(); }
};

namespace {

std::string withoutCr(const std::string& command)
{
    return command.substr(0, command.find("\\r"));
}

// A reference file of `count` RGB patches, patch k coloured (k, 2k, 3k).
std::unique_ptr<ReferenceFile> rgbReference(int count)
{
    auto file = std::make_unique<ReferenceFile>();
    file->hasRgb = true;
    for (int k = 0; k < count; ++k) {
        auto set = std::make_unique<ReferenceFileSet>(file.get());
        set->red = k;
        set->green = 2 * k;
        set->blue = 3 * k;
        file->sets.push_back(std::move(set));
    }
    return file;
}

QList<int> identityIndex(int count)
{
    QList<int> index;
    for (int k = 0; k < count; ++k)
        index << k;
    return index;
}

class NoxUnit : public MeasureOnSimulator {
protected:
    NoxUnit() : MeasureOnSimulator("nox") {}

    void SetUp() override
    {
        MeasureOnSimulator::SetUp();
        prepare(thread);
        thread.firmwareVersion = 5.80;
        thread.jobKind = Utils::ChartKind;
    }

    // The screen commands and line scans, without their carriage returns; the scan's arguments cut.
    std::vector<std::string> screenAndLines()
    {
        std::vector<std::string> out;
        for (const auto& c : sentOf({"sl=", "LineTitleTop=", "ML3=", "SCREEN_HOME"}))
            out.push_back(c.rfind("ML3=", 0) == 0 ? std::string("ML3") : withoutCr(c));
        return out;
    }

    MeasureThread thread;
};

} // namespace

// Lines are measured from the last to the first; before each, the unit shows the expected colour of
// every patch of the line and the line's title; every patch lands where the chart has it.
TEST_F(NoxUnit, ShowsColoursAndTitleBeforeEachLineAndMeasuresThePage)
{
    layTarget(1, 2);
    const auto reference = rgbReference(20);
    thread.referenceFile = reference.get();
    thread.referenceIndex = identityIndex(20);
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);
    QSignalSpy rows(&thread, &MeasureThread::measureRow);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);

    std::vector<std::string> expected;
    for (int line : {1, 0}) {
        for (int i = 0; i < 10; ++i) {
            const int k = line * 10 + i;
            expected.push_back("sl=3,1," + std::to_string(line) + "," + std::to_string(i) + ",0," + std::to_string(k) +
                               "," + std::to_string(2 * k) + "," + std::to_string(3 * k));
        }
        expected.push_back(std::string("LineTitleTop=Please measure Line <") + char('A' + line) + ">");
        expected.push_back("ML3");
    }
    expected.push_back("SCREEN_HOME");
    EXPECT_EQ(screenAndLines(), expected);

    QCoreApplication::processEvents();
    const QStringList shown = texts(progress);
    EXPECT_TRUE(shown.contains("Waiting... Please measure Line \"B\"")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("Waiting... Please measure Line \"A\""));
    std::vector<std::pair<int, int>> announced;
    for (const auto& call : rows)
        announced.emplace_back(call.at(0).toInt(), call.at(1).toInt());
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {1, -1}}));
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", chartPatches(2));
}

// Screen commands from firmware 5.23 on, at most 34 colours per line; a mirrored display sends the
// colours of a line in reverse reference order while the patch numbers still count up.
TEST_F(NoxUnit, ScreenCommandsFollowFirmwareWidthAndMirroring)
{
    struct Case {
        double firmware;
        bool mirrored;
        int colours;
        int titles;
    };
    for (const Case c : {Case{5.22, false, 0, 0}, Case{5.23, false, 34, 1}, Case{5.23, true, 34, 1}}) {
        SCOPED_TRACE(c.firmware);
        SCOPED_TRACE(c.mirrored);
        Zudiruv_FreeTarget(&target);
        target = ZudiruvTarget{};
        layTarget(1, 1, 40);
        const auto reference = rgbReference(40);
        MeasureThread run;
        prepare(run);
        run.firmwareVersion = c.firmware;
        run.mirrored = c.mirrored;
        run.referenceFile = reference.get();
        run.referenceIndex = identityIndex(40);
        EXPECT_EQ(sim.Control("clear"), "ok");
        runToEnd(run);
        EXPECT_EQ(run.result, MeasureThread::Done);
        const auto colours = sentOf({"sl="});
        ASSERT_EQ(static_cast<int>(colours.size()), c.colours);
        EXPECT_EQ(sent("LineTitleTop="), c.titles);
        if (c.colours > 0) {
            const int firstReference = c.mirrored ? 39 : 0;
            EXPECT_EQ(withoutCr(colours[0]), "sl=3,1,0,0,0," + std::to_string(firstReference) + "," +
                                                 std::to_string(2 * firstReference) + "," +
                                                 std::to_string(3 * firstReference));
            const int lastReference = c.mirrored ? 39 - 33 : 33;
            EXPECT_EQ(withoutCr(colours[33]), "sl=3,1,0,33,0," + std::to_string(lastReference) + "," +
                                                  std::to_string(2 * lastReference) + "," +
                                                  std::to_string(3 * lastReference));
        }
    }
}

TEST_F(NoxUnit, FlagDigitFollowsTheReferenceCheck)
{
    struct Case {
        int kind;
        int check;
        const char* vltReference;
        int flag;
    };
    for (const Case c : {Case{Utils::VltKind, 0, "", 1}, Case{Utils::VltKind, 0, "ref.txt", 0},
                         Case{Utils::VltKind, 1, "", 0}, Case{Utils::ChartKind, 1, "", 0},
                         Case{Utils::ChartKind, 0, "", 1}, Case{Utils::ChartKind, 2, "", 0}}) {
        thread.jobKind = c.kind;
        thread.referenceCheck = c.check;
        thread.vltReferenceFile = c.vltReference;
        EXPECT_EQ(thread.colourFlagDigit(), c.flag) << c.kind << " " << c.check << " " << c.vltReference;
    }
}

// A line the user picked on a complete target is measured again, and the run ends after it.
TEST_F(NoxUnit, ChosenLineOfACompleteTargetIsMeasuredAgainAlone)
{
    layTarget(1, 3);
    for (int row = 0; row < 3; ++row)
        target.Row_Table[row][0].Measured = 1;
    target.Current_Row = 1;
    thread.lineChosen = true;
    thread.firmwareVersion = 5.0;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done);
    const auto lines = sentOf({"ML3="});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(",1,0\\r"), std::string::npos) << lines[0] << " measures line 1";
    EXPECT_EQ(target.Current_Page, 1) << "the page is not counted again";
}

TEST_F(NoxUnit, CancelDuringALineEndsCancelledWithoutStoring)
{
    layTarget(1, 3);
    thread.firmwareVersion = 5.0;
    watch().cancelAfter = 5;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled);
    EXPECT_TRUE(thread.errorText.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

// A line's backup that cannot be written ends the run as cancelled by that cause, not by a Cancel
// pressed: the step's ending then names the backup and the system's reason, and no further line is
// measured.
TEST_F(NoxUnit, UnwritableBackupEndsTheRunNamingTheBackupNotACancel)
{
    layTarget(1, 3);
    thread.firmwareVersion = 5.0;
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    thread.measurementsFolder = blocker.fileName() + "/Measurements";
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled) << thread.errorText.toStdString();
    EXPECT_FALSE(thread.cancelRequested) << "nobody pressed Cancel";
    EXPECT_TRUE(thread.stopCause.contains("the backup of the measured lines could not be written"))
        << thread.stopCause.toStdString();
    EXPECT_TRUE(thread.stopCause.contains("Not a directory")) << thread.stopCause.toStdString();
    EXPECT_EQ(sentOf({"ML3="}).size(), 1u) << "no line after the one whose backup failed";
}

TEST(HandheldLineLabel, OnyxCountsOverPagesOthersPerPage)
{
    ZudiruvTarget t{};
    t.Patches_Y = 20;
    t.Current_Page = 2;
    struct Case {
        const char* layout;
        int line;
        const char* label;
    };
    for (const Case c : {Case{"Onyx", 10, "BE"}, Case{"Other", 10, "K"}, Case{"Other", 26, "AA"}, Case{"Other", 0, "A"},
                         Case{"Onyx", 6, "BA"}}) {
        std::snprintf(t.File_Format, sizeof t.File_Format, "%s", c.layout);
        EXPECT_EQ(MeasureThread::lineLabel(t, c.line), c.label) << c.layout << " " << c.line;
    }
}

namespace {

class VqUnit : public MeasureOnSimulator {
protected:
    VqUnit() : MeasureOnSimulator("vq") {}
};

} // namespace

// The network unit measures both pages in one run, line after line, with no screen commands.
TEST_F(VqUnit, MeasuresEveryLineOfEveryPage)
{
    layTarget(2, 2);
    MeasureThread thread;
    prepare(thread);
    thread.firmwareVersion = 6.95;
    thread.referenceFile = nullptr;
    QSignalSpy progress(&thread, &MeasureThread::measureProgress);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 3);
    EXPECT_EQ(sent("SCAN_MODE="), 4);
    EXPECT_EQ(sent("SCREEN_HOME"), 1);
    EXPECT_EQ(sent("sl=") + sent("LineTitleTop="), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts(progress).contains("Waiting... Please measure Line \"A\" of Page 2."));
    EXPECT_TRUE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
}

namespace {

class PivraTable : public MeasureOnSimulator {
protected:
    PivraTable() : MeasureOnSimulator("pivra") {}

    // The routine's own table commands (the library's moves end with ";") and its searches.
    std::vector<std::string> routineTableCommands()
    {
        std::vector<std::string> own;
        for (const auto& c : commands())
            if ((c.rfind("GL=P", 0) == 0 && c.find(';') == std::string::npos) || c.rfind("FS=", 0) == 0 ||
                c.rfind("RESET", 0) == 0)
                own.push_back(withoutCr(c));
        return own;
    }
};

} // namespace

TEST_F(PivraTable, WithoutAutoPositioningThePageIsMeasuredWhereTheCornersSay)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    thread.stepFirstRun = false; // no table return without auto positioning
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 2);
    EXPECT_EQ(routineTableCommands(), std::vector<std::string>{});
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", truth(true));
}

// Modes 106 and 107 search the y edge from the header (backwards on firmware 5.03), then the x edge,
// and measure the strip there; the page count stays one past the last page.
TEST_F(PivraTable, HeaderEdgeSearchMeasuresEveryPage)
{
    struct Case {
        int mode;
        double firmware;
        int reflection;
        const char* ySearch;
        const char* xMove;
    };
    for (const Case c : {Case{107, 4.20, 1, "FS=2,1000", "GL=PA189,"}, Case{106, 5.03, 1, "FS=2,-1000", "GL=PA39,"},
                         Case{106, 5.04, 0, "FS=2,1000", "GL=PA0,"}}) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.firmware);
        Zudiruv_FreeTarget(&target);
        target = ZudiruvTarget{};
        layTarget(2);
        target.Use_AutoPositioning = 1;
        target.AutoPositioning_Mode = c.mode;
        target.Reflection = c.reflection;
        MeasureThread thread;
        prepare(thread);
        thread.firmwareVersion = c.firmware;
        QSignalSpy progress(&thread, &MeasureThread::measureProgress);
        EXPECT_EQ(sim.Control("clear"), "ok");
        // Edges along y every 200 units, forwards and backwards of wherever the head stands.
        EXPECT_EQ(sim.Control("strip 0 200 15 10"), "ok");
        runToEnd(thread);
        EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
        EXPECT_EQ(target.Current_Page, 3);
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(progress).last(), "Measurement of page 2 is complete. Press 'Start' to continue.");
        const auto own = routineTableCommands();
        ASSERT_GE(own.size(), 2u);
        EXPECT_EQ(own[0], "RESET");
        EXPECT_EQ(own[1], "GL=PR0,0");
        // Per page: the y search, the move to the x search (and in mode 106 the step after the
        // calibration), the x search.
        std::vector<std::string> perPage;
        for (std::size_t k = 2; k < own.size(); ++k)
            perPage.push_back(own[k].rfind("GL=PA", 0) == 0 ? own[k].substr(0, own[k].find(',') + 1) : own[k]);
        std::vector<std::string> page{c.ySearch, c.xMove};
        if (c.mode == 106)
            page.push_back("GL=PR150,0");
        page.push_back("FS=1,500");
        // The strip the library measures in these modes counts its page too, so the first search and
        // strip end a two-page target.
        EXPECT_EQ(perPage, page);
    }
}

// A y search answered "ERROR" is asked once more; a second "ERROR" fails the page.
TEST_F(PivraTable, HeaderEdgeSearchRetriesAnErrorOnce)
{
    layTarget(1);
    target.Use_AutoPositioning = 1;
    target.AutoPositioning_Mode = 107;
    MeasureThread thread;
    prepare(thread);
    EXPECT_EQ(sim.Control("clear"), "ok"); // no strip: every y search answers "ERROR"
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    EXPECT_EQ(sent("FS=2,1000"), 2);
    EXPECT_EQ(sent("ML="), 0);
}

TEST_F(PivraTable, HeaderEdgeSearchNeedsFirmware417)
{
    layTarget(1);
    target.Use_AutoPositioning = 1;
    target.AutoPositioning_Mode = 107;
    MeasureThread thread;
    prepare(thread);
    thread.firmwareVersion = 4.16;
    QSignalSpy messages(&thread, &MeasureThread::measureMessage);
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Failed);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(messages), QStringList{"Error Autopositioning Mode 106: Please upgrade your firmware"});
    EXPECT_EQ(sent("FS="), 0);
}

// The unit gone mid-page (its simulator killed after the n-th patch): the device library cancels
// the run, and the run ends cancelled whether the loss came inside a line or just as one ended,
// when the library's wait had already taken up that cancel. Nothing is stored as measured.
class PivraLinkLost : public PivraTable, public ::testing::WithParamInterface<int> {};

TEST_P(PivraLinkLost, TheRunEndsCancelledWhereverInThePageTheLinkGoes)
{
    layTarget(1);
    MeasureThread thread;
    prepare(thread);
    thread.stepFirstRun = false;
    watch().onPatch = [&](int seen) {
        if (seen == GetParam())
            ::kill(sim.Pid(), SIGKILL);
    };
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled)
        << thread.errorText.toStdString() << " cancel flag " << Zudiruv_Get_s_bCancel();
    EXPECT_TRUE(thread.errorText.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/lastMeasurement.bin")) << "no page stored as measured";
    Zudiruv_Set_s_bCancel(0);
}

// Patch 10 ends the first line (a column of ten); patch 15 lies inside the second.
INSTANTIATE_TEST_SUITE_P(BetweenAndInsideLines, PivraLinkLost, ::testing::Values(10, 15));

// A later run of the step with auto positioning first brings the table back: to x 0, then by the
// density layout's return (or home x), before the target is inserted again.
TEST_F(PivraTable, LaterRunReturnsTheTableBeforeInsertingAgain)
{
    struct Case {
        const char* layout;
        const char* back;
    };
    for (const Case c : {Case{"DURST_DENSTEST", "GL=PR400,0"}, Case{"QUENVARI Density", "GL=PR275,0"},
                         Case{"QUENVARI", "GL=PR100,0"}}) {
        SCOPED_TRACE(c.layout);
        Zudiruv_FreeTarget(&target);
        target = ZudiruvTarget{};
        layTarget(1);
        target.Use_AutoPositioning = 1;
        target.AutoPositioning_Mode = 103;
        std::snprintf(target.File_Format, sizeof target.File_Format, "%s", c.layout);
        ASSERT_EQ(Zudiruv_moveabsxy(1500, 800), 1);
        ASSERT_EQ(sim.Control("keyafter 1"), "ok");
        EXPECT_EQ(sim.Control("clear"), "ok");
        MeasureThread thread;
        prepare(thread);
        thread.stepFirstRun = false;
        runToEnd(thread);
        const auto own = routineTableCommands();
        ASSERT_GE(own.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(own.begin(), own.begin() + 3),
                  (std::vector<std::string>{"GL=PR-1500,0", c.back, "RESET"}))
            << "then the insertion";
    }
}

namespace {

// Runs the thread to its end while the test's thread serves events as the program's GUI thread does
// (the measurement's file name is made there).
void runWithEvents(MeasureThread& thread)
{
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    // "finished" is emitted by the thread just before it ends: give it the moment to end.
    ASSERT_TRUE(thread.wait(QDeadlineTimer(10000))) << "the run ends";
}

class QmxTable : public MeasureOnSimulator {
protected:
    QmxTable() : MeasureOnSimulator("qmx") {}

    void SetUp() override
    {
        MeasureOnSimulator::SetUp();
        setHeadLowered(false);
    }

    void TearDown() override
    {
        setHeadLowered(false);
        Zudiruv_Set_s_nXYTablePositionOffsetX(0);
        Zudiruv_Set_s_nXYTablePositionOffsetY(0);
        MeasureOnSimulator::TearDown();
    }

    // The head commands and the scans, in order.
    std::vector<std::string> headAndScans()
    {
        std::vector<std::string> out;
        for (const auto& c : commands())
            if (c == "D\\r" || c == "U\\r")
                out.push_back(withoutCr(c));
            else if (c.rfind("ML=", 0) == 0)
                out.push_back("ML");
        return out;
    }
};

} // namespace

// The head goes down before the first calibration and the page, up after each complete page, and
// down again for the next page.
TEST_F(QmxTable, HeadIsLoweredForEachPageAndRaisedAfterIt)
{
    layTarget(2);
    MeasureThread thread;
    prepare(thread);
    thread.qmxInstrument = true;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_FALSE(headLowered());
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(target.Current_Page, 3);
    std::vector<std::string> expected{"D"};
    for (int page = 0; page < 2; ++page) {
        if (page == 1)
            expected.push_back("D");
        expected.insert(expected.end(), 10, "ML");
        expected.push_back("U");
    }
    EXPECT_EQ(headAndScans(), expected);
    EXPECT_GT(sent("GL=PA3800,100;"), 0) << "the head is lowered at the park position";
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", truth(true));
}

// Corners: defaults from (680, 70) when none are given; positioning mode 1 adds the table offsets to
// corners 0 and 1, and on model 1 to the far corners as well.
TEST_F(QmxTable, CornersFromDefaultsAndOffsets)
{
    struct Case {
        int modelNumber;
        int positioning;
        bool given;
        std::vector<int> x, y;
    };
    Zudiruv_Set_s_nXYTablePositionOffsetX(10);
    Zudiruv_Set_s_nXYTablePositionOffsetY(20);
    const int modelBefore = Zudiruv_Get_s_nModelID();
    for (const Case& c : {Case{2, 0, false, {680, 394, 394, 680}, {70, 70, 335, 335}},
                          Case{2, 0, true, {1000, 3000, 3000, 1000}, {500, 500, 2500, 2500}},
                          Case{1, 1, true, {1010, 3010, 3010, 1010}, {520, 520, 2520, 2520}},
                          Case{2, 1, true, {1010, 3010, 3000, 1000}, {520, 520, 2500, 2500}},
                          Case{1, 1, false, {690, 404, 404, 680}, {90, 90, 355, 335}}}) {
        SCOPED_TRACE(c.modelNumber);
        SCOPED_TRACE(c.positioning);
        SCOPED_TRACE(c.given);
        Zudiruv_FreeTarget(&target);
        target = ZudiruvTarget{};
        layTarget(1);
        if (!c.given)
            for (int k = 0; k < 4; ++k)
                target.Corner_X[k] = target.Corner_Y[k] = 0;
        Zudiruv_Set_s_nModelID(c.modelNumber);
        MeasureThread thread;
        prepare(thread);
        thread.measuringModeSet = true;
        thread.calibrateFirst = false;
        thread.positioningMode = c.positioning;
        EXPECT_TRUE(MeasureThreadTest::prepareQmx(thread));
        EXPECT_EQ(std::vector<int>(target.Corner_X, target.Corner_X + 4), c.x);
        EXPECT_EQ(std::vector<int>(target.Corner_Y, target.Corner_Y + 4), c.y);
    }
    Zudiruv_Set_s_nModelID(modelBefore);
}

// Continuous mode 1 raises, parks and lowers the head before each pass and measures the page again
// until a cancel.
TEST_F(QmxTable, ContinuousPassesParkBetweenPagesUntilCancelled)
{
    layTarget(1);
    target.Continuous_Measurement_Mode = 1;
    MeasureThread thread;
    prepare(thread);
    thread.calibrateFirst = false;
    thread.qmxInstrument = true;
    watch().cancelAfter = 150;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled);
    const auto head = headAndScans();
    ASSERT_GE(head.size(), 3u);
    // Each pass: raise and lower at the park position (the head's flag stays as it was), lower for
    // the page while the flag says raised, the lines, raise after the page.
    const std::vector<std::string> pass{"U", "D", "D", "ML", "ML", "ML", "ML", "ML", "ML", "ML", "ML", "ML", "ML", "U"};
    ASSERT_GE(head.size(), pass.size() + 2);
    EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + static_cast<long>(pass.size())), pass);
    EXPECT_EQ(std::vector<std::string>(head.begin() + static_cast<long>(pass.size()),
                                       head.begin() + static_cast<long>(pass.size()) + 2),
              (std::vector<std::string>{"U", "D"}));
    EXPECT_GT(sent("GL=PA3800,100;"), 1);
}

namespace {

class FinalFiles : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        target.Patches_X = 3;
        target.Patches_Y = 2;
        target.Number_of_Pages = 1;
        target.Number_of_Patches = 6;
        target.Current_Page = 1;
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                ZudiruvData& p = target.Row_Table[row][column];
                p.Measured = 1;
                p.Lab_L = 20.0 + 10 * row;
                p.Lab_a = column;
                p.Lab_b = -column;
            }
        target.Save_Lab = 1;
        std::snprintf(target.File_Format, sizeof target.File_Format, "QUENVARI");
        thread.target = &target;
        thread.jobName = "Press run";
        thread.jobKind = Utils::ChartKind;
        thread.measurementsFolder = home.path() + "/Measurements";
        QDir().mkpath(thread.measurementsFolder);
    }

    void TearDown() override { Zudiruv_FreeTarget(&target); }

    ZudiruvTarget target{};
    MeasureThread thread;
};

int it8Sets(const QString& path)
{
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, QFile::encodeName(path).constData());
    if (!it8)
        return -1;
    const int sets = static_cast<int>(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    cmsIT8Free(it8);
    return sets;
}

} // namespace

// Each pass of continuous measuring keeps its own pair of files beside "lastMeasurement.bin"; a name
// taken already gets the next free number.
TEST_F(FinalFiles, EachPassGetsItsOwnPair)
{
    const QString folder = thread.measurementsFolder;
    ASSERT_TRUE(MeasureThreadTest::saveMeasurementFiles(thread));
    EXPECT_TRUE(QFileInfo::exists(folder + "/lastMeasurement.bin"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Press run.bin"));
    EXPECT_EQ(QString::fromLatin1(target.Output_File_Name), folder + "/Press run");
    EXPECT_STREQ(target.Output_File_Name_Ext, "txt");
    EXPECT_EQ(Settings::value(Settings::CurrentMeasureJob).toString(), "Press run");
    EXPECT_EQ(it8Sets(folder + "/Press run.lab.txt"), 6) << QDir(folder).entryList().join(',').toStdString();

    ASSERT_TRUE(MeasureThreadTest::saveMeasurementFiles(thread));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Press run-1.bin"));
    EXPECT_EQ(it8Sets(folder + "/Press run-1.lab.txt"), 6);
    EXPECT_EQ(QString::fromLatin1(target.Output_File_Name), folder + "/Press run-1");
}

// A pass of an output-control job pairs with the job's reference chart among that kind's references,
// as the job's other files do: a chart of the same name among the chart references is not the one.
// A layout written from the reference (DuPont Cromanet CS) shows which was taken.
TEST_F(FinalFiles, APassPairsWithTheReferenceOfItsJobsKind)
{
    const auto chart = [](int kind, const QByteArray& cyan) {
        const QString folder = Utils::GetReferencesFolder(kind);
        QDir().mkpath(folder);
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                          "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL\nEND_DATA_FORMAT\n"
                          "NUMBER_OF_SETS 6\nBEGIN_DATA\n";
        for (int row = 1; row <= 2; ++row)
            for (int column = 1; column <= 3; ++column)
                text += QByteArray::number((row - 1) * 3 + column) + " " + char('A' + row - 1) + QByteArray::number(column)
                    + " " + cyan + " 0 0 0 1 " + QByteArray::number(row) + " " + QByteArray::number(column) + "\n";
        text += "END_DATA\n";
        QFile file(folder + "/press.txt");
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(chart(Utils::VltKind, "37.5"));
    ASSERT_TRUE(chart(Utils::ChartKind, "91.5"));
    thread.jobKind = Utils::VltKind;
    std::snprintf(target.Reference_File_Name, sizeof target.Reference_File_Name, "References/press.txt");
    std::snprintf(target.File_Format, sizeof target.File_Format, "DuPont Cromanet CS");
    ASSERT_TRUE(MeasureThreadTest::saveMeasurementFiles(thread));
    QFile laidOut(thread.measurementsFolder + "/Press run.clb");
    ASSERT_TRUE(laidOut.open(QIODevice::ReadOnly)) << QDir(thread.measurementsFolder).entryList().join(' ').toStdString();
    const QByteArray text = laidOut.readAll();
    EXPECT_EQ(text.count("37.5"), 6) << text.toStdString();
    EXPECT_FALSE(text.contains("91.5")) << text.toStdString();
}

namespace {

class StandInWizard : public GBaseWizard {
public:
    StandInWizard() : GBaseWizard(nullptr, QStringLiteral("Chart")) {}
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    void createSteps(bool) override {}
};

} // namespace

// The measuring thread has the name made in the GUI thread. A GUI thread that waits for the thread
// (a step closing during the pass sets the cancel and waits) does not wait for itself: the pass is
// stored under the job's plain name.
TEST_F(FinalFiles, NameMadeInTheGuiThreadGivesWayToACancelWhileTheGuiWaits)
{
    StandInWizard wizard;
    thread.wizard = &wizard;
    bool saved = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { saved = MeasureThreadTest::saveMeasurementFiles(thread); }));
    worker->start();
    thread.cancelRequested = true;
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30000))) << "the GUI thread waits for the worker without serving events";
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFileInfo::exists(thread.measurementsFolder + "/Press run.bin"));
}

TEST_F(FinalFiles, UnwritableFolderFails)
{
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    thread.measurementsFolder = blocker.fileName() + "/Measurements";
    EXPECT_FALSE(MeasureThreadTest::saveMeasurementFiles(thread));
}

// Continuous mode 2 with auto positioning: every pass finds the target, measures it from line 0 and
// stores its own file pair, until a cancel; the pass the cancel cuts short is not stored.
TEST_F(QmxTable, ContinuousMode2StoresAFilePairPerPass)
{
    layTarget(1, 2);
    target.Use_AutoPositioning = 1;
    target.Continuous_Measurement_Mode = 2;
    target.Save_Continuous_Measurement = 1;
    std::snprintf(target.File_Format, sizeof target.File_Format, "QUENVARI");
    MeasureThread thread;
    prepare(thread);
    thread.jobKind = Utils::ChartKind;
    thread.qmxInstrument = true;
    watch().cancelAfter = 50; // in the third pass
    runWithEvents(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled) << thread.errorText.toStdString();
    EXPECT_EQ(sent("AP="), 3);
    EXPECT_EQ(QDir(folder).entryList({"Chart job*.bin"}), (QStringList{"Chart job-1.bin", "Chart job.bin"}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Chart job-1.lab.txt"));
    for (const char* name : {"/Chart job.bin", "/Chart job-1.bin"})
        expectStoredPagesMatch(folder + name, truth(true));
}

// The head is down for every scan: the last head command before each line is "D".
void expectEveryScanWithTheHeadDown(const std::vector<std::string>& headAndScans)
{
    std::string head = "U";
    for (std::size_t k = 0; k < headAndScans.size(); ++k) {
        if (headAndScans[k] == "ML")
            EXPECT_EQ(head, "D") << "scan " << k;
        else
            head = headAndScans[k];
    }
}

// Continuous mode 3 with auto positioning: every pass raises the head, drives a quarter below the
// table's end, lowers the head again and measures the page where the record's corners say, without
// auto positioning.
TEST_F(QmxTable, ContinuousMode3MeasuresEveryPassWithTheHeadDown)
{
    layTarget(1, 2);
    target.Use_AutoPositioning = 1;
    target.Continuous_Measurement_Mode = 3;
    MeasureThread thread;
    prepare(thread);
    thread.qmxInstrument = true;
    watch().cancelAfter = 50; // in the third pass
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled) << thread.errorText.toStdString();
    EXPECT_EQ(sent("AP"), 0);
    EXPECT_EQ(sent("GL=PA0,2250;"), 3);
    const auto head = headAndScans();
    const std::vector<std::string> pass{"U", "D", "ML", "ML", "U"};
    ASSERT_GE(head.size(), 1 + 2 * pass.size());
    EXPECT_EQ(head[0], "D") << "lowered for the first calibration";
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(std::vector<std::string>(head.begin() + 1 + k * 5, head.begin() + 6 + k * 5), pass) << "pass " << k;
    expectEveryScanWithTheHeadDown(head);
    expectPageMatches(target, 1, truth(true));
}

// A failed auto positioning ends with result 2 and a reset camera image; the page end raises the
// head and drives home (100, 100), or in mode 2 drives the table back with its resets, and measures
// nothing.
TEST_F(QmxTable, FailedAutoPositioningEndsThePageWithResult2)
{
    struct Case {
        int mode;
        std::vector<std::string> end;
    };
    for (const Case& c : {Case{0, {"U", "GL=PA100,100;\\n"}}, Case{2, {"GL=PA100,3000;\\n", "RESET", "RESET"}}}) {
        SCOPED_TRACE(c.mode);
        Zudiruv_FreeTarget(&target);
        target = ZudiruvTarget{};
        layTarget(1, 2);
        target.Use_AutoPositioning = 1;
        target.AutoPositioning_Mode = c.mode;
        target.ImageSection.frameCorners[0] = 5.0f;
        setHeadLowered(false);
        EXPECT_EQ(sim.Control("clear"), "ok");
        EXPECT_EQ(sim.Control("ap_reply ERROR no target"), "ok");
        MeasureThread thread;
        prepare(thread);
        thread.qmxInstrument = true;
        runToEnd(thread);
        EXPECT_EQ(thread.result, MeasureThread::AutoPositioningFailed);
        EXPECT_TRUE(thread.errorText.isEmpty());
        EXPECT_EQ(target.ImageSection.frameCorners[0], -1.0f) << "the camera image is reset";
        EXPECT_EQ(sent("ML="), 0);
        EXPECT_EQ(target.Current_Page, 1);
        std::vector<std::string> end;
        for (const auto& command : sentOf({"U\\r", "GL=PA", "RESET"}))
            end.push_back(withoutCr(command));
        ASSERT_GE(end.size(), c.end.size());
        EXPECT_EQ(std::vector<std::string>(end.end() - static_cast<long>(c.end.size()), end.end()), c.end);
        EXPECT_EQ(headLowered(), c.mode == 2) << "mode 2 leaves the head as it was";
    }
}

// Positioning mode 2: the record's corners are the centres of the corner patches; the target's
// corners lie half a patch further out, and the page is measured where the chart lies.
TEST_F(QmxTable, CornersFromPatchCentres)
{
    layTarget(1, 2);
    const int columns[4] = {9, 0, 0, 9}, rows[4] = {0, 0, 1, 1};
    int x[4], y[4];
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(GetPatchPosition(&target, columns[k], rows[k], &x[k], &y[k]), 1);
    const std::vector<int> cornersX(target.Corner_X, target.Corner_X + 4), cornersY(target.Corner_Y, target.Corner_Y + 4);
    for (int k = 0; k < 4; ++k) {
        target.Corner_X[k] = x[k];
        target.Corner_Y[k] = y[k];
    }
    target.Pos_Number = 2;
    MeasureThread thread;
    prepare(thread);
    thread.qmxInstrument = true;
    thread.positioningMode = 2;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Done) << thread.errorText.toStdString();
    EXPECT_EQ(std::vector<int>(target.Corner_X, target.Corner_X + 4), cornersX);
    EXPECT_EQ(std::vector<int>(target.Corner_Y, target.Corner_Y + 4), cornersY);
    expectStoredPagesMatch(folder + "/lastMeasurement.bin", truth(true));
}

// Continuous measuring with auto positioning followed by lines measures the page again and again
// from line 0; a line that fails ends the repetition, and the next pass positions anew.
TEST_F(PivraTable, ContinuousAutoPositioningWithLinesRepeatsUntilCancelled)
{
    layTarget(1, 2);
    target.Use_AutoPositioning = 1;
    target.AutoPositioning_Mode = 0;
    target.Continuous_Measurement_Mode = 1;
    target.Current_Row = 1;
    // The lines' centres of a target lying along y, as the table reports them.
    ASSERT_EQ(sim.Control("ap_reply AP 3000,2500,1000,2500,1001,500,100,100"), "ok");
    ASSERT_EQ(sim.Control("keyafter 1"), "ok"); // the operator starts the auto positioning
    MeasureThread thread;
    prepare(thread);
    // Pages of 10 lines of 2 patches: the third line of the first pass fails, the cancel comes in
    // the third pass.
    ASSERT_EQ(sim.Control("refuse ML=2,2550,1950,1550,1950 1"), "ok");
    watch().cancelAfter = 50;
    runToEnd(thread);
    EXPECT_EQ(thread.result, MeasureThread::Cancelled) << thread.errorText.toStdString();
    EXPECT_EQ(sent("AP="), 2);
    EXPECT_EQ(target.Current_Page, 1);
}
