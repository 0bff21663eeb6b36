#include "foundation/CommandLineHost.h"

#include "foundation/QtPlatforms.h"

#include <QtGlobal>

QByteArray unmetCommandLineNeed(const QList<QByteArray>& arguments)
{
    if (qEnvironmentVariableIsEmpty("HOME"))
        return "ERROR\tHOME is not set: a command-line run keeps its data folder under the home folder.\n";
    // Qt would abort the program when no platform it tries opens: the run says why and ends instead.
    if (const QStringList causes = unopenablePlatforms(arguments); !causes.isEmpty())
        return "ERROR\tA command-line run needs a display: " + causes.join(QStringLiteral("; ")).toLocal8Bit()
            + " (without a desktop, set QT_QPA_PLATFORM=offscreen).\n";
    return {};
}
