// Tessora: start-up, event loop and shutdown.
#include "foundation/CommandLine.h"
#include "foundation/CommandLineHost.h"
#include "foundation/GivenJob.h"
#include "foundation/GApplication.h"
#include "foundation/InitDataThread.h"
#include "foundation/InstrumentAtExit.h"
#include "foundation/Language.h"
#include "foundation/Logs.h"
#include "foundation/ProgramEnd.h"
#include "foundation/PromptService.h"
#include "foundation/QtMessagesToLog.h"
#include "foundation/Settings.h"
#include "foundation/ShutdownSignals.h"
#include "foundation/StandardStreams.h"
#include "foundation/StartUpWarmUp.h"
#include "foundation/StoppedRun.h"
#include "foundation/VersionTexts.h"
#include "foundation/WarningRelay.h"
#include "foundation/LoadWindow.h"
#include "foundation/Task.h"
#include "foundation/UnattendedRun.h"
#include "evaluation/EvaluationColourTransforms.h"
#include "chart/camera/QrCodeReader.h"
#include "mainwindow/GTCPDiscoverer.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"

#include "kandrel/kandrel.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSurfaceFormat>
#include <QTranslator>

#include <exception>
#include <optional>

using TextPairs = QList<QPair<QString, QString>>;

namespace {

// A command-line run that cannot start ends before anything is made or shown.
int endBeforeStart(const QByteArray& outputLine)
{
    ProgramEnd::end(1, outputLine);
    return ProgramEnd::runMainLoop();
}

} // namespace

int main(int argc, char** argv)
{
    // Before any descriptor is opened: the signal pair and every file get numbers above the streams.
    keepStandardStreamsUsable();
    catchTerminationSignals();

    const QList<QByteArray> arguments = CommandLine::argumentsOf(argc, argv);
    const CommandLine commandLine = CommandLine::parse(arguments);
    // Every line of the run names its job as given.
    GivenJob::set(commandLine.givenJob);
    if (commandLine.commandLineMode()) {
        if (const QByteArray unmet = unmetCommandLineNeed(argc, argv); !unmet.isEmpty())
            return endBeforeStart(unmet);
        routeQtMessagesToLog();
        // A job file that cannot be read never turns the run into a session at the screen.
        if (commandLine.refusedJob) {
            commandLine.report();
            return endBeforeStart(commandLine.refusedJob->outputLine());
        }
    }
    // High-DPI scaling is always on in Qt 6.
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "windows:darkmode=0");
#endif
    QSurfaceFormat format;
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);

    GApplication app(argc, argv);
    const StartUpWarmUp imageFormats(loadImageFormatPlugins);
    const StartUpWarmUp fonts(fillFontDatabase);
    const StartUpWarmUp sessionBus(connectSessionBus);
    // From here on a session's end (SIGTERM) ends the program in order, also during start-up.
    quitOnTerminationSignals();
    // Until the window knows what kind of run this is, a signal only closes what is open (a box of
    // the command line); the end is decided before the main loop.
    setTerminationHandler([](int) { QCoreApplication::exit(0); });
    QTranslator qtTranslator;
    QTranslator programTranslator;
    const QString language = setupTranslators(qtTranslator, programTranslator);

    qRegisterMetaType<QrCodeParameters>("QrCodeParameters");
    qRegisterMetaType<QrCodeReader::Result>("QrCodeReader::Result");
    qRegisterMetaType<TextPairs>("QList<QPair<QString,QString>>");
    qRegisterMetaType<QMap<QString, TextPairs>>("QMap<QString,QList<QPair<QString,QString>>>");

    qRegisterMetaType<Task>("Task");

    // A command-line run answers its boxes itself, from the first (a refused measurement file) to the last.
    std::optional<UnattendedRun> unattended;
    if (commandLine.commandLineMode())
        unattended.emplace(commandLine.jobFile);
    commandLine.report();
    if (unattended)
        unattended->endOnFailures();

    Zudiruv_InitLibrary_d(1);
    Zudiruv_Set_s_pProgrammVersion(programVersionForDeviceLibrary().constData());
    // Also when Qt ends the program without returning from its event loop (a lost display).
    closeInstrumentAtExit();

    int exitCode = 0;
    {
        std::unique_ptr<Tessora> mainWindow = createMainWindow(commandLine);
        beginTcpDiscovererSpan();
        mainWindow->updateVersionLabels();
        Settings::storeUnlessHeld(Settings::Language, language);

        Tessora* window = mainWindow.get();
        InitDataThread initData([window] {
            // Reference readers convert CMYK through the transforms, built on first use.
            EvaluationColourTransforms::install();
            prepareMainWindowData(window);
        });
        QObject::connect(&initData, &QThread::finished, window, &Tessora::dataInitialized);
        // A start whose data take longer than this shows the start-up window while they load.
        constexpr int StartUpWindowDelayMs = 1000;
        showStartUpLoadWindowWhileLoading(window, &initData, StartUpWindowDelayMs);
        initData.start(QThread::InheritPriority);
        setTerminationHandler([window](int signal) { window->endSession(signal); });

        try {
            // A signal during start-up (a box's loop ended by it) leaves nothing to run.
            if (terminationRequested())
                StoppedRun::end(terminationSignal(), window->commandLineRun());
            // An end decided during start-up (a command-line run that cannot start) is honoured here.
            exitCode = ProgramEnd::runMainLoop();
            if (unattended)
                unattended->mainLoopEnded();
        } catch (const std::exception& e) {
            writeErrorLog(QString::asprintf("Application has crashed with %s exception.", e.what()));
            PromptService::critical(nullptr, QStringLiteral("Crash"), QStringLiteral("Application closed unexpectedly"));
            exitCode = 1;
        } catch (...) {
            writeErrorLog(QStringLiteral("Application has crashed with unknown exception."));
            PromptService::critical(nullptr, QStringLiteral("Crash"), QStringLiteral("Application closed unexpectedly"));
            exitCode = 1;
        }
        setTerminationHandler({});
        // No box is shown any more: a worker waiting for one gives up before the pages wait for it.
        WarningRelay::endAll();
        endTcpDiscovererSpan();
        writeLog(QStringLiteral("Tessora application exit code: ") + QString::number(exitCode), MessageLogKind);
        initData.wait();
    }
    // The main window's end closed the instrument.
    instrumentClosedInOrder();
    closeLoadWindow();
    return exitCode;
}
