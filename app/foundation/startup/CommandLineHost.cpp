#include "foundation/CommandLineHost.h"

#include "foundation/QtPlatforms.h"

#include <QList>
#include <QtGlobal>

namespace {

// Qt takes its "-platform" option before QT_QPA_PLATFORM: a list named there is cut to the platform
// that opens in the arguments Qt reads. The text outlives the application, as argv does.
void nameOnlyPlatformInOption(int argc, char** argv, const QByteArray& platform)
{
    static QByteArray steered;
    for (int i = argc - 2; i >= 1; --i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0) {
            steered = platform;
            argv[i + 1] = steered.data();
            return;
        }
    }
}

} // namespace

QByteArray unmetCommandLineNeed(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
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
    if (!causes.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform);
        nameOnlyPlatformInOption(argc, argv, platform);
    }
    return {};
}
