// The device library's warnings raised in a unit page's worker (explorer transfer, screenshot
// import) reach the main window's warning box while the worker waits for it. Unlike a blocking
// queued connection, the worker stops waiting once its page is closing, so a page that waits for
// its worker can never wait for a box that cannot be shown.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class GThread;

namespace UnitWarningRelay {

using WarningBox = std::function<void(const char* text, char** arguments)>;

// The main window's warning box; none installed: warnings are only logged.
void setWarningBox(WarningBox box);

// Relays the worker's displayZudiruvWarning to the box in the GUI thread. Once `abandoned` reads
// true the worker gives up waiting and the warning is logged instead.
void attach(GThread& worker, const std::shared_ptr<std::atomic<bool>>& abandoned);

} // namespace UnitWarningRelay
