// Keeps the status poll off the instrument link while anything else talks to the instrument. The
// device library is single-threaded: a poll from the GUI thread between a worker's command and its
// reply would steal or spoil that reply. Every worker thread (GThread) counts as a use for its
// whole run; GUI-thread operations that drive the instrument hold an InstrumentUse object.
#pragma once

#include <functional>

class InstrumentUse {
public:
    InstrumentUse();
    ~InstrumentUse();
    InstrumentUse(const InstrumentUse&) = delete;
    InstrumentUse& operator=(const InstrumentUse&) = delete;

    static void begin();
    static void end();
    static bool busy();

    // Runs the poll unless a use is running; a use that begins meanwhile waits for the poll.
    // Returns whether the poll ran.
    static bool poll(const std::function<void()>& talkToInstrument);
    // How many polls ran and how many were skipped since the program started.
    static int pollsRun();
    static int pollsSkipped();
};
