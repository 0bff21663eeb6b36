// Keeps the status poll off the instrument link while anything else talks to the instrument. The
// device library is single-threaded: a poll from the GUI thread between a worker's command and its
// reply would steal or spoil that reply. Every worker thread (GThread) counts as a use for its
// whole run; GUI-thread operations that drive the instrument hold an InstrumentUse object.
// It also tells when the workers have ended, for whatever waits on them (a command-line run's end).
#pragma once

#include <functional>

class QObject;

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

    // A worker that ends by itself runs from workerStarted until workerEnded, which comes once its
    // owner's reports of its end are queued (GThread does both). A worker that waits for a person at
    // the unit is not counted: nobody may come, and it ends with whatever ends it.
    static void workerStarted();
    static void workerEnded();
    // Runs `then` in the GUI thread once no counted worker runs: queued at once when none does, else
    // queued behind the last one's reports of its end. Nothing runs once `context` is gone.
    static void whenWorkersEnded(QObject* context, std::function<void()> then);
};
