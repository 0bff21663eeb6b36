// A command-line run that cannot start ends the program with 1 and its ERROR line, whichever event
// loop runs when that is decided: before the main loop, inside the start-up window's own loop, inside
// a box's loop, or in the main loop. Each failure in each moment, ten times over.
#include "SavedJob.h"
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"

#include "kandrel/library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

namespace {

const QByteArray InvalidFormatLine = "ERROR\tThe job passed as parameter has an invalid format.";

enum class Moment { BeforeMainLoop, InStartUpWindow, InBox, InMainLoop };

const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::BeforeMainLoop: return "before the main loop";
    case Moment::InStartUpWindow: return "in the start-up window's loop";
    case Moment::InBox: return "in a box's loop";
    case Moment::InMainLoop: return "in the main loop";
    }
    return "";
}

struct Failure {
    const char* title;
    const char* job;         // file name under the test home
    const char* content;     // "kind:<n>[ <target line>]" saves a job; "folder" makes a folder; "" writes nothing
    const char* measurement; // a second argument: "missing" or "folder"; "" none
    const char* prompt;      // the failure's box (the command line's own comes first)
    const char* line;        // the standard output; "FILE" stands for the measurement's path
};

const Failure Failures[] = {
    {"a job that does not exist", "missing.xml", "", "", "does not exists", "INVALID"},
    {"a job folder named like a job", "x.xml", "folder", "", "does not exists", "INVALID"},
    {"a job folder", "jobs", "folder", "", "does not exists", "INVALID"},
    {"a job that is no job", "broken.xml", "<Job", "", "has an invalid format", "INVALID"},
    {"a log name that leaves the data folder", "outside.xml", "kind:3 Log_File_Name=../x", "", "has an invalid format",
     "INVALID"},
    {"a job of a kind the command line cannot run", "qualify.xml", "kind:5", "", "Invalid job type!", ""},
    {"a measurement that does not exist", "control.xml", "kind:4", "missing",
     "The measurement file passed as parameter does not exist.",
     "ERROR\tThe measurement file passed as parameter does not exist. FILE\n"},
    {"a measurement that is a folder", "control.xml", "kind:4", "folder",
     "The measurement file passed as parameter is a folder.",
     "ERROR\tThe measurement file passed as parameter is a folder. FILE\n"},
};

void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.title;
}

class CommandLineEndTest : public TestHome, public ::testing::WithParamInterface<Failure> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // As main() does before the window: the job reader's target keys need the initialised library.
        Zudiruv_InitLibrary_d(1);
        Settings::setValue(Settings::ConnectOnStartup, false);
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            answered.start();
            return message.defaultButton;
        });
    }
    void TearDown() override
    {
        window.reset();
        closeLoadWindow();
        PromptService::setAnswerer({});
        deactivateMeasurementLog();
    }

    // The command line as the failure gives it, read as main() reads it.
    CommandLine commandLine(const Failure& f)
    {
        const QString job = home.path() + "/" + f.job;
        const QByteArray content(f.content);
        if (content == "folder") {
            EXPECT_TRUE(QDir().mkpath(job));
        } else if (content.startsWith("kind:")) {
            const QList<QByteArray> words = content.mid(5).split(' ');
            saveJob(job, words[0].toInt(), words.size() > 1 ? QString::fromUtf8(words[1]) : QString());
        } else if (!content.isEmpty()) {
            QFile file(job);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QList<QByteArray> arguments{QFile::encodeName(job)};
        if (*f.measurement) {
            const bool folder = QByteArray(f.measurement) == "folder";
            measurement = home.path() + "/given/" + (folder ? "m.cxf" : "typo.cxf");
            EXPECT_TRUE(QDir().mkpath(folder ? measurement : home.path() + "/given"));
            arguments << QFile::encodeName(measurement);
        }
        CommandLine line = CommandLine::parse(arguments);
        line.report();
        // A job that does not exist or is a folder is never taken by the reader (its run ends at
        // once); the window meets one that went or changed after it was read.
        line.refusedJob.reset();
        line.jobFile = job;
        return line;
    }

    // One run of the decision in the moment given; the exit code the main loop honours (-4: the
    // program would have run on) and what went to the standard output.
    std::pair<int, std::string> run(Tessora& w, Moment moment)
    {
        // Each run of this process writes its own line.
        ProgramEnd::beginRun();
        testing::internal::CaptureStdout();
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-4); });
        bound.start(30000);
        switch (moment) {
        case Moment::BeforeMainLoop:
            w.dataInitialized();
            break;
        case Moment::InStartUpWindow: {
            activeLoadWindow = new LoadWindow(nullptr, LoadWindow::StartUp);
            QTimer::singleShot(0, &w, [&w] { w.dataInitialized(); });
            activeLoadWindow->exec();
            break;
        }
        case Moment::InBox: {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessora"), QStringLiteral("A box of the start"),
                            QMessageBox::Ok);
            QTimer::singleShot(0, &w, [&w] { w.dataInitialized(); });
            box.exec();
            break;
        }
        case Moment::InMainLoop:
            QTimer::singleShot(0, &w, [&w] { w.dataInitialized(); });
            break;
        }
        const int code = ProgramEnd::runMainLoop();
        bound.stop();
        const std::string out = testing::internal::GetCapturedStdout();
        closeLoadWindow();
        // The loops of the next run start as the program's first ones do.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return {code, out};
    }

    std::unique_ptr<Tessora> window;
    QStringList prompts;
    QElapsedTimer answered; // since the last box was answered
    QString measurement;
};

} // namespace

TEST_P(CommandLineEndTest, EndsWithOneAndItsLineWhicheverLoopRuns)
{
    const Failure& f = GetParam();
    CommandLine line = commandLine(f);
    window = createMainWindow(line);
    prepareMainWindowData(window.get());
    QByteArray expectedLine(f.line);
    if (expectedLine == "INVALID")
        expectedLine = InvalidFormatLine;
    expectedLine.replace("FILE", measurement.toLocal8Bit());
    // A run has one box: the command line's, for a measurement it refused, or the job's own.
    const QStringList startBoxes = prompts;
    for (Moment moment : {Moment::BeforeMainLoop, Moment::InStartUpWindow, Moment::InBox, Moment::InMainLoop}) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(std::string(nameOf(moment)) + ", run " + std::to_string(i + 1));
            prompts = startBoxes;
            answered.start();
            const auto [code, out] = run(*window, moment);
            EXPECT_EQ(code, 1);
            EXPECT_LT(answered.elapsed(), 30000);
            EXPECT_EQ(out, expectedLine.toStdString());
            ASSERT_EQ(prompts.size(), 1) << prompts.join('|').toStdString();
            EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(f.prompt))) << prompts[0].toStdString();
            EXPECT_FALSE(window->isVisible()) << "a run that cannot start shows no window";
            EXPECT_FALSE(measurementLogActive());
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, CommandLineEndTest, ::testing::ValuesIn(Failures));
