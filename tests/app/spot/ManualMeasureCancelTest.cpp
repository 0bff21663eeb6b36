// The page's command-list run and spot mode over a recording fake of the device library: the cancel
// question while a reading blocks, the spots a run keeps or drops, and spot-mode readings that keys
// and Measure cannot interleave with.
#include "ManualMeasureFixture.h"
#include "RecordingSpotDevice.h"

#include "spot/SpotTexts.h"

#include "wizard/InstrumentParking.h"

#include <QSignalSpy>

#include <algorithm>

namespace {

// Plays command lists and spot mode on the page over a fake that records each device call and can
// hold a reading back. A held reading stops the worker at a known point, so a test can press
// Cancel in the middle of a run, then release the reading and wait for the end with runEnded().
// The tests then compare the interpreter's state, the spots kept and the recorded calls. The last
// test needs no page and checks the table ranges alone.
class ManualMeasureCancel : public ManualMeasureFixture {
protected:
    // Starts the list with the first reading held in the fake until the test releases it.
    void startHeld(const QStringList& lines)
    {
        makePage(device, WizardInstrument{});
        job->commandList = lines;
        page->enterStep();
        // Holding has to be on before the run starts, or the first reading could be over before
        // the test acts.
        device.setHoldReadings(true);
        page->startCmdListExecution();
        ASSERT_TRUE(wizard->stepBusy);
        ASSERT_TRUE(device.waitForReading());
    }

    bool runEnded()
    {
        // Waits for both signs of the end: the interpreter has stopped and the page has given up
        // stepBusy.
        return waitFor([&] { return !page->commandInterpreter().isRunning() && !wizard->stepBusy; }, 10000);
    }

    RecordingSpotDevice device;
};

TEST_F(ManualMeasureCancel, NoLetsTheRunGoOnToItsEnd)
{
    startHeld({"OBJECT_NAME=First", "M", "M"});
    // Set before the click, because the question is asked and answered within click().
    answer = QMessageBox::No;
    page->ui.pushButtonCancelCommands->click();
    ASSERT_EQ(boxes, QStringList{"Are you sure you want to cancel the execution of the commandlist?"});
    EXPECT_TRUE(page->ui.pushButtonCancelCommands->isEnabled());
    // The reading stays blocked until here, so the question was answered while the worker was
    // still waiting.
    device.setHoldReadings(false);
    ASSERT_TRUE(runEnded());
    // The final states these tests tell apart are 1 for finished, 2 for interrupted and 3 for a
    // failed line.
    EXPECT_EQ(page->commandInterpreter().state, 1);
    ASSERT_EQ(page->spotList().size(), 2u);
    EXPECT_EQ(SpotTexts::name(*page->spotList()[0]), "First");
    // The fake's readings step up by 10 in L*, so 10 and then 20 show that the held reading and
    // the next one were both kept, in order.
    EXPECT_EQ(page->spotList()[0]->Lab_L, 10.0);
    EXPECT_EQ(page->spotList()[1]->Lab_L, 20.0);
    EXPECT_FALSE(page->ui.pushButtonExecuteCommands->isEnabled()) << "a finished list is not offered again";
    const auto calls = device.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cancel 1"), 0);
}

TEST_F(ManualMeasureCancel, YesEndsInterruptedAndDropsTheRunsSpots)
{
    startHeld({"M", "M", "M"});
    answer = QMessageBox::Yes;
    page->ui.pushButtonCancelCommands->click();
    // Checked before the release, since the text returns to "Cancel" once the run has ended.
    EXPECT_EQ(page->ui.pushButtonCancelCommands->text(), "Canceling ...");
    device.setHoldReadings(false);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(page->commandInterpreter().state, 2);
    EXPECT_TRUE(page->spotList().empty());
    EXPECT_EQ(page->itemCount(), 0);
    const auto calls = device.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "measure 1"), 1) << "no line after the interrupted one";
    EXPECT_EQ(calls.back(), "cancel 0") << "the cancel flag is cleared once the run has ended";
    EXPECT_TRUE(page->ui.pushButtonExecuteCommands->isEnabled()) << "an interrupted list may run again";
    EXPECT_EQ(page->ui.pushButtonCancelCommands->text(), "Cancel");
}

