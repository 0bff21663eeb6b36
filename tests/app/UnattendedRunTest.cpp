// A command-line run answers its own boxes: each kind of box with the answer nobody at the screen
// may give, a warning or critical box ending the run with 1 and one ERROR line once the asking code
// has had its say, an information box or a question letting it go on to its end; file dialogs are
// cancelled and dialogs closed unanswered. Every box's text is in the message log.
#include "TestHome.h"

#include "foundation/GThread.h"
#include "foundation/LinkLoss.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/UnattendedRun.h"
#include "foundation/Utils.h"
#include "wizard/GBaseWizard.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;
using PromptService::Kind;

struct Row {
    const char* title;
    Kind kind;
    QMessageBox::StandardButtons buttons;
    Button defaultButton;
    bool defaultLoses;
    Button answer;
};

const Row Table[] = {
    {"an information box", Kind::Information, QMessageBox::Ok, QMessageBox::Ok, false, QMessageBox::Ok},
    {"an information box that offers to open a folder", Kind::Information, QMessageBox::Ok | QMessageBox::Open,
     QMessageBox::Open, false, QMessageBox::Ok},
    {"an information box asking Yes or No without a default", Kind::Information, QMessageBox::Yes | QMessageBox::No,
     QMessageBox::NoButton, false, QMessageBox::No},
    {"a question whose default goes on", Kind::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, false,
     QMessageBox::Yes},
    {"a question whose default declines", Kind::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false,
     QMessageBox::No},
    {"a question whose Yes overwrites", Kind::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Save,
     QMessageBox::Yes, true, QMessageBox::No},
    {"a question whose default discards", Kind::Question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
     QMessageBox::Discard, false, QMessageBox::Cancel},
    {"a question whose default resets", Kind::Question, QMessageBox::Reset | QMessageBox::Cancel, QMessageBox::Reset,
     false, QMessageBox::Cancel},
    {"a question without a default", Kind::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, false,
     QMessageBox::No},
    {"a warning", Kind::Warning, QMessageBox::Ok, QMessageBox::Ok, false, QMessageBox::Ok},
    {"a warning offering Connect and Settings", Kind::Warning,
     QMessageBox::Retry | QMessageBox::Open | QMessageBox::Close, QMessageBox::Close, false, QMessageBox::Close},
    {"a critical box whose default tries again", Kind::Critical, QMessageBox::Retry | QMessageBox::Cancel,
     QMessageBox::Retry, false, QMessageBox::Cancel},
    {"a warning asking to go on with OK", Kind::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, false,
     QMessageBox::Cancel},
    {"a warning asking Yes or No", Kind::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false,
     QMessageBox::No},
};

class AnswerTable : public ::testing::TestWithParam<Row> {};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.title;
}

TEST_P(AnswerTable, NobodyAtTheScreenGivesTheSafeAnswer)
{
    const Row& row = GetParam();
    PromptService::Message message{row.kind, nullptr, QStringLiteral("Tessora"), QStringLiteral("text"), row.buttons,
                                   row.defaultButton};
    message.defaultLoses = row.defaultLoses;
    EXPECT_EQ(UnattendedRun::answerFor(message), row.answer);
    EXPECT_EQ(UnattendedRun::endsRun(row.kind), row.kind == Kind::Warning || row.kind == Kind::Critical);
}

INSTANTIATE_TEST_SUITE_P(Boxes, AnswerTable, ::testing::ValuesIn(Table));

const QString JobFile = QStringLiteral("/jobs/J.xml");

// The program's main loop as main() runs it; -4 when the run does not end within the bound.
int boundedMainLoop()
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-4); });
    bound.start(60000);
    return ProgramEnd::runMainLoop();
}

class UnattendedRunTest : public TestHome {
public:
    // Runs `asking` in the main loop as the run's code would, the run's answerer in place; the
    // exit code (-4: the run did not end within the bound) and the standard output.
    std::pair<int, std::string> run(const std::function<void()>& asking, const QString& jobFile = JobFile)
    {
        UnattendedRun unattended(jobFile);
        unattended.endOnFailures();
        testing::internal::CaptureStdout();
        QTimer::singleShot(0, asking);
        const int code = boundedMainLoop();
        unattended.mainLoopEnded();
        return {code, testing::internal::GetCapturedStdout()};
    }

