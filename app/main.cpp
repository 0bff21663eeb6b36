// Tessora: start-up, event loop and shutdown.
#include "foundation/CommandLine.h"
#include "foundation/GApplication.h"
#include "foundation/InitDataThread.h"
#include "foundation/Language.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/ShutdownSignals.h"
#include "foundation/VersionTexts.h"
#include "mainwindow/FormHostWindow.h"

#include "kandrel/kandrel.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSurfaceFormat>
#include <QTranslator>

#include <exception>

using TextPairs = QList<QPair<QString, QString>>;

int main(int argc, char** argv)
{
    // High-DPI scaling is always on in Qt 6.
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "windows:darkmode=0");
#endif
    QSurfaceFormat format;
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);

    GApplication app(argc, argv);
    QTranslator qtTranslator;
    QTranslator programTranslator;
    const QString language = setupTranslators(qtTranslator, programTranslator);

    qRegisterMetaType<TextPairs>("QList<QPair<QString,QString>>");
    qRegisterMetaType<QMap<QString, TextPairs>>("QMap<QString,QList<QPair<QString,QString>>>");

    const CommandLine commandLine = CommandLine::parse(app.arguments().mid(1));

    // Seam: the start-up load window comes with the load window.
    Zudiruv_InitLibrary_d(1);
    Zudiruv_Set_s_pProgrammVersion(programVersionForDeviceLibrary().constData());

    int exitCode = 0;
    {
        std::unique_ptr<QMainWindow> mainWindow = createMainWindow(commandLine.commandLineMode());
        auto* host = qobject_cast<FormHostWindow*>(mainWindow.get());
        if (host) {
            host->applyCommandLine(commandLine);
            host->updateVersionLabels();
        }
        Settings::setValue(Settings::Language, language);

        InitDataThread initData(mainWindow.get());
        QObject::connect(&initData, SIGNAL(finished()), mainWindow.get(), SLOT(dataInitialized()));
        initData.start(QThread::InheritPriority);
        quitOnTerminationSignals();

        try {
            exitCode = GApplication::exec();
        } catch (const std::exception& e) {
            writeErrorLog(QString::asprintf("Application has crashed with %s exception.", e.what()));
            PromptService::critical(nullptr, QStringLiteral("Crash"), QStringLiteral("Application closed unexpectedly"));
            exitCode = 1;
        } catch (...) {
            writeErrorLog(QStringLiteral("Application has crashed with unknown exception."));
            PromptService::critical(nullptr, QStringLiteral("Crash"), QStringLiteral("Application closed unexpectedly"));
            exitCode = 1;
        }
        writeLog(QStringLiteral("Tessora application exit code: ") + QString::number(exitCode), MessageLogKind);
        initData.wait();
    }
    return exitCode;
}
