/*
 * Keeps one warning box for the whole program and connects a worker's warning signal to it through
 * a waiting relay.
 */
#include "nox/UnitWarningRelay.h"

#include "foundation/GThread.h"

#include <QCoreApplication>

namespace UnitWarningRelay {

namespace {

WarningBox& installedBox()
{
    static WarningBox box;
    return box;
}

} // namespace

void setWarningBox(WarningBox box) { installedBox() = std::move(box); }

void attach(GThread& worker, const std::shared_ptr<std::atomic<bool>>& abandoned)
{
    // The box installed when the warning comes is the one shown.
    const WarningBox box = [](const char* text, char** arguments) {
        if (installedBox())
            installedBox()(text, arguments);
    };
    // The direct connection runs the relay in the thread that raises the warning, so that thread
    // does the waiting. With no box installed at this moment, one set later does not reach this
    // worker.
    QObject::connect(&worker, &GThread::displayZudiruvWarning, &worker,
                     WarningRelay::waitingRelay(QCoreApplication::instance(), installedBox() ? box : WarningBox{}, abandoned),
                     Qt::DirectConnection);
}

} // namespace UnitWarningRelay
