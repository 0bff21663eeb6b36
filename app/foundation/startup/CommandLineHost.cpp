#include "foundation/CommandLineHost.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace {

// The X display the run's pages would open, when its platform will be X's: named by "-platform xcb" or
// QT_QPA_PLATFORM=xcb (options after a colon), or by DISPLAY alone; null for any other platform.
QByteArray xDisplayToOpen(const QList<QByteArray>& arguments)
{
    const qsizetype named = arguments.indexOf("-platform");
    const QByteArray platform = named >= 0 && named + 1 < arguments.size() ? arguments.at(named + 1) : qgetenv("QT_QPA_PLATFORM");
    const bool x = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                      : platform == "xcb" || platform.startsWith("xcb:");
    if (!x)
        return {};
    const qsizetype display = arguments.indexOf("-display");
    return display >= 0 && display + 1 < arguments.size() ? arguments.at(display + 1) : qgetenv("DISPLAY");
}

} // namespace

QByteArray unmetCommandLineNeed(const QList<QByteArray>& arguments)
{
    if (qEnvironmentVariableIsEmpty("HOME"))
        return "ERROR\tHOME is not set: a command-line run keeps its data folder under the home folder.\n";
    const bool platformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || arguments.contains("-platform");
    if (!platformNamed && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "ERROR\tA command-line run needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set "
               "(without a desktop, set QT_QPA_PLATFORM=offscreen).\n";
    // Qt would abort the program on a display it cannot open: the run says so and ends instead.
    if (const QByteArray display = xDisplayToOpen(arguments); !display.isNull()) {
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        const bool opened = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        if (!opened)
            return "ERROR\tA command-line run cannot open the display \"" + display
                + "\" (without a desktop, set QT_QPA_PLATFORM=offscreen).\n";
    }
    return {};
}
