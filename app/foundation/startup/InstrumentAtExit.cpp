#include "foundation/InstrumentAtExit.h"

#include "kandrel/kandrel.h"
#include "kandrelvlt/kandrelvlt.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> closedInOrder{false};

void closeWithoutCallbacks()
{
    if (closedInOrder.exchange(true))
        return;
    // No code of the program may run from here on: the callbacks log through Qt, whose global
    // objects the exit is tearing down.
    Zudiruv_SetErrorHandler(nullptr);
    Zudiruv_SetDebugMessageHandler(nullptr);
    Zudiruv_SetDoEventsHandler(nullptr);
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
    Zudiruv_SetProgressor(nullptr);
    Zudiruv_VLT_SetErrorHandler(nullptr);
    Zudiruv_VLT_SetNoteHandler(nullptr);
    // The session ends with the display, perhaps with the instrument's link too: what runs stops,
    // and the close waits no longer than a cancelled command does.
    Zudiruv_Set_s_bCancel(1);
    Zudiruv_Close();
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
