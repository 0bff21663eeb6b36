// The spot command list's interpreter over a recording fake of the device library: which lines it
// takes, what each sends, how a run ends, and the texts it ends with.
#include "RecordingSpotDevice.h"

#include "spot/GThreadSpotCmdlistInterpreter.h"

#include "wizard/InstrumentParking.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

struct ListRun {
    int state;
    QString error;
    Calls calls;
    QList<QList<QVariant>> measurements;
    int executing;
};

ListRun runList(RecordingSpotDevice& device, const QStringList& lines)
{
    GThreadSpotCmdlistInterpreter interpreter(device);
    QSignalSpy measured(&interpreter, &GThreadSpotCmdlistInterpreter::newMeasurement);
    QSignalSpy executing(&interpreter, &GThreadSpotCmdlistInterpreter::executingCommand);
    interpreter.commands = lines;
    interpreter.start();
    EXPECT_TRUE(interpreter.wait(10000));
    QCoreApplication::processEvents();
    return {interpreter.state, interpreter.errorText, device.calls(), measured, int(executing.size())};
}

struct LineCase {
    const char* name;
    QStringList lines;
    int state;
    QString error;
    Calls calls;
};

class CommandLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, EndAndCalls)
{
    RecordingSpotDevice device; // at 100,200 with offsets 30,40 on a 4000 x 3000 table
    const LineCase& c = GetParam();
    const ListRun run = runList(device, c.lines);
    EXPECT_EQ(run.state, c.state);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.calls, c.calls);
}

const QString kOutOfRange = QStringLiteral("Could not move target to position %1. Position is out of range.");

