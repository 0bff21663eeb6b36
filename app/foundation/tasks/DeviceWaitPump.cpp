/*
 * Counts nested scopes so that the outermost one installs the device library's do-events handler
 * and its end removes it.
 */
#include "foundation/DeviceWaitPump.h"

#include "kandrel/errors.h"

#include <QCoreApplication>

namespace {

int depth = 0;

void paintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

DeviceWaitPump::DeviceWaitPump()
{
    if (depth++ == 0)
        Zudiruv_SetDoEventsHandler(&paintPending);
    // Nested scopes paint here too, showing what is already pending before any device wait.
    paintPending();
}

DeviceWaitPump::~DeviceWaitPump()
{
    if (--depth == 0)
        Zudiruv_SetDoEventsHandler(nullptr);
}

bool DeviceWaitPump::active() { return depth > 0; }
