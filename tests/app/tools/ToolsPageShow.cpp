// Shows the main window on its tools page at 1366x768, for screenshots: easy mode, advanced mode
// and a tool that is not in this build. A second argument "de" runs under a German locale.
#include "app/chart/ShowProgram.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/Settings.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "tools/ToolsWizard.h"
#include "wizard/WizardSteps.h"

#include <QLocale>

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    const QString suffix = argc > 2 ? QStringLiteral("-") + QString::fromLatin1(argv[2]) : QString();
    if (!suffix.isEmpty())
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Settings::setValue(Settings::ScreenshotViewer, true);
    std::unique_ptr<Tessora> window = createMainWindow(CommandLine{});
    prepareMainWindowData(window.get());
    window->setGeometry(0, 0, 1366, 768);
    window->show();
    emit window->ui.buttonTools->pressed();
    const QSize screen(1366, 768);
    bool ok = program.grabScreen(QStringLiteral("tools-easy") + suffix, screen);
    window->ui.pushButtonAdvanced->click();
    ok = program.grabScreen(QStringLiteral("tools-advanced") + suffix, screen) && ok;
    auto* tools = qobject_cast<ToolsWizard*>(window->page(Constants::ToolsWizardKey));
    if (!tools)
        return 1;
    tools->measurementsSelected();
    tools->stepStack()->finishSlide();
    ok = program.grabScreen(QStringLiteral("tools-not-available") + suffix, screen) && ok;
    return ok ? 0 : 1;
}
