// Carries the device library's warnings from a worker to a box shown in the GUI thread while the
// worker waits for it. Unlike a blocking queued connection the worker stops waiting when its owner
// gives up on it (about to wait for the worker itself) or when the program ends, so the GUI thread
// never waits for a worker that waits for the GUI thread: the warning is then only logged.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace WarningRelay {

using Box = std::function<void(const char* text, char** arguments)>;
using GiveUp = std::shared_ptr<std::atomic<bool>>;

// What a worker's warning signal runs, connected directly (in the worker's thread): shows the
// warning through `box` in `receiver`'s thread and returns once the box has returned, the box can no
// longer be shown (the receiver is gone), `givenUp` reads true, or the program ends.
Box waitingRelay(QObject* receiver, Box box, GiveUp givenUp = {});

// A box that calls the receiver's slot displayZudiruvWarningBox(const char*, char**) directly,
// or an empty box when the receiver has no such slot.
Box slotBox(QObject* receiver);

// The warning as the user reads it: translated, each "%s" filled with the next argument.
QString warningText(const char* text, char** arguments);

// The program ends: no worker waits for a box any more; later warnings are only logged. Also run
// when the application's event loop quits.
void endAll();
// For a new run in the same process (tests): workers wait for their boxes again.
void reopen();
bool ended();

} // namespace WarningRelay
