// A chart page in a test wizard ("Jobs", the page, "After"), with the instrument simulator of a
// persona connected over TCP and a new job in the test's home folder.
#pragma once

#include "../TestHome.h"
#include "../wizard/HostWizard.h"

#include "jobs/Job.h"
#include "support/SimulatorFixture.h"
#include "SimulatorRunTrail.h"
#include "wizard/InstrumentParking.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

template <typename Page, typename Window = TestMainWindow>
class PageOnSimulatorFixture : public TestHome {
protected:
    void connectSimulator(const std::string& persona)
    {
        sim = std::make_unique<tessora::test::SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim->tcpPort), 1);
        ASSERT_NE(Zudiruv_Init(0, 0), 0);
        setHeadLowered(false);
    }

    // A connected instrument of no family; tests set the family's flags.
    static WizardInstrument connected()
    {
        WizardInstrument instrument;
        instrument.connectionExists = instrument.connected = true;
        return instrument;
    }

    // The shown window with the instrument and its wizard, on the first page; `hidden` pages are
    // reached only through the page.
    void hostPage(const QString& title, const WizardInstrument& instrument,
        const std::vector<HostWizard::MakeStep>& hidden = {})
    {
        window = std::make_unique<Window>();
        window->instrument = instrument;
        wizard = new HostWizard(window.get(), title,
            HostWizard::betweenDummies([](GBaseWizard* w) { return new Page(w); }, hidden));
        showOnWindow(*window, wizard);
    }

    // A new job in the home folder that the wizard owns.
    void newJob(const QString& name)
    {
        job = new Job(home.path());
        job->name = name;
        job->createDefaultTarget();
        wizard->job = job;
        wizard->ownsJob = true;
    }

    Page* page() const { return static_cast<Page*>(wizard->stepAt(1)); }

    // Next, and the page slid in.
    bool navigate(int timeoutMs)
    {
        QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
        window->next->click();
        return slid.wait(timeoutMs);
    }

    // The commands the simulator received, without their line ends.
    std::vector<std::string> commands() const { return receivedCommands(*sim); }

    void TearDown() override
    {
        window.reset();
        Zudiruv_CloseTcpConnection();
    }

    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    std::unique_ptr<Window> window;
    HostWizard* wizard = nullptr; // owned by the window's page stack
    Job* job = nullptr;           // owned by the wizard
};
