#include "foundation/InstrumentAtExit.h"

#include "kandrel/kandrel.h"
#include "kandrelvlt/kandrelvlt.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> closedInOrder{false};

// What hears the library while it closes the link at the exit. The program's own handlers log through
// Qt, whose global objects the exit is tearing down, so none of its code may run from here on; without
// any handler the library would write its reports (the closing command that fails on a unit already
// gone) on the program's standard error, which is the caller's.
int unheardError(const char*) { return 1; }
void unheardDebugMessage(const char*) {}

void closeWithoutCallbacks()
{
    if (closedInOrder.exchange(true))
        return;
    Zudiruv_SetErrorHandler(&unheardError);
    Zudiruv_SetDebugMessageHandler(&unheardDebugMessage);
    Zudiruv_SetDoEventsHandler(nullptr);
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
    Zudiruv_SetProgressor(nullptr);
    Zudiruv_VLT_SetErrorHandler(nullptr);
    Zudiruv_VLT_SetNoteHandler(nullptr);
    // The session ends with the display, perhaps with the instrument's link too: what runs stops,
    // and the close waits no longer than a cancelled command does.
    Zudiruv_Set_s_bCancel(1);
    Zudiruv_Close();
    // The link is closed: the last handlers go.
    Zudiruv_SetErrorHandler(nullptr);
    Zudiruv_SetDebugMessageHandler(nullptr);
}

} // namespace

void closeInstrumentAtExit()
{
    static const bool registered = std::atexit(closeWithoutCallbacks) == 0;
    (void)registered;
}

void instrumentClosedInOrder()
{
    closedInOrder = true;
}
