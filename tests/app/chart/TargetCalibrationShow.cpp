// Shows the target-calibration page on the simulated pvq unit under an X server and saves a
// screenshot after the verification, one halfway through a calibration the unit answers after 3 s,
// and one after it: usage TargetCalibrationShow <output folder>. HOME must be an empty folder.
#include "ShowProgram.h"
#include "../wizard/HostWizard.h"

#include "ui_Step_TargetCalibration.h"

#include "chart/definition/GStepChartDefinition.h"
#include "chart/calibration/GStepTargetCalibration.h"
#include "chart/calibration/TargetCalibrationThread.h"
#include "foundation/Constants.h"
#include "jobs/Job.h"
#include "support/SimulatorFixture.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QTimer>

// Runs the calibration page in a host wizard against a live simulator link and looks at it at
// three moments. A setup step that fails ends the run at once with 2, 3 or 4. The later checks
// gather in ok, so a wrong text still lets the following screenshots be taken and turns the exit
// code into 1. The midway look comes from a timer set before the button is clicked, because the
// click returns only once the unit has answered.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    tessora::test::SimulatorProcess sim("qmx-pvq");
    // The 9 in the fifth reply line is over the limit, so the verdict must be that calibration is
    // necessary.
    if (!sim.Started() || sim.Control("apcmp APCMP|TARGET FOUND|MARKERS 4|DEVIATION|1 9 3|6 6") != "ok")
        return 3;
    Zudiruv_Set_s_nEnableSocket(1);
    if (Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort) != 1 || Zudiruv_Init(0, 0) == 0)
        return 4;

    TestMainWindow window;
    window.instrument.connectionExists = window.instrument.connected = true;
    window.instrument.pvq = window.instrument.pvqOrQmxVqType = true;
    window.resize(900, 560);
    window.move(0, 0);
    auto* wizard = new HostWizard(&window, Constants::CalibrationToolTitle,
        HostWizard::betweenDummies([](GBaseWizard* w) { return new GStepTargetCalibration(w); },
            {[](GBaseWizard* w) { return new GStepChartDefinition(w); }}));
    auto* chart = static_cast<GStepChartDefinition*>(wizard->findStep(StepKind::ChartDefinition));
    chart->calibrationTargetChosen = true;
    chart->calibrationTargetSizeX = 210;
    chart->calibrationTargetSizeY = 297;
    wizard->job = new Job(QDir::homePath());
    wizard->job->createDefaultTarget();
    wizard->ownsJob = true;
    showOnWindow(window, wizard);

    auto* page = static_cast<GStepTargetCalibration*>(wizard->stepAt(1));
    const auto state = [page] { return page->form()->lblCalibrationProcess->text(); };
    window.next->click();
    // A finished thread alone is not enough, as the label must also show its verdict. The null
    // test covers the time before the page has made its verifier.
    bool ok = expectShown(waitFor([&] { return page->verifier && page->verifier->isFinished()
                                       && state() == QLatin1String("Calibration is necessary, Sensing Unit calibration is available."); },
                         60000),
        "the verification's verdict");
    // The grab stands left of the && so that the picture is taken even when ok is already false.
    ok = show.grabScreen(QStringLiteral("verified"), {900, 560}) && ok;

    sim.Control("csu 3000 OK");
    // 1500 ms is half of the 3000 ms the unit waits, so this runs inside the click below while ok
    // and window are still alive.
    QTimer::singleShot(1500, page, [&] {
        ok = expectShown(state() == QLatin1String("Calibration in progress."), "the progress text midway") && ok;
        ok = expectShown(!window.next->isEnabled() && !window.previous->isEnabled() && !window.home->isEnabled()
                    && !page->form()->beginCalibration->isEnabled(), "navigation disabled midway") && ok;
        ok = show.grabScreen(QStringLiteral("calibrating"), {900, 560}) && ok;
    });
    page->form()->beginCalibration->click();
    ok = expectShown(state().startsWith(QLatin1String("Successful.")), "the success text") && ok;
    ok = show.grabScreen(QStringLiteral("calibrated"), {900, 560}) && ok;
    window.hide();
    Zudiruv_CloseTcpConnection();
    return ok ? 0 : 1;
}