    QByteArray messageLog() const
    {
        QFile log(Utils::GetDataFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " MessageLog.txt");
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
};

TEST_F(UnattendedRunTest, AWarningEndsTheRunWithOneAndALineNamingTheJobAndTheText)
{
    Button answer = QMessageBox::NoButton;
    const auto [code, printed] = run([&] {
        // As a unit's reply in a library's warning: line breaks of its own, a carriage return among them.
        answer = PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("The disk is full.\r\nTry again.\r"));
    });
    EXPECT_EQ(answer, QMessageBox::Ok);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe job /jobs/J.xml: The disk is full. Try again.\n");
    // Its entry in the message log is one line.
    const QByteArray log = messageLog();
    EXPECT_TRUE(log.contains(": The disk is full. Try again.\r\n")) << log.toStdString();
    EXPECT_EQ(log.count('\r'), log.count("\r\n")) << log.toStdString();
    EXPECT_EQ(log.count('\n'), log.count("\r\n")) << log.toStdString();
}

TEST_F(UnattendedRunTest, TheFirstFailingBoxDecidesTheLine)
{
    const auto [code, printed] = run([] {
        PromptService::critical(nullptr, QStringLiteral("Tessora"), QStringLiteral("First."));
        PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("Second."));
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe job /jobs/J.xml: First.\n");
}

TEST_F(UnattendedRunTest, AnEndingOfTheAskingCodeSaysMoreAndIsKept)
{
    const auto [code, printed] = run([] {
        PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("Target size not found"));
        ProgramEnd::end(1, "ERROR\tThe job J was not measured: Target size not found\n");
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe job J was not measured: Target size not found\n");
}

TEST_F(UnattendedRunTest, ASuccessReportedAfterAWarningIsNone)
{
    // As a run whose measurement is stored ends (or a signal ends a settled run) after a box told
    // that one of its files was not written.
    const auto [code, printed] = run([] {
        PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("C.cie was not written."));
        ProgramEnd::end(0);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe job /jobs/J.xml: C.cie was not written.\n");
}

// The status check finds the link alive once the worker whose commands failed (a unit that stopped
// answering for a while) has ended; its timer falls before the page stores the measurement or after
// it, before the run's end. Either way the failures that went through are only logged, and the run
// ends as its save decided.
TEST_F(UnattendedRunTest, CommandsThatFailedAndWentThroughNeverTurnAStoredRunIntoAFailure)
{
    const QStringList held{QStringLiteral("0x1203 Error: Command failed: V79=8\r.\n"),
                           QStringLiteral("0x1201 Error: No answer from instrument.\n")};
    for (const bool beforeTheSave : {true, false}) {
        const auto [code, printed] = run([&] {
            if (beforeTheSave)
                LinkLoss::tellHeldOfLiveLink(held, true);
            // The save: the measurement is stored.
            ProgramEnd::settle(0);
            if (!beforeTheSave)
                LinkLoss::tellHeldOfLiveLink(held, true);
            // The run goes back to its start, and ends.
            QTimer::singleShot(0, [] { ProgramEnd::end(0); });
        });
        EXPECT_EQ(code, 0) << "told before the save: " << beforeTheSave;
        EXPECT_EQ(printed, "") << "told before the save: " << beforeTheSave;
        EXPECT_TRUE(messageLog().contains("0x1203 Error: Command failed: V79=8 0x1201 Error: No answer from instrument."))
            << messageLog().toStdString();
    }
}

TEST_F(UnattendedRunTest, InformationAndQuestionsLetTheRunGoOnToItsEnd)
{
    QList<Button> answers;
    const auto [code, printed] = run([&] {
        answers << PromptService::information(nullptr, QStringLiteral("Tessora"), QStringLiteral("Insert the target."));
        answers << PromptService::ask({Kind::Question, nullptr, QStringLiteral("Tessora"), QStringLiteral("Calibrate now?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
        // The run's own end comes later, as a measurement takes its time.
        QTimer::singleShot(0, [] { ProgramEnd::end(0); });
    });
    EXPECT_EQ(answers, (QList<Button>{QMessageBox::Ok, QMessageBox::Yes}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(messageLog().contains("Insert the target.")) << messageLog().toStdString();
    EXPECT_TRUE(messageLog().contains("Calibrate now?")) << messageLog().toStdString();
}

// A warning about a display aid that is missing (it carries a run note) ends nothing: its note goes
// once onto standard error and into the message log, however often it is asked, and a warning
// without a note after it still ends the run.
TEST_F(UnattendedRunTest, AWarningWithARunNoteIsNotedOnceAndEndsNothing)
{
    PromptService::Message aid{Kind::Warning, nullptr, QStringLiteral("Tessora"), QStringLiteral("Unable to load the aid"),
                               QMessageBox::Ok, QMessageBox::Ok};
    aid.runNote = QStringLiteral("The aid could not be loaded: patches are shown without it.");
    for (const bool warningAfter : {false, true}) {
        QList<Button> answers;
        testing::internal::CaptureStderr();
        const auto [code, printed] = run([&] {
            answers << PromptService::ask(aid) << PromptService::ask(aid);
            if (warningAfter)
                PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("The disk is full."));
            QTimer::singleShot(0, [] { ProgramEnd::end(0); });
        });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answers, (QList<Button>{QMessageBox::Ok, QMessageBox::Ok}));
        if (warningAfter) {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(printed, "ERROR\tThe job /jobs/J.xml: The disk is full.\n");
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(printed, "");
        }
        // Standard error may carry Qt's own messages in a test: the NOTE lines are what counts.
        std::vector<std::string> notes;
        for (std::size_t at = said.find("NOTE\t"); at != std::string::npos; at = said.find("NOTE\t", at + 1))
            notes.push_back(said.substr(at, said.find('\n', at) + 1 - at));
        EXPECT_EQ(notes, std::vector<std::string>{"NOTE\tThe aid could not be loaded: patches are shown without it.\n"})
            << said;
        EXPECT_TRUE(messageLog().contains("The aid could not be loaded: patches are shown without it.\r\n"))
            << messageLog().toStdString();
    }
}

TEST_F(UnattendedRunTest, FileDialogsAreCancelledAndDialogsClosedUnanswered)
{
    QString file = QStringLiteral("not asked");
    QString folder = QStringLiteral("not asked");
    int result = -1;
    const auto [code, printed] = run([&] {
        file = PromptService::getSaveFileName({nullptr, QStringLiteral("Save measurement as"), QStringLiteral("/tmp"), {}});
        folder = PromptService::getExistingDirectory({nullptr, QStringLiteral("Choose a folder"), QStringLiteral("/tmp"), {}});
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Delete the job"));
        result = PromptService::exec(dialog);
        ProgramEnd::end(0);
    });
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(messageLog().contains("Save measurement as")) << messageLog().toStdString();
    EXPECT_TRUE(messageLog().contains("Delete the job")) << messageLog().toStdString();
}

// A worker as the measuring pages run one: it raises a warning, then goes on until released, and
// its owner ends the run with a line of its own when it hears of the worker's end.
class HeldWorker : public GThread {
public:
    explicit HeldWorker(bool waitsForPerson)
    {
        if (waitsForPerson)
            markWaitingForPerson();
    }
    QSemaphore release;

protected:
    void run() override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
            PromptService::warning(nullptr, QStringLiteral("Kandrel"), QStringLiteral("0x1101 Error: File not found."));
        }, Qt::BlockingQueuedConnection);
        release.acquire();
    }
};

struct WorkerRun {
    int code;
    std::string printed;
    bool workerRanOn; // the worker still ran when the run had ended
};

// The run with `worker` started in its main loop and `then` called `ms` after; once the run has
// ended the worker is released and waited for.
WorkerRun runBeside(UnattendedRunTest& test, HeldWorker& worker, int ms, const std::function<void()>& then)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(ms);
    QObject::connect(&timer, &QTimer::timeout, then);
    const auto [code, printed] = test.run([&] {
        worker.start();
        timer.start();
    });
    const bool ranOn = worker.isRunning();
    worker.release.release();
    EXPECT_TRUE(worker.wait(60000));
    return {code, printed, ranOn};
}

// The worker reports its own failure, which names more than the box, long after any fixed bound on
// a worker's time would have cut it: the run waits for that report, however late.
TEST_F(UnattendedRunTest, TheEndWaitsForTheWorkersOwnReportHoweverLate)
{
    HeldWorker worker(false);
    QObject owner;
    QObject::connect(&worker, &QThread::finished, &owner,
                     [] { ProgramEnd::end(1, "ERROR\tThe job J was not measured: the worker's own cause\n"); });
    // Longer than the 30 s a worker was once given.
    const WorkerRun ended = runBeside(*this, worker, 35000, [&] { worker.release.release(); });
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.printed, "ERROR\tThe job J was not measured: the worker's own cause\n");
}

// A worker that waits for a person at the unit (spot mode waits for the unit's key) never ends by
// itself: the run ends with the box's line at once, and the worker with it, as its page cancels it.
TEST_F(UnattendedRunTest, AWorkerWaitingForAPersonDoesNotHoldTheEnd)
{
    HeldWorker worker(true);
    // Wide for a loaded machine, yet short of the 30 s a worker was once given.
    const WorkerRun ended = runBeside(*this, worker, 20000, [] { QCoreApplication::exit(-5); });
    EXPECT_TRUE(ended.workerRanOn);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.printed, "ERROR\tThe job /jobs/J.xml: 0x1101 Error: File not found.\n");
}

