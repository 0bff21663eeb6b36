// The one way the program ends. Qt's exit ends only the event loops running when it is called: an
// end decided before the main loop runs, or inside a loop of its own before it (the start-up
// window, a box), would be spent on those, and the main loop would then run for ever. Here the end
// is kept and honoured as soon as the main loop would run. GUI thread only.
#pragma once

#include <QByteArray>

#include <optional>

namespace ProgramEnd {

// Ends every event loop now and the main loop when it comes; `outputLine`, when not empty, goes to
// the standard output at once, as given. The first end decided holds its exit code and its line: a
// later one (a session end, a success reported after a failure) changes nothing and says nothing.
// After a noted failure an end with 0 is none: it ends with 1 and the failure's line.
void end(int exitCode, const QByteArray& outputLine = {});

// A failure the program went on after (a box a command-line run answered itself): whatever the run
// still does, it did not do all it was asked. The first failure noted holds. An end with 1 decided
// later keeps its own line, which says more than the box did.
void noteFailure(const QByteArray& outputLine);
// Ends the program with the noted failure; nothing when none is noted or the end is decided already.
void endNotedFailure();

// True from the end's decision until the main loop has honoured it.
bool decided();

// The run's outcome is known while the program still has work to do (a command-line run whose
// measurement is stored goes back to its start first): an end by a signal from now on takes this
// code instead of its own (StoppedRun). Until the main loop has returned.
void settle(int exitCode);
std::optional<int> settledCode();

// The main event loop: it runs unless the end is decided already. Returns the decided exit code
// (else the loop's own) and leaves nothing decided or noted. An end decided after it has returned
// writes no line: a run has one, the first decided end's.
int runMainLoop();

// A run begins (a command-line run's answerer is made): its ends write their lines again. Only where
// one process holds several runs is this more than a no-op.
void beginRun();

} // namespace ProgramEnd
