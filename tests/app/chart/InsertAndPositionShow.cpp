// Shows the insert-target and manual-positioning pages for several instrument families under an X
// server and saves a screenshot of each: usage InsertAndPositionShow <output folder>. HOME must be
// an empty folder. Connected scenes talk to the instrument simulator.
#include "ShowProgram.h"
#include "../wizard/HostWizard.h"

#include "chart/positioning/GStepInsertTarget.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "foundation/Constants.h"
#include "jobs/Job.h"
#include "support/SimulatorFixture.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// One screenshot to take. The loop in main runs prepare on the wizard before its step list is
// built, and afterEntry on the page once enterStep has returned; either may be empty and is then
// skipped.
struct Scene {
    const char* name;
    const char* persona; // empty: no instrument, the type name alone
    const char* typeName;
    bool insertPage;
    WizardInstrument instrument;
    std::function<void(GBaseWizard*)> prepare;
    std::function<void(GBaseStep*)> afterEntry = {};
};

} // namespace

// Runs every scene in its own window, one after another. A scene that fails doesn't stop the later
// ones; it only turns the exit code from 0 to 1, while 2 means that no scene was tried.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;

    WizardInstrument pivra;
    pivra.connectionExists = true;
    pivra.pivra = true;
    pivra.typeName = QStringLiteral("Zudiruv Pivra");
    WizardInstrument qmx;
    qmx.connectionExists = qmx.connected = qmx.qmx = true;
    WizardInstrument nox;
    nox.connectionExists = nox.connected = nox.nox = true;
    WizardInstrument table;
    // Shared by the T40, T50 and Pivra positioning scenes, which differ in the persona the
    // simulator is started with.
    table.connectionExists = table.connected = true;

    const Scene scenes[] = {
        {"insert-pivra", "", "Zudiruv Pivra", true, pivra, {}},
        {"insert-qmx", "qmx", "", true, qmx, {}},
        {"insert-nox", "nox", "", true, nox, {}},
        {"insert-unmeasured-pages", "qmx", "", true, qmx,
            [](GBaseWizard* w) {
                w->qrPageTracking = true;
                w->job->target->Number_of_Pages = 3;
                // With three pages and only page 2 in the set, pages 1 and 3 are the ones left to
                // measure.
                w->stepValues.insert(Constants::MeasuredPagesKey, QVariant::fromValue(QSet<int>{2}));
            }},
        {"positioning-qmx", "qmx", "", false, qmx,
            [](GBaseWizard* w) { w->job->setValue(QStringLiteral("Pos1"), QStringLiteral("900,200,300,200,300,900")); }},
        {"positioning-t40", "t40", "", false, table, {}},
        {"positioning-t50", "t50", "", false, table, {}},
        {"positioning-t50-second-corner", "t50", "", false, table, [](GBaseWizard* w) { w->job->target->Pos_Number = 1; },
            [](GBaseStep* step) { static_cast<GStepManualPositioning*>(step)->nextCornerBtnClicked(); }},
        {"positioning-pivra", "pivra", "", false, table, {}},
        {"positioning-qmx-new-job", "qmx", "", false, qmx, {}},
    };
    bool ok = true;
    for (const Scene& scene : scenes) {
        // Declared before the window, so it is destroyed after it: the simulator process object
        // outlives the widgets that may talk to it.
        std::unique_ptr<tessora::test::SimulatorProcess> sim;
        if (*scene.persona) {
            sim = std::make_unique<tessora::test::SimulatorProcess>(scene.persona);
            Zudiruv_Set_s_nEnableSocket(1);
            // The order matters: the port is used only once the process has started, and the
            // library is initialised only over an open connection.
            if (!sim->Started() || Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort) != 1 || !Zudiruv_Init(0, 0)) {
                std::fprintf(stderr, "%s: no simulator\n", scene.name);
                ok = false;
                continue;
            }
        }
        TestMainWindow window;
        window.instrument = scene.instrument;
        window.resize(900, 560);
        window.move(0, 0);
        // Filled in by the callback below through its reference capture, so the callback must have
        // run before enterStep is called on it.
        GBaseStep* step = nullptr;
        auto* wizard = new HostWizard(&window, [&](GBaseWizard* w) {
            w->jobKind = 3;
            w->job = new Job(QDir::homePath());
            w->job->name = QStringLiteral("Job1");
            w->job->createDefaultTarget();
            w->job->target->Target_Size_X = 100;
            w->job->target->Target_Size_Y = 100;
            if (scene.insertPage)
                step = new GStepInsertTarget(w);
            else
                step = new GStepManualPositioning(w);
            return step;
        });
        // Needs the job and target that the callback creates, and comes before buildStepList so
        // that the list is built from the changed values.
        if (scene.prepare)
            scene.prepare(wizard);
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        wizard->buildStepList();
        wizard->setActive(true);
        window.show();
        step->enterStep();
        if (scene.afterEntry)
            scene.afterEntry(step);
        // The grab stands left of && so that it still runs after an earlier failure, and one false
        // result sticks until the end.
        ok = show.grabScreen(QLatin1String(scene.name), {900, 560}) && ok;
        window.hide();
        if (sim)
            Zudiruv_CloseTcpConnection();
    }
    return ok ? 0 : 1;
}