TEST_F(UnattendedRunTest, TheCommandLinesRefusalsAreAnsweredAndLeaveTheEndToTheRun)
{
    UnattendedRun unattended(JobFile);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("No read permission.")),
              QMessageBox::Ok);
    unattended.endOnFailures();
    QTimer::singleShot(0, [] { ProgramEnd::end(1, "ERROR\tThe job passed as parameter has an invalid format."); });
    EXPECT_EQ(boundedMainLoop(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR\tThe job passed as parameter has an invalid format.");
}

TEST_F(UnattendedRunTest, ABoxBeforeTheMainLoopEndsTheRunWhenTheLoopComes)
{
    UnattendedRun unattended(JobFile);
    unattended.endOnFailures();
    testing::internal::CaptureStdout();
    PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("The measurement file does not exist."));
    EXPECT_EQ(boundedMainLoop(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR\tThe job /jobs/J.xml: The measurement file does not exist.\n");
}

TEST_F(UnattendedRunTest, ATargetIdentificationRunIsNamedAsSuch)
{
    const auto [code, printed] = run([] { PromptService::critical(nullptr, QStringLiteral("Tessora"), QStringLiteral("No QR-code found.")); },
                                     QString());
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe target identification: No QR-code found.\n");
}

TEST_F(UnattendedRunTest, BoxesWhileTheProgramClosesAreAnsweredAndEndNothing)
{
    UnattendedRun unattended(JobFile);
    unattended.endOnFailures();
    unattended.mainLoopEnded();
    testing::internal::CaptureStdout();
    EXPECT_EQ(PromptService::warning(nullptr, QStringLiteral("Tessora"), QStringLiteral("Closing.")), QMessageBox::Ok);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ProgramEnd::decided());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(UnattendedRunTest, TheEarlierAnswerersComeBackAfterTheRun)
{
    int asked = 0;
    PromptService::setAnswerer([&](const PromptService::Message&) {
        ++asked;
        return QMessageBox::Ok;
    });
    {
        UnattendedRun unattended(JobFile);
        unattended.mainLoopEnded();
        PromptService::information(nullptr, QStringLiteral("Tessora"), QStringLiteral("Answered by the run."));
    }
    PromptService::information(nullptr, QStringLiteral("Tessora"), QStringLiteral("Answered by the test."));
    EXPECT_EQ(asked, 1);
    PromptService::setAnswerer({});
}

} // namespace

TEST_F(UnattendedRunTest, AnEndAfterTheMainLoopReturnedWritesNothing)
{
    // As a worker that gives up while the program closes after a signal reports its failure.
    const auto [code, printed] = run([] { ProgramEnd::end(1, "ERROR\tThe job J was stopped by SIGTERM.\n"); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "ERROR\tThe job J was stopped by SIGTERM.\n");
    testing::internal::CaptureStdout();
    ProgramEnd::end(1, "ERROR\tThe job J was not measured: the instrument could not be readied.\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a run has one line";
    // The late end spent, the next run of this process writes its own line again.
    EXPECT_EQ(ProgramEnd::runMainLoop(), 1);
    const auto [nextCode, nextPrinted] = run([] { ProgramEnd::end(1, "ERROR\tThe next run.\n"); });
    EXPECT_EQ(nextCode, 1);
    EXPECT_EQ(nextPrinted, "ERROR\tThe next run.\n");
}

TEST(NotMeasuredText, NamesTheJobOrTheTargetIdentification)
{
    const struct {
        QString jobFile;
        QString text;
    } rows[] = {
        {JobFile, "The job " + QDir::toNativeSeparators(JobFile) + " was not measured: the link was lost."},
        {QString(), "The target identification was not measured: the link was lost."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(notMeasuredText(row.jobFile, QStringLiteral("the link was lost.")).toStdString(), row.text.toStdString());
}
