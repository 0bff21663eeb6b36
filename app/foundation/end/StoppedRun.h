// What a signal or the session's end does to the program's end. A command-line run that is stopped
// before its end was decided did not do its work: its caller (a script, a scheduler's time-out)
// must not read it as a success, so it ends with 1 and one ERROR line saying what stopped it. A
// run whose end was decided keeps that end; an interactive session ends with 0.
#pragma once

#include <QByteArray>
#include <QString>

namespace StoppedRun {

// "SIGTERM", "SIGINT", "the session's end (SIGHUP)"; "signal <n>" for any other.
QString causeOf(int signal);

struct Ending {
    int exitCode = 0;
    QByteArray outputLine; // empty: nothing goes to the standard output
};

// endDecided: the program's end was decided before the signal (ProgramEnd::decided).
Ending endingFor(int signal, bool commandLineRun, bool endDecided);

// Ends the program as endingFor says, through ProgramEnd; a run whose outcome is settled
// (ProgramEnd::settle) ends with that. GUI thread only.
void end(int signal, bool commandLineRun);

} // namespace StoppedRun
