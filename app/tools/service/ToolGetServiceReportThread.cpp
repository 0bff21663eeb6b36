/*
 * Runs one service report in a worker thread: run() installs the library's warning handler, makes
 * the blocking report call, puts the handlers back and signals the result with the path. Warnings
 * come in through the static callback, which turns them into a signal of the thread object. Since
 * run() is busy inside the library, cancel() is meant to be called from another thread.
 */
#include "tools/ToolGetServiceReportThread.h"

#include "foundation/InstrumentUse.h"
#include "foundation/Logs.h"

#include <QDebug>
#include <QFile>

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
    // Destroying a QThread that still runs ends the program, so deletion blocks here, without a
    // time limit, until run() has returned.
    wait();
    qDebug() << "Service report thread destroyed.";
}

int ToolGetServiceReportThread::warningCallback(const char* text, const char** arguments, void* context)
{
    // The pointers go out as they came, without a copy, so a receiver has to finish with them
    // before this callback returns.
    if (auto* thread = static_cast<ToolGetServiceReportThread*>(context))
        emit thread->displayZudiruvWarning(text, const_cast<char**>(arguments));
    return 0;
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
    const int result = Zudiruv_GetServiceReport(QFile::encodeName(filePath).constData(), mode);
    // The library holds a bare pointer to this object, so it is taken back before the thread can
    // end and be deleted.
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorCallback);
    emit serviceReportCreated(result, filePath);
}
