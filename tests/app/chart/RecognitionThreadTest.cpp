// The recognition worker with its instrument operations replaced: what it counts and reports, when
// it lowers the head, what it writes into the record, and a stop during the library call.
#include "../TestHome.h"

#include "chart/recognition/GStepRecognizeTargetThread.h"
#include "chart/camera/RecognitionFiles.h"
#include "foundation/Utils.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

namespace {

// worker() builds a thread object whose instrument calls are lambdas that note what they were
// asked, and run() starts it, waits for its end and keeps its two signals in spies. The lambdas
// run in the worker's thread and write the fixture's members without a lock. This works because
// the tests read those members only once wait() has returned.
class RecognitionThreadTest : public TestHome {
protected:
    // The lowered state of the head outlasts a single worker, so it is set back here. Otherwise
    // the outcome would depend on the test that ran before.
    void SetUp() override
    {
        TestHome::SetUp();
        target = std::make_unique<ZudiruvTarget>();
        setHeadLowered(false);
    }

    // A worker whose library writes `lines` patch lines (and a header) into the output folder.
    std::unique_ptr<GStepRecognizeTargetThread> worker(const QString& job, int lines)
    {
        auto w = std::make_unique<GStepRecognizeTargetThread>(job, target.get());
        // Both waiting times are zero so that a run takes no longer than its work.
        w->resultPauseMs = 0;
        w->waitSeconds = 0;
        w->instrument.tableMaxX = [] { return 4000; };
        w->instrument.move = [this](int x, int y) { sent.push_back("move " + std::to_string(x) + "," + std::to_string(y)); };
        w->instrument.send = [this](const char* command) { sent.push_back(command); };
        w->instrument.recognize = [this, job, lines](ZudiruvTarget*) {
            ++calls;
            // Looked up at the moment of the call, because a check after the run could not tell
            // whether the folder was emptied before the library worked or afterwards.
            staleSeen = QFile::exists(RecognitionFiles::outputFolder(job) + QStringLiteral("stale.txt"));
            writeCentres(job, lines);
            return lines > 0 ? 1 : 0;
        };
        return w;
    }

    static void writeCentres(const QString& job, int lines)
    {
        QDir().mkpath(RecognitionFiles::outputFolder(job) + QStringLiteral("image"));
        QFile file(RecognitionFiles::centresFile(job));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Patch_no, Pos_x, Pos_y, R, G, B \n");
        for (int i = 1; i <= lines; ++i)
            file.write(QStringLiteral("%1,%2,%3,1,2,3\n").arg(i).arg(i * 10).arg(i * 20).toLatin1());
    }

    // Runs the worker to its end; the two spies hold what it reported.
    void run(GStepRecognizeTargetThread& w)
    {
        // New spies for each run, so the counts start at zero even when the same worker runs
        // twice. They have to exist before start(), or an early signal would be missed.
        centres = std::make_unique<QSignalSpy>(&w, &GStepRecognizeTargetThread::patchCentersRecognized);
        finished = std::make_unique<QSignalSpy>(&w, &GStepRecognizeTargetThread::loadingFinished);
        w.start();
        ASSERT_TRUE(w.wait(30000));
        // Success, failure and reuse must all end in exactly one loadingFinished, which is why the
        // check stands here for the tests that use run().
        ASSERT_EQ(finished->size(), 1); // the spies record in the worker's thread
    }

