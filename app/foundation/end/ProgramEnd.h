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
void end(int exitCode, const QByteArray& outputLine = {});

// True from the end's decision until the main loop has honoured it.
bool decided();

// The run's outcome is known while the program still has work to do (a command-line run whose
// measurement is stored goes back to its start first): an end by a signal from now on takes this
// code instead of its own (StoppedRun). Until the main loop has returned.
void settle(int exitCode);
std::optional<int> settledCode();

// The main event loop: it runs unless the end is decided already. Returns the decided exit code
// (else the loop's own) and leaves nothing decided.
int runMainLoop();

} // namespace ProgramEnd
