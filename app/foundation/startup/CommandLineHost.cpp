#include "foundation/CommandLineHost.h"

#include "foundation/QtPlatforms.h"

#include <QtGlobal>

QByteArray unmetCommandLineNeed(const QList<QByteArray>& arguments)
{
    if (qEnvironmentVariableIsEmpty("HOME"))
        return "ERROR\tHOME is not set: a command-line run keeps its data folder under the home folder.\n";
    // Qt would abort the program when no platform it tries opens: the run says why and ends instead.
    QStringList causes;
    const QByteArray platform = firstOpenablePlatform(arguments, &causes);
    if (platform.isEmpty())
        return "ERROR\tA command-line run needs a display: " + causes.join(QStringLiteral("; ")).toLocal8Bit()
            + " (without a desktop, set QT_QPA_PLATFORM=offscreen).\n";
    // Qt would try the platforms before it again, and wait for ever on a Wayland display that takes
    // the connection and stalls: the run goes on with the one that opens, as without the others.
    if (!causes.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    return {};
}