TEST_F(ManualMeasureCancel, ErrorShowsTheLineAndDropsTheSpots)
{
    makePage(device, WizardInstrument{});
    // The first line is valid and the second is not. The message counts lines from 1, and the
    // first line leaves no spot behind.
    job->commandList = {"M", "Pa1,1"};
    page->enterStep();
    page->startCmdListExecution();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(page->commandInterpreter().state, 3);
    EXPECT_EQ(boxes, QStringList{"Command 2 'Pa1,1' can not be interpreted."});
    EXPECT_TRUE(page->spotList().empty());
}

TEST_F(ManualMeasureCancel, SpotModeReadingsArriveInOrderAndHoldOffTheTable)
{
    WizardInstrument nox = connected();
    nox.nox = true;
    makePage(device, nox);
    page->enterStep();
    ASSERT_TRUE(page->spotModeRunning());
    EXPECT_TRUE(page->ui.groupBoxPositionOnPatch->isHidden());
    device.clearCalls();

    // All three readings are pushed without waiting for a spot in between, so their order and
    // number are tested too.
    for (int i = 0; i < 3; ++i)
        device.push();
    ASSERT_TRUE(waitFor([&] { return page->spotList().size() == 3; }, 10000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->spotList()[i]->Lab_L, 10.0 * (i + 1)) << "each spot keeps its own reading";

    // While the worker waits in the library, keys and Measure start nothing.
    EXPECT_FALSE(page->keyPressed(Qt::Key_Return));
    EXPECT_FALSE(page->keyPressed(1));
    page->Measure();
    page->RaiseLowerInstrumentHead();
    page->AbsoluteCalibration();
    // Only calls that start with "events" or "cancel" count as the waiting worker's own; rfind
    // with position 0 is a prefix test.
    const auto quiet = [](const std::string& call) {
        return call.rfind("events", 0) == 0 || call.rfind("cancel", 0) == 0;
    };
    for (const std::string& call : device.calls())
        EXPECT_TRUE(quiet(call)) << call;

    // Leaving stops the worker (cancel set, then cleared once it has ended) before anything else.
    device.clearCalls();
    page->leaveStep();
    EXPECT_FALSE(page->spotModeRunning());
    // Read straight after leaveStep() without a wait, so the worker must have ended by the time it
    // returns.
    const auto calls = device.calls();
    const auto set = std::find(calls.begin(), calls.end(), "cancel 1");
    ASSERT_NE(set, calls.end());
    // The search starts at "cancel 1", so an earlier "cancel 0" cannot pass for the one that
    // follows the stop.
    const auto cleared = std::find(set, calls.end(), "cancel 0");
    ASSERT_NE(cleared, calls.end());
    EXPECT_TRUE(std::all_of(calls.begin(), cleared, quiet)) << "nothing beside the worker";
}

TEST(SpotTableRanges, ByModel)
{
    struct Case {
        const char* model;
        int x;
        int y;
    };
    // Limits 4000 x 3500, offsets 100 x 50.
    for (const Case& c : {Case{"Zudiruv T100", 4000, 3500}, Case{"Zudiruv T50 RT", 3900, 3450},
             Case{"Zudiruv QMX Pvq 6.82", 3900, 3450}, Case{"Zudiruv Pivra", 4000, 3000}, Case{"Zudiruv T40", 4000, 3000}}) {
        // The T100 keeps the full limits. The T50 RT and the Pvq lose the offsets: 4000 - 100 =
        // 3900 and 3500 - 50 = 3450. The Pivra and the T40 keep X at 4000 but get 3000 for Y,
        // whatever the offset.
        const SpotTableRanges r = spotTableRanges(QString::fromLatin1(c.model), 4000, 3500, 100, 50);
        EXPECT_EQ(r.maxX, c.x) << c.model;
        EXPECT_EQ(r.maxY, c.y) << c.model;
    }
}

} // namespace