    // The worker gets a plain pointer to this record. The workers are locals of the tests, so they
    // are gone before the record is.
    std::unique_ptr<ZudiruvTarget> target;
    std::vector<std::string> sent;
    int calls = 0;
    bool staleSeen = false;
    std::unique_ptr<QSignalSpy> centres;
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(RecognitionThreadTest, CountsThePatchLinesTheLibraryWrote)
{
    const QString stale = RecognitionFiles::outputFolder(QStringLiteral("Job1")) + QStringLiteral("stale.txt");
    QDir().mkpath(QFileInfo(stale).absolutePath());
    QFile(stale).open(QIODevice::WriteOnly);
    auto w = worker(QStringLiteral("Job1"), 48);
    // Eight different values, so that a shifted or swapped corner shows; the first and the last
    // are checked below.
    w->recognitionArea = {1, 2, 3, 4, 5, 6, 7, 8};
    run(*w);
    EXPECT_FALSE(staleSeen) << "the output folder is emptied before the library runs";
    ASSERT_EQ(centres->size(), 1);
    EXPECT_TRUE((*centres)[0][0].toBool());
    EXPECT_EQ((*centres)[0][1].toString(), RecognitionFiles::centresFile(QStringLiteral("Job1")));
    // The count matches the patch lines in the file, without the header line.
    EXPECT_EQ((*centres)[0][2].toInt(), 48);
    EXPECT_TRUE((*finished)[0][0].toBool());
    EXPECT_EQ(w->centersCount, 48);
    EXPECT_STREQ(target->Job_Name, "Job1");
    EXPECT_EQ(target->ImageSection.frameCorners[0], 1.0f);
    EXPECT_EQ(target->ImageSection.frameCorners[7], 8.0f);
}

TEST_F(RecognitionThreadTest, AHeaderAloneIsAFailureWithoutCentres)
{
    auto w = worker(QStringLiteral("Job1"), 0);
    run(*w);
    EXPECT_TRUE(centres->isEmpty());
    EXPECT_FALSE((*finished)[0][0].toBool());
    // Without a drawn area the corners handed to the library are -1.
    EXPECT_EQ(target->ImageSection.frameCorners[3], -1.0f) << "the whole picture when no area was drawn";
}

TEST_F(RecognitionThreadTest, TheHeadIsLoweredOnceAndOnlyWithoutAutomaticRecognition)
{
    // The values 2 and -1 show that the rule is "greater than zero" and not "other than zero". The
    // move comes before "D\r", so the head is over its place when it goes down.
    const struct {
        int autoRecognition;
        std::vector<std::string> commands;
    } rows[] = {
        {1, {}},
        {2, {}},
        {0, {"move 3800,100", "D\r"}},
        {-1, {"move 3800,100", "D\r"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.autoRecognition);
        // Needed for each row, since the head stays lowered from one worker to the next and the
        // fourth row would otherwise see no commands.
        setHeadLowered(false);
        sent.clear();
        target->Use_AutoRecognition = row.autoRecognition;
        auto w = worker(QStringLiteral("Job1"), 4);
        run(*w);
        EXPECT_EQ(sent, row.commands);
        // The list is not cleared between the two runs, so a second lowering would add two more
        // entries to it.
        run(*w);
        EXPECT_EQ(sent, row.commands) << "at most once until the head is raised elsewhere";
    }
}

TEST_F(RecognitionThreadTest, AStopDuringTheLibraryCallEndsTheRunAsStopped)
{
    auto w = worker(QStringLiteral("Job1"), 24);
    // The two semaphores place the stop exactly inside the library call: inCall tells the test
    // that the call has begun, and release holds it there until the interruption has been
    // requested. Without them the stop could come before the call or after the run.
    QSemaphore inCall, release;
    GStepRecognizeTargetThread* raw = w.get();
    w->instrument.recognize = [&](ZudiruvTarget*) {
        writeCentres(QStringLiteral("Job1"), 24);
        inCall.release();
        release.acquire();
        // The call reports success and leaves 24 centres, so only the stop can turn the run into a
        // failure.
        return 1;
    };
    // The steps of run() are spelled out here because that helper waits for the end and leaves no
    // moment to interrupt.
    centres = std::make_unique<QSignalSpy>(raw, &GStepRecognizeTargetThread::patchCentersRecognized);
    finished = std::make_unique<QSignalSpy>(raw, &GStepRecognizeTargetThread::loadingFinished);
    w->start();
    // The time limit turns a worker that never reaches the call into a failed test instead of an
    // endless wait.
    ASSERT_TRUE(inCall.tryAcquire(1, 30000));
    w->requestInterruption();
    release.release();
    ASSERT_TRUE(w->wait(30000));
    ASSERT_EQ(finished->size(), 1);
    EXPECT_FALSE((*finished)[0][0].toBool());
    EXPECT_TRUE(w->stoppedOnRequest);
    EXPECT_TRUE(centres->isEmpty()) << "even though the library wrote centres";
}

TEST_F(RecognitionThreadTest, ANameTooLongForTheRecordFailsBeforeTheLibraryIsAsked)
{
    // 255 characters and the closing zero make 256 bytes, so 255 is the longest name accepted and
    // 256 the first one refused. The untouched call counter shows that the refusal comes before
    // the library, and the worker leaves a text that explains it.
    auto w = worker(QString(256, QLatin1Char('j')), 24);
    run(*w);
    EXPECT_FALSE((*finished)[0][0].toBool());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(w->failureText.isEmpty());
    auto fits = worker(QString(255, QLatin1Char('j')), 24);
    run(*fits);
    EXPECT_TRUE((*finished)[0][0].toBool());
}

TEST_F(RecognitionThreadTest, AJobNameLeavingTheFolderDeletesNothingOutsideIt)
{
    const QString outside = Utils::GetChartFolder() + QStringLiteral("/x/Output/keep.txt");
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile(outside).open(QIODevice::WriteOnly);
    // The test does not say how such a run ends; what counts is that the file outside the folder
    // survives.
    auto w = worker(QStringLiteral("../x"), 0);
    run(*w);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(RecognitionThreadTest, ReuseHandsBackTheKeptCentresWithTheirCount)
{
    writeCentres(QStringLiteral("Job1"), 12);
    // If the library were called after all, it would overwrite the file with a bare header and
    // report failure, so the count of 12 also proves that it was left alone.
    auto w = worker(QStringLiteral("Job1"), 0);
    w->mode = GStepRecognizeTargetThread::ReuseCentres;
    run(*w);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(centres->size(), 1);
    EXPECT_EQ((*centres)[0][2].toInt(), 12);
    EXPECT_TRUE((*finished)[0][0].toBool());
    EXPECT_TRUE(QFile::exists(RecognitionFiles::centresFile(QStringLiteral("Job1")))) << "nothing deleted";

    // A worker without a record must still report its end, once and as a failure, or a page
    // waiting for the signal would wait for good.
    GStepRecognizeTargetThread none;
    QSignalSpy noRecord(&none, &GStepRecognizeTargetThread::loadingFinished);
    none.start();
    ASSERT_TRUE(none.wait(30000));
    ASSERT_EQ(noRecord.size(), 1);
    EXPECT_FALSE(noRecord[0][0].toBool());
}

} // namespace
