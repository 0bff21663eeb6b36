// The spot wizard's "Manual Measure" page: on table instruments the user drives the head with the
// position bars, the spin boxes or the arrow keys and presses Measure; handheld and vq units go into
// spot mode and every reading the operator takes at the unit becomes a spot; a job's command list
// runs unattended and cancellable. Calibration, the head, inserting and ejecting per family.
#pragma once

#include "spot/GSpotBaseMeasurement.h"
#include "spot/GThreadMeasureSpotMode.h"
#include "spot/GThreadSpotCmdlistInterpreter.h"

#include "wizard/WizardHost.h"

#include <QPair>

class QStringListModel;

// The ranges of the position bars by the table's model text, limits and position offsets.
struct SpotTableRanges {
    int maxX;
    int maxY;
};
SpotTableRanges spotTableRanges(const QString& model, int maxX, int maxY, int offsetX, int offsetY);

class GStepManualMeasure : public GSpotBaseMeasurement {
    Q_OBJECT

public:
    explicit GStepManualMeasure(GBaseWizard* wizard, SpotDeviceCalls& device = deviceLibrarySpotCalls());
    ~GStepManualMeasure() override;

    void enterStep() override;
    void leaveStep() override;
    void instrumentConnectionChanged(bool connected) override;
    bool storesReadingsOfLostLink() const override;

    void prepareStep();
    void updateTableRanges();
    void moveTo(int x, int y);
    void setControlsEnabled(bool enabled);

    // A key from the wizard (1 Up, 2 Down, 3 Left, 4 Right, Qt's Return and Enter); true when the
    // page acted on it. Refused while busy, in spot mode and while the user types in a field.
    bool keyPressed(int key);

    bool spotModeRunning() const { return spotModeThread.isRunning(); }
    GThreadSpotCmdlistInterpreter& commandInterpreter() { return interpreter; }

public slots:
    void addNewSpotMeasurement(int pos_x, int pos_y, QString measurementname, SpotReading reading);
    void highlightCommandInList(int index);
    void AbsoluteCalibration();
    void Measure();
    void EjectTarget();
    void InsertTarget();
    void RaiseLowerInstrumentHead();
    void sliderChanged();
    void verticalSliderAction(int action);
    void setXYControlsPos(int nXPos, int nYPos);
    void displayXYPos_CmdList(int x, int y);
    void startCmdListExecution();
    void cancelCmdListExecution();
    void cmdListExecutionFinished();
    void spinboxChanged();

private:
    WizardInstrument instrument() const;
    bool instrumentConnected() const;
    bool busy() const;
    void setBusy(bool on);
    bool automaticRun() const;
    // A pvq unit whose spectral unit does not answer: the main window disconnects.
    bool spectralUnitLost();
    // A reflection reading needs a valid white calibration: without one the user is asked to
    // calibrate first; false when nothing is to be measured.
    bool readyToMeasure();
    void stopSpotMode();
    // Spot mode on the units that read at the operator's key, as on entry.
    void startSpotModeWhereOffered();
    // The measurement condition and aperture a vq spectral unit takes from the job.
    void setUpSpectralUnit();
    // A new link holds the unit's own settings and none of the session the entry set up: the same
    // set-up again, and the fields show where the head stands now.
    void restoreSession();
    // The unit's table ranges and head position are shown (every unit but the vq ones).
    bool tableRangesShown() const;
    // The position fields drive the head on this unit (not on handheld and vq units, nor on the
    // T40, whose table only returns its sheet home).
    bool positionFieldsDriveHead() const;
    // The fields show where the head stands before a reading; false when they cannot.
    bool headAtShownPosition();
    void showHeadState();
    // The spots of a command-list run that did not finish are not kept.
    void discardSpots();
    // A command-line run whose command list stopped on a lost instrument: the readings taken are
    // stored all the same and the run ends naming the loss. False for any other end of a list.
    bool endRunOfLostLink();

    SpotDeviceCalls& device;
    GThreadMeasureSpotMode spotModeThread;
    GThreadSpotCmdlistInterpreter interpreter;
    QStringListModel* commandModel = nullptr;
    bool cancelCursorShown = false;
    // The command list was started and its end not handled yet.
    bool listToReport = false;
    // The run ends on a lost link: the unit is not asked any more.
    bool linkGone = false;
};
