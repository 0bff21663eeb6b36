#include "foundation/CommandLineHost.h"

#include <QtGlobal>

QByteArray unmetCommandLineNeed(const QList<QByteArray>& arguments)
{
    if (qEnvironmentVariableIsEmpty("HOME"))
        return "ERROR\tHOME is not set: a command-line run keeps its data folder under the home folder.\n";
    const bool platformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || arguments.contains("-platform");
    if (!platformNamed && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "ERROR\tA command-line run needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set "
               "(without a desktop, set QT_QPA_PLATFORM=offscreen).\n";
    return {};
}
