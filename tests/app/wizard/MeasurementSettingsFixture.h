// A main window whose instrument answers come from a fixed description or from the program's real
// connection, and a wizard of two pages whose second is the measurement-settings page.
#pragma once

#include "TestWizard.h"

#include "wizard/GStepMeasurementSettings.h"

#include "jobs/ChartTemplate.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/TessoraWizardHost.h"

#include <vector>

// Each answer has two sources, and live chooses between them for both at once: the program's own
// description of its connection when set, the values a test assigned when not. The test may change
// those values between wizards.
class SettingsHost : public TestMainWindow {
public:
    WizardInstrument connectedInstrument() const override { return live ? describeInstrumentForWizards() : instrument; }
    // The leading colons reach the program's free function; without them the name would find this
    // override and call itself without end.
    PositioningFirmware positioningFirmware() const override { return live ? ::positioningFirmware() : firmware; }

    bool live = false;
    PositioningFirmware firmware = PositioningFirmware::NoPvqUnit;
};

class MeasurementSettingsHostWizard : public GBaseWizard {
public:
    MeasurementSettingsHostWizard(QWidget* mainWindow, int kind, GJobsManager* manager = nullptr)
        : GBaseWizard(mainWindow, QStringLiteral("Settings wizard"))
    {
        jobKind = kind;
        hasOwnJobsManager = manager != nullptr;
        ownJobsManager = manager;
        job = new Job(QString());
        job->kind = kind;
        job->createDefaultTarget();
        // Comes last because the pages are built here, when the job and its default target already
        // exist.
        createSteps(false);
    }

    // The cast is unchecked and holds because createSteps puts the dummy page at index 0.
    GStepMeasurementSettings* page() const { return static_cast<GStepMeasurementSettings*>(stepAt(1)); }
    Ui::StepMeasurementSettings& ui() const { return page()->ui; }
    ZudiruvTarget& target() const { return *job->target; }
    void dispatchGEvent(GEvent event, QObject*) override { events.push_back(event.subType); }
    void keyPressed(int, bool) override {}

    std::vector<int> events;

protected:
    void createSteps(bool keepFirst) override
    {
        if (!keepFirst)
            addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        addStep(new GStepMeasurementSettings(this), AllModes);
    }
};
