/*
 * Makes the library's blocking report call on a worker thread and ends the run with one
 * serviceReportCreated signal. For the length of the call it swaps the library's handlers, so that
 * warnings collect in heldWarnings; afterwards they are emitted if the report succeeded or written
 * to the log if it failed.
 */
#include "tools/ToolGetServiceReportThread.h"

#include "foundation/InstrumentUse.h"
#include "foundation/Logs.h"

#include <QDebug>
#include <QFile>

#include <vector>

#include <kandrel/errors.h>
#include <kandrel/service.h>
#include <kandrel/settings.h>

ToolGetServiceReportThread::ToolGetServiceReportThread(QString filePath, int mode)
    : filePath(std::move(filePath))
    , mode(mode)
{
}

ToolGetServiceReportThread::~ToolGetServiceReportThread()
{
    wait();
    qDebug() << "Service report thread destroyed.";
}

int ToolGetServiceReportThread::warningCallback(const char* text, const char** arguments, void* context)
{
    auto* thread = static_cast<ToolGetServiceReportThread*>(context);
    if (!thread)
        return 0;
    Warning warning{QByteArray(text ? text : ""), {}};
    for (const char** argument = arguments; argument && *argument; ++argument)
        warning.arguments << QByteArray(*argument);
    thread->heldWarnings << warning;
    return 0;
}

void ToolGetServiceReportThread::relayHeldWarnings()
{
    for (const Warning& warning : std::as_const(heldWarnings)) {
        std::vector<char*> arguments;
        for (const QByteArray& argument : warning.arguments)
            arguments.push_back(const_cast<char*>(argument.constData()));
        // Ends the array with null, the same form warningCallback reads. The pointers hold only
        // while the emit runs, so a receiver has to use or copy them before it returns.
        arguments.push_back(nullptr);
        emit displayZudiruvWarning(warning.text.constData(), arguments.data());
    }
}

void ToolGetServiceReportThread::cancel()
{
    Zudiruv_Set_s_bCancel(1);
}

void ToolGetServiceReportThread::run()
{
    const InstrumentUse use;
    // The program's error relay is off for the run, so the library's errors reach the user
    // through the warning boxes.
    Zudiruv_SetErrorHandler(nullptr);
    Zudiruv_SetWarningBoxHandler(&ToolGetServiceReportThread::warningCallback, this);
    heldWarnings.clear();
    // The error mask below keeps bits 8 to 15: 0x1234 gives 0x1200 and counts as a lost link,
    // 0x1305 gives 0x1300 and does not.
    const int result = Zudiruv_GetServiceReport(QFile::encodeName(filePath).constData(), mode);
    // The library numbers its communication errors (link lost, no answer) 0x12xx.
    const bool linkLost = result <= 0 && (Zudiruv_ErrorGetLast() & 0xFF00) == 0x1200;
    // Cleared before the thread object can go away, as the handler's context is this thread.
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorCallback);
    if (result > 0) {
        relayHeldWarnings();
    } else {
        for (const Warning& warning : std::as_const(heldWarnings)) {
            QString text = QString::fromLocal8Bit(warning.text);
            // Each argument fills the first %s left: "Unit %s: %s" with A and B becomes "Unit A:
            // B".
            for (const QByteArray& argument : warning.arguments)
                if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
                    text.replace(at, 2, QString::fromLocal8Bit(argument));
            writeErrorLog(QStringLiteral("Service report: ") + text.trimmed());
        }
    }
    heldWarnings.clear();
    emit serviceReportCreated(result, filePath, linkLost);
}
