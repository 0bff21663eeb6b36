// A worker's warning reaches a box in the GUI thread while the worker waits, and the worker stops
// waiting when the box can no longer come: its owner gave up on it, the program ended, or the
// receiver is gone. The GUI thread never waits for a worker that waits for the GUI thread.
#include "TestHome.h"

#include "foundation/GThread.h"
#include "foundation/WarningRelay.h"

#include <QDeadlineTimer>

#include <atomic>
#include <memory>

namespace {

// A worker that raises one warning through the device library's handler, as a failed command does.
class WarningWorker : public GThread {
public:
    void run() override
    {
        static const char* arguments[] = {"S1", nullptr};
        warningBoxCallback("Command failed: %s", arguments, this);
        returned = true;
    }
    std::atomic<bool> returned{false};
};

} // namespace

class WarningRelayTest : public TestHome {
protected:
    void TearDown() override { WarningRelay::reopen(); }
};

TEST_F(WarningRelayTest, TheWorkerWaitsUntilTheBoxIsClosedAndTheBoxGetsTheTexts)
{
    QObject receiver;
    QString shown;
    std::atomic<bool> workerReturnedBeforeTheBoxEnded{false};
    WarningWorker worker;
    worker.relayWarningsTo(&receiver, [&](const char* text, char** arguments) {
        EXPECT_EQ(QThread::currentThread(), receiver.thread());
        shown = QString::fromLatin1(text) + '|' + QString::fromLatin1(arguments[0]);
        EXPECT_EQ(arguments[1], nullptr);
        workerReturnedBeforeTheBoxEnded = worker.returned.load();
    });
    worker.start();
    ASSERT_TRUE(waitFor([&] { return worker.isFinished(); }, 30000));
    EXPECT_EQ(shown, "Command failed: %s|S1");
    EXPECT_FALSE(workerReturnedBeforeTheBoxEnded);
}

// The GUI thread does not run its event loop any more (it waits for the worker, as a page's end
// does): without giving up, the worker would wait for ever.
TEST_F(WarningRelayTest, AWorkerWaitingForABoxThatCannotComeGivesUp)
{
    enum class Ending { OwnerGivesUp, ProgramEnds, ReceiverGone, EventLoopQuit };
    for (Ending ending : {Ending::OwnerGivesUp, Ending::ProgramEnds, Ending::ReceiverGone, Ending::EventLoopQuit}) {
        SCOPED_TRACE(static_cast<int>(ending));
        WarningRelay::reopen();
        auto receiver = std::make_unique<QObject>();
        int shown = 0;
        WarningWorker worker;
        worker.relayWarningsTo(receiver.get(), [&](const char*, char**) { ++shown; });
        worker.start();
        // The box's call is queued; nothing runs it while this thread only waits.
        EXPECT_FALSE(worker.wait(QDeadlineTimer(300)));
        switch (ending) {
        case Ending::OwnerGivesUp: worker.giveUpWarnings(); break;
        case Ending::ProgramEnds: WarningRelay::endAll(); break;
        case Ending::ReceiverGone: receiver.reset(); QCoreApplication::sendPostedEvents(); break;
        case Ending::EventLoopQuit:
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            // The box's call came first in the queue; the box is shown once the loop runs it.
            QCoreApplication::exec();
            break;
        }
        EXPECT_TRUE(worker.wait(QDeadlineTimer(10000))) << "the worker still waits for its box";
        EXPECT_TRUE(worker.returned);
        // A box whose worker stopped waiting is not shown later.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(shown, ending == Ending::EventLoopQuit ? 1 : 0);
    }
}

TEST_F(WarningRelayTest, AfterTheProgramEndedAWarningIsOnlyLogged)
{
    QObject receiver;
    int shown = 0;
    WarningRelay::endAll();
    WarningWorker worker;
    worker.relayWarningsTo(&receiver, [&](const char*, char**) { ++shown; });
    worker.start();
    EXPECT_TRUE(worker.wait(QDeadlineTimer(10000)));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, 0);
}
