// The spot workflow: the job list with the handheld units' mirrors, the measurement settings,
// inserting the target, measuring spots by hand, by command list or on a handheld unit, viewing a
// unit's spot files, and saving the spots with the job.
#pragma once

#include "wizard/JobListWizard.h"

class GStepSpotFinalize;

class GSpotWizard : public JobListWizard {
    Q_OBJECT

public:
    // The page masks, in stack order.
    enum Mask : quint16 {
        JobListMask = 127,
        MeasurementSettingsMask = 10,
        InsertTargetMask = 76,
        ManualMeasureMask = 76,
        ViewMeasurementMask = 48,
        FinalizeMask = 63,
        // A command-line run shows Finalize only in advanced mode with a local job.
        CommandLineFinalizeMask = 8,
    };

    // Without a main window it builds no pages.
    explicit GSpotWizard(QWidget* mainWindow);

    void dispatchGEvent(GEvent event, QObject* watched) override;
    // Keys act on their press only: one keystroke moves the head once, Return measures once.
    void keyPressed(int key, bool released) override;
    void prepareJobSave(bool saveAs) override;

    GStepSpotFinalize* finalizeStep() const;

public slots:
    void InstrumentConnectionEnd(bool connected) override;

protected:
    void createFollowingSteps() override;
};
