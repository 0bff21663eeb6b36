// The "Manual Measure" page in the spot panel's test wizard, with the device calls of its workers
// given by the test (a recording fake or the device library).
#pragma once

#include "SpotPanelFixture.h"

#include "spot/GStepManualMeasure.h"

#include "support/EventWait.h"

class ManualMeasureFixture : public SpotPanelFixture {
protected:
    // The page is built by each test, for its instrument.
    void SetUp() override { LibraryHome::SetUp(); }

    void makePage(SpotDeviceCalls& device, const WizardInstrument& instrument)
    {
        buildWizard([this, &device](GBaseWizard* w) { return page = new GStepManualMeasure(w, device); }, instrument);
        panel = page;
    }

    static WizardInstrument connected()
    {
        WizardInstrument instrument;
        instrument.connectionExists = instrument.connected = true;
        return instrument;
    }

    GStepManualMeasure* page = nullptr;
};
