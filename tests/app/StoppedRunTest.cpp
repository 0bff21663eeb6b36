// A signal ends a command-line run that has not finished with 1 and one ERROR line naming it; a run
// whose end was decided (its success, or a failure with its own line) keeps that end; an interactive
// session ends with 0 and says nothing. Decided by the table, then by the main window's session end,
// whichever loop honours it.
#include "SavedJob.h"
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/Settings.h"
#include "foundation/StoppedRun.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"

#include "kandrel/library.h"

#include <QMessageBox>
#include <QTimer>

#include <csignal>

namespace {

struct Case {
    const char* title;
    int signal;
    bool commandLineRun;
    // "": nothing decided; "0": the run's success; "1": its own failure; "stored": the run's
    // measurement stored, its end not yet come
    const char* decidedBefore;
    int exitCode;
    const char* output; // the standard output: the earlier end's line, then the signal's
};

const Case Cases[] = {
    {"SIGTERM while a command-line run measures", SIGTERM, true, "", 1,
     "ERROR\tThe run was stopped by SIGTERM before it finished.\n"},
    {"SIGINT while a command-line run measures", SIGINT, true, "", 1,
     "ERROR\tThe run was stopped by SIGINT before it finished.\n"},
    {"the session's end while a command-line run measures", SIGHUP, true, "", 1,
     "ERROR\tThe run was stopped by the session's end (SIGHUP) before it finished.\n"},
    {"SIGTERM after a command-line run's success", SIGTERM, true, "0", 0, ""},
    {"SIGTERM after a command-line run's failure", SIGTERM, true, "1", 1, "ERROR\tIts own cause.\n"},
    {"SIGTERM once a command-line run's measurement is stored", SIGTERM, true, "stored", 0, ""},
    {"SIGTERM in an interactive session", SIGTERM, false, "", 0, ""},
    {"SIGINT in an interactive session", SIGINT, false, "", 0, ""},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.title;
}

class StoppedRunTest : public TestHome, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Zudiruv_InitLibrary_d(1);
        Settings::setValue(Settings::ConnectOnStartup, false);
    }

    // The end the main loop honours and what went to the standard output, with the earlier end
    // decided as the case says and the signal handled in the main loop or in a box's loop.
    std::pair<int, std::string> endWith(const Case& c, Tessora& window, bool inBox)
    {
        // Each run of this process writes its own line.
        ProgramEnd::beginRun();
        testing::internal::CaptureStdout();
        QByteArray decided(c.decidedBefore);
        if (decided == "stored") {
            ProgramEnd::settle(0);
            decided.clear();
        }
        if (!decided.isEmpty()) {
            // Decided before: the main loop does not run, the signal comes on top.
            ProgramEnd::end(decided.toInt(), decided == "1" ? QByteArray("ERROR\tIts own cause.\n") : QByteArray());
            window.endSession(c.signal);
        } else if (inBox) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessora"), QStringLiteral("A box"), QMessageBox::Ok);
            QTimer::singleShot(0, &window, [&] { window.endSession(c.signal); });
            box.exec();
        } else {
            QTimer::singleShot(0, &window, [&] { window.endSession(c.signal); });
        }
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-4); });
        bound.start(60000);
        const int code = ProgramEnd::runMainLoop();
        bound.stop();
        const std::string out = testing::internal::GetCapturedStdout();
        // The loops of the next run start as the program's first ones do.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return {code, out};
    }
};

} // namespace

TEST_P(StoppedRunTest, TheTableDecides)
{
    const Case& c = GetParam();
    const StoppedRun::Ending ending = StoppedRun::endingFor(c.signal, c.commandLineRun, *c.decidedBefore != '\0');
    if (*c.decidedBefore == '\0') {
        EXPECT_EQ(ending.exitCode, c.exitCode);
        EXPECT_EQ(ending.outputLine.toStdString(), c.output);
    } else {
        EXPECT_TRUE(ending.outputLine.isEmpty()) << "a decided end keeps its own line alone";
    }
}

TEST_P(StoppedRunTest, TheWindowsSessionEndHonoursIt)
{
    const Case& c = GetParam();
    CommandLine line;
    if (c.commandLineRun) {
        line.jobFile = home.path() + "/C.xml";
        saveJob(line.jobFile, 3);
    }
    std::unique_ptr<Tessora> window = createMainWindow(line);
    ASSERT_EQ(window->commandLineRun(), c.commandLineRun);
    for (bool inBox : {false, true}) {
        SCOPED_TRACE(inBox ? "in a box's loop" : "in the main loop");
        const auto [code, out] = endWith(c, *window, inBox);
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(out, c.output);
    }
    window.reset();
    deactivateMeasurementLog();
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRunTest, ::testing::ValuesIn(Cases));
