// Shows the sensing-unit calibration opened from the tools page of the main window at 1366x768 on
// the simulated pvq unit, for screenshots: the tool's chart page, and its last page after a
// verification that asks for a calibration. Usage CalibrationToolShow <output folder>; HOME must
// be an empty folder.
#include "app/MainWindowOnSimulator.h"
#include "app/chart/ShowProgram.h"
#include "app/tools/CalibrationChartFixture.h"

#include "ui_Step_TargetCalibration.h"

#include "chart/calibration/CalibrationToolWizard.h"
#include "chart/calibration/GStepTargetCalibration.h"
#include "foundation/Constants.h"
#include "foundation/Utils.h"
#include "tools/ToolTile.h"
#include "tools/ToolsWizard.h"

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

// Takes three screenshots of the calibration tool while walking it from the tools page to its end,
// checking title, breadcrumb, layout and verdict on the way. Preparation comes first and in order:
// charts, simulator with its verification answer, connected window, tools page, wizard. A failure
// there returns its own code from 2 to 7, since nothing after it could work. Later checks are
// gathered in ok and give 1 at the end, so one failed check doesn't keep the remaining pictures
// from being taken.
int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    // The calibration target and a second chart that offers verification only.
    if (!layCalibrationChart(QStringLiteral("QMX vq Sensing Unit Calibration Target"))
        || !endtoend::write(Utils::GetTargetsFolder(Utils::SecondChartKind) + "/Gloss A4.xml",
                            "<settings><targetsize.x>210000</targetsize.x><targetsize.y>297000</targetsize.y></settings>"))
        return 3;
    tessora::test::SimulatorProcess sim("qmx-pvq");
    if (!sim.Started() || sim.Control("apcmp APCMP|TARGET FOUND|MARKERS 4|DEVIATION|1 2 3|6 9") != "ok")
        return 4;
    // Created after the simulator and so destroyed before it, on the early returns as well.
    std::unique_ptr<Tessora> window = mainWindowOnSimulator(sim);
    if (!mainWindowConnected(*window))
        return 5;
    window->setGeometry(0, 0, 1366, 768);
    window->show();
    emit window->ui.buttonTools->pressed();
    window->ui.pushButtonAdvanced->click();
    auto* tools = qobject_cast<ToolsWizard*>(window->page(Constants::ToolsWizardKey));
    if (!tools)
        return 6;
    // If no tile matches, nothing is clicked and the cast below gives null, which ends the program
    // with 7.
    for (ToolTile* tile : tools->allTiles())
        if (tile->toolTip() == QLatin1String("Calibrate Sensing Unit"))
            tile->click();
    auto* wizard = qobject_cast<CalibrationToolWizard*>(window->ui.stackedWidget->currentWidget());
    if (!wizard)
        return 7;
    const QSize screen(1366, 768);
    bool ok = expectShown(window->ui.labelWizardName->text() == Constants::CalibrationToolTitle, "the tool's title");
    // The call stands left of && ok on purpose: the other way round, an earlier failure would skip
    // the screenshot or check.
    ok = program.grabScreen(QStringLiteral("calibration-chart"), screen) && ok;
    ok = expectShown(window->ui.listWidgetStepIcons->currentItem() == wizard->stepAt(0)->titleItem,
                     "the breadcrumb marking the chart page")
         && ok;
    // A scroll area that isn't found counts as a failed check. The scroll bar's visibility means
    // something because the window is really shown.
    const auto* chartPage = wizard->stepAt(0)->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ok = expectShown(chartPage && !chartPage->verticalScrollBar()->isVisible(), "the chart page without scrolling") && ok;

    // The page must have arrived with Next enabled, or the picture could catch it mid-slide. The
    // 90 seconds are meant for the verification; the insert page shares the limit.
    const auto reach = [&](int index) {
        return waitFor([&] {
            return wizard->currentIndex == index && wizard->targetIndex == -1 && !wizard->stepBusy
                   && window->ui.buttonNext->isEnabled();
        }, 90000);
    };
    window->ui.buttonNext->click();
    ok = expectShown(reach(1), "the insert page") && ok;
    window->ui.buttonNext->click();
    ok = expectShown(reach(2), "the verification's end") && ok;
    auto* page = static_cast<GStepTargetCalibration*>(wizard->stepAt(2));
    ok = expectShown(page->form()->lblCalibrationProcess->text()
                    == QLatin1String("Calibration is necessary, Sensing Unit calibration is available."),
                "the verdict")
         && ok;
    ok = program.grabScreen(QStringLiteral("calibration-verified"), screen) && ok;
    // The verdict's text must not push the navigation out of the page area's sight.
    ok = expectShown(window->ui.buttonNext->visibleRegion().boundingRect() == window->ui.buttonNext->rect(),
                "the navigation in sight")
         && ok;
    window->ui.buttonNext->click();
    // The wizard pointer isn't used from here on, as Next on the last page ends the tool; the wait
    // looks at the window's current page instead.
    ok = expectShown(waitFor([&] { return window->ui.stackedWidget->currentWidget() == tools; }, 10000),
                "back on the tools page")
         && ok;
    ok = program.grabScreen(QStringLiteral("calibration-ended"), screen) && ok;
    window->hide();
    return ok ? 0 : 1;
}