INSTANTIATE_TEST_SUITE_P(Table, CommandLines,
    ::testing::Values(
        LineCase{"lowercase", {"m"}, 3, "Command 1 'm' can not be interpreted.", {}},
        LineCase{"trailingBlank", {"M "}, 3, "Command 1 'M ' can not be interpreted.", {}},
        LineCase{"mixedCasePosition", {"PA10,10", "Pa10,10", "UP"}, 3, "Command 2 'Pa10,10' can not be interpreted.",
                 {"move 40,50"}},
        LineCase{"blanksBeforeNumbers", {"PA 10, 20"}, 1, "", {"move 40,60"}},
        LineCase{"signs", {"PA+10,20", "PR-5,+5"}, 1, "", {"move 40,60", "move 35,65"}},
        LineCase{"origin", {"PA0,0"}, 1, "", {"move 30,40"}},
        LineCase{"atMaxX", {"PA4000,10"}, 3,
                 "Execution of command 1 'PA4000,10' failed: " + kOutOfRange.arg("4000,10"), {}},
        LineCase{"negative", {"PA-1,10"}, 3, "Execution of command 1 'PA-1,10' failed: " + kOutOfRange.arg("-1,10"), {}},
        LineCase{"tooManyDigits", {"PA99999999999,0"}, 3,
                 "Execution of command 1 'PA99999999999,0' failed: " + kOutOfRange.arg("99999999999,0"), {}},
        // The first positioning of a run starts from the offset origin: current + offsets + step.
        LineCase{"relativeFirst", {"PR10,10"}, 1, "", {"move 140,250"}},
        LineCase{"relativeAfterAbsolute", {"PA0,0", "PR10,10"}, 1, "", {"move 30,40", "move 40,50"}},
        LineCase{"relativeOutOfRange", {"PR3900,0"}, 3,
                 "Execution of command 1 'PR3900,0' failed: " + kOutOfRange.arg("4030,240"), {}},
        LineCase{"nameMissing", {"OBJECT_NAME="}, 3,
                 "Execution of command 1 'OBJECT_NAME=' failed: Object name is misssing.", {}},
        LineCase{"nameTooLong", {"OBJECT_NAME=ABCDEFGHIJKLMNOPQ"}, 3,
                 "Execution of command 1 'OBJECT_NAME=ABCDEFGHIJKLMNOPQ' failed: Object name is limited to 16 characters.",
                 {}},
        LineCase{"empty", {}, 1, "", {}},
        LineCase{"commentsOnly", {";a", "; b"}, 1, "", {}},
        LineCase{"calibrate", {"CAL"}, 1, "", {"calibrate"}},
        // Only a pvq unit calibrates in place; elsewhere the library refuses and the run ends.
        LineCase{"calibrateHereOffPvq", {"CAL_ACTUALPOSITION", "UP"}, 3,
                 "Execution of command 1 'CAL_ACTUALPOSITION' failed.", {"calibrate here"}},
        LineCase{"head", {"DOWN", "UP"}, 1, "", {"send D\r", "send U\r"}},
        LineCase{"measure", {"M"}, 1, "", {"send GC5\r", "events 0", "measure 1", "events 1"}},
        // An unrecognised line is never sent to the instrument, and nothing after it runs.
        LineCase{"stopsAtUnknown", {"DOWN", "GO", "UP"}, 3, "Command 2 'GO' can not be interpreted.", {"send D\r"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandList, EmptyAndCommentsEmitNoExecutingCommand)
{
    RecordingSpotDevice device;
    EXPECT_EQ(runList(device, {}).executing, 0);
    EXPECT_EQ(runList(device, {";only", ";comments"}).executing, 0);
    EXPECT_EQ(runList(device, {";c", "UP", ";d", "DOWN"}).executing, 2);
}

TEST(CommandList, MeasurementsCarryPositionNameAndTheirOwnReading)
{
    RecordingSpotDevice device;
    const ListRun run = runList(device, {";measure two spots", "DOWN", "PA100,200", "OBJECT_NAME=Left", "M", "PR50,0", "M", "UP"});
    EXPECT_EQ(run.state, 1);
    ASSERT_EQ(run.measurements.size(), 2);
    EXPECT_EQ(run.measurements[0][0].toInt(), 100);
    EXPECT_EQ(run.measurements[0][1].toInt(), 200);
    EXPECT_EQ(run.measurements[0][2].toString(), "Left");
    EXPECT_EQ(run.measurements[1][0].toInt(), 150);
    EXPECT_EQ(run.measurements[1][2].toString(), "") << "a name is used once";
    // Each signal carries the copy taken after its own reading, not the library's current record.
    EXPECT_EQ(run.measurements[0][3].value<SpotReading>()->Lab_L, 10.0);
    EXPECT_EQ(run.measurements[1][3].value<SpotReading>()->Lab_L, 20.0);
    EXPECT_FALSE(headLowered());
}

TEST(CommandList, TooLongNameClearsThePendingOneAndFailedReadingKeepsIt)
{
    RecordingSpotDevice device;
    GThreadSpotCmdlistInterpreter interpreter(device);
    QSignalSpy measured(&interpreter, &GThreadSpotCmdlistInterpreter::newMeasurement);
    QString error;
    EXPECT_EQ(interpreter.interpretCommand("OBJECT_NAME=Left", error), 2);
    device.measureResult = 0;
    EXPECT_EQ(interpreter.interpretCommand("M", error), 1);
    device.measureResult = 1;
    EXPECT_EQ(interpreter.interpretCommand("M", error), 2);
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0][2].toString(), "Left") << "a failed reading keeps the name";

    EXPECT_EQ(interpreter.interpretCommand("OBJECT_NAME=Right", error), 2);
    EXPECT_EQ(interpreter.interpretCommand("OBJECT_NAME=ABCDEFGHIJKLMNOPQ", error), 1);
    EXPECT_EQ(interpreter.interpretCommand("M", error), 2);
    ASSERT_EQ(measured.size(), 2);
    EXPECT_EQ(measured[1][2].toString(), "") << "a name over the limit clears the pending one";
    EXPECT_EQ(interpreter.interpretCommand("OBJECT_NAME=ABCDEFGHIJKLMNOP", error), 2) << "16 characters fit";
}

TEST(CommandList, HeadStateFollowsTheCommandAlsoWhenItFails)
{
    RecordingSpotDevice device;
    device.sendResult = 0;
    setHeadLowered(false);
    EXPECT_EQ(runList(device, {"DOWN"}).state, 3);
    EXPECT_TRUE(headLowered());
    EXPECT_EQ(runList(device, {"UP"}).state, 3);
    EXPECT_FALSE(headLowered());
}

// Starts a one-reading list whose reading the fake holds; once it has started, the page's cancel
// question is open (holdFinish set).
void startWithQuestionOpen(GThreadSpotCmdlistInterpreter& interpreter, RecordingSpotDevice& device)
{
    interpreter.commands = {"M"};
    device.setHoldReadings(true);
    interpreter.start();
    ASSERT_TRUE(device.waitForReading());
    QMutexLocker lock(&interpreter.mutex);
    interpreter.holdFinish = true;
}

// A run that reaches its end waits while the page asks whether to cancel; an interruption noticed
// after a line ends it at once.
TEST(CommandList, HoldFinishKeepsTheEndOpenUnlessInterrupted)
{
    RecordingSpotDevice device;
    GThreadSpotCmdlistInterpreter interpreter(device);
    startWithQuestionOpen(interpreter, device);
    device.setHoldReadings(false);
    EXPECT_FALSE(interpreter.wait(200)) << "the end waits for the question";
    {
        QMutexLocker lock(&interpreter.mutex);
        interpreter.holdFinish = false;
    }
    interpreter.finishCondition.wakeAll();
    ASSERT_TRUE(interpreter.wait(10000));
    EXPECT_EQ(interpreter.state, 1);

    // Interrupted during the last line: no wait for the question.
    RecordingSpotDevice second;
    GThreadSpotCmdlistInterpreter interrupted(second);
    startWithQuestionOpen(interrupted, second);
    interrupted.requestInterruption();
    second.setHoldReadings(false);
    ASSERT_TRUE(interrupted.wait(10000));
    EXPECT_EQ(interrupted.state, 2);
}

} // namespace
