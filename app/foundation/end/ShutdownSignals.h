// A desktop session that ends (logout, shutdown) sends SIGTERM; SIGINT and SIGHUP come from a
// terminal. The program then ends its event loop in order, asks nothing more and logs its exit code.
#pragma once

#include <functional>

// Catches the signals from the first line of the program on, before any Qt object exists; a
// signal caught then is acted on once the event loop listens (quitOnTerminationSignals).
void catchTerminationSignals();

// Catches the signals (if not yet) and, once one arrived, has the event loop run the termination
// handler (by default it ends the event loop with 0). Needs the application object.
void quitOnTerminationSignals();

// What the program does on termination, given the signal that came; it must end the program
// (ProgramEnd::end).
void setTerminationHandler(std::function<void(int signal)> handler);

// True once a termination signal arrived: questions are no longer shown, and a question that was
// open gets no answer (the asking code keeps what it would have changed).
bool terminationRequested();

// The signal that came last (0: none).
int terminationSignal();

// While one lives (GUI thread), a signal's handler waits: work that must not be cut off half way
// (a save) finishes first, and the handler runs as the last hold ends. The signal still ends the
// event loops (an open box closes) and no question is asked meanwhile.
class TerminationHold {
public:
    TerminationHold();
    ~TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;
};
