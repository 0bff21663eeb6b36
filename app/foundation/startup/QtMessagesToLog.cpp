#include "foundation/QtMessagesToLog.h"

#include "foundation/Logs.h"

#include <QString>

#include <cstdio>

namespace {

void toLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Writing the log may itself make Qt say something: that is not logged again.
    thread_local bool logging = false;
    if (!logging) {
        logging = true;
        writeLog(QStringLiteral("Qt: ") + message, MessageLogKind);
        logging = false;
    }
    if (type == QtFatalMsg) {
        std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
}

} // namespace

void routeQtMessagesToLog()
{
    qInstallMessageHandler(toLog);
}
