/*
 * Measures spots with the connected instrument in three ways: by button or key at the head
 * position shown, through a worker waiting for readings in spot mode, or through a worker running
 * the job's command list. All three end in addNewSpotMeasurement, which checks a reading and adds
 * it to the list of the base page. The busy flag lives in the wizard and, with checks for running
 * workers, keeps the GUI thread out of the instrument library while a worker is in it. Workers are
 * therefore stopped or waited for before the page is left, destroyed or moves the table.
 */
#include "spot/GStepManualMeasure.h"

#include "spot/SpotTexts.h"

#include "chart/measuring/ReadingPlausibility.h"

#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"
#include "wizard/JobMeasurementSession.h"
#include "wizard/WizardHost.h"

#include "jobs/Job.h"

#include "foundation/InstrumentModelWords.h"
#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"

#include "kandrel/calibration.h"
#include "kandrel/camera.h"
#include "kandrel/formats.h"
#include "kandrel/link.h"
#include "kandrel/measure.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPoint>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>

namespace {

// Keys as the main window passes them to the wizards.
enum WizardKey { KeyUp = 1, KeyDown = 2, KeyLeft = 3, KeyRight = 4 };
// One arrow key press moves a bar, and through sliderChanged the head, by this many position
// units.
constexpr int kKeyStep = 5;
constexpr int kBarPageStep = 5;
// The Y range of sheet-fed tables whose maximum is not the sheet's length.
constexpr int kSheetRangeY = 3000;
constexpr int kEjectTimeoutSeconds = 300;

QString modelText()
{
    return deviceModelText();
}

// Qt stacks override cursors, so each one set needs its own restore. Tying the pair to a scope
// keeps it balanced on early returns.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Gives the range the position fields offer. With maxX 600 and offsetX 20, a T50 or Qmx table gets
// 580, because measuring adds the offset to the position, while a T100 table gets the full 600.
// Other models keep maxX and take the fixed sheet range for Y.
SpotTableRanges spotTableRanges(const QString& model, int maxX, int maxY, int offsetX, int offsetY)
{
    using ModelWords::Case;
    if (ModelWords::hasT100(model, Case::Exact))
        return {maxX, maxY};
    if (ModelWords::hasT50(model, Case::Exact) || ModelWords::hasQmx(model, Case::Exact))
        return {maxX - offsetX, maxY - offsetY};
    return {maxX, kSheetRangeY};
}

GStepManualMeasure::GStepManualMeasure(GBaseWizard* wizard, SpotDeviceCalls& device)
    : GSpotBaseMeasurement(tr("Manual Measure"), wizard)
    , device(device)
    , spotModeThread(device)
    , interpreter(device)
{
    ui.groupBoxSpotMeasurementFile->hide();
    ui.pushButtonRelative->hide();
    ui.pushButtonCancelCommands->setEnabled(false);
    // Without tracking a bar reports its value when the drag ends, so the head makes one move and
    // not one for each step of the drag.
    ui.horizontalScrollBar->setTracking(false);
    ui.verticalScrollBar->setTracking(false);
    // Without keyboard tracking a typed 120 moves the head once, on Enter or loss of focus, and
    // not to 1, 12 and then 120.
    ui.spinBoxXValue->setKeyboardTracking(false);
    ui.spinBoxYValue->setKeyboardTracking(false);

    connect(ui.pushButtonMeasure, &QAbstractButton::clicked, this, &GStepManualMeasure::Measure);
    connect(ui.pushButtonEjectTarget, &QAbstractButton::clicked, this, &GStepManualMeasure::EjectTarget);
    connect(ui.pushButtonInsertTarget, &QAbstractButton::clicked, this, &GStepManualMeasure::InsertTarget);
    connect(ui.pushButtonMeasuringHead, &QAbstractButton::clicked, this, &GStepManualMeasure::RaiseLowerInstrumentHead);
    connect(ui.pushButtonAbsolute, &QAbstractButton::clicked, this, &GStepManualMeasure::AbsoluteCalibration);
    connect(ui.horizontalScrollBar, &QScrollBar::valueChanged, this, &GStepManualMeasure::sliderChanged);
    connect(ui.verticalScrollBar, &QScrollBar::valueChanged, this, &GStepManualMeasure::sliderChanged);
    connect(ui.verticalScrollBar, &QScrollBar::actionTriggered, this, &GStepManualMeasure::verticalSliderAction);
    connect(ui.spinBoxXValue, &QSpinBox::valueChanged, this, &GStepManualMeasure::spinboxChanged);
    connect(ui.spinBoxYValue, &QSpinBox::valueChanged, this, &GStepManualMeasure::spinboxChanged);
    connect(&spotModeThread, &GThreadMeasureSpotMode::newSpotMeasurement, this,
            &GStepManualMeasure::addNewSpotMeasurement);
    connect(ui.pushButtonExecuteCommands, &QAbstractButton::clicked, this, &GStepManualMeasure::startCmdListExecution);
    connect(ui.pushButtonCancelCommands, &QAbstractButton::clicked, this, &GStepManualMeasure::cancelCmdListExecution);
    // This page lives in the GUI thread, so what the worker emits while running arrives queued and
    // the slots may touch the widgets.
    connect(&interpreter, &QThread::finished, this, &GStepManualMeasure::cmdListExecutionFinished);
    connect(&interpreter, &GThreadSpotCmdlistInterpreter::newMeasurement, this,
            &GStepManualMeasure::addNewSpotMeasurement);
    connect(&interpreter, &GThreadSpotCmdlistInterpreter::executingCommand, this,
            &GStepManualMeasure::highlightCommandInList);
    connect(&interpreter, &GThreadSpotCmdlistInterpreter::positionChanged, this,
            &GStepManualMeasure::displayXYPos_CmdList);
}

GStepManualMeasure::~GStepManualMeasure()
{
    stopSpotMode();
    if (interpreter.isRunning()) {
        // Nobody is left to answer: let the run end at once.
        {
            // The flag is changed under the mutex and the condition woken afterwards, so a worker
            // waiting at its end sees the new value and can return. Otherwise the wait below would
            // not end.
            QMutexLocker lock(&interpreter.mutex);
            interpreter.holdFinish = false;
        }
        interpreter.finishCondition.wakeAll();
        interpreter.requestInterruption();
        device.setCancelFlag(1);
        interpreter.wait();
        // The device is held by reference and outlives the page, so the flag is taken back once
        // the worker has ended; left set, it would meet the next user of the device.
        device.setCancelFlag(0);
    }
    ClearPatches();
    clearSpotList();
}

WizardInstrument GStepManualMeasure::instrument() const
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    return host ? host->connectedInstrument() : WizardInstrument{};
}

bool GStepManualMeasure::instrumentConnected() const
{
    return instrument().connected;
}

bool GStepManualMeasure::busy() const
{
    return wizard && wizard->stepBusy;
}

// The flag belongs to the wizard, where GSpotWizard::keyPressed reads it too. Without a wizard it
// is not kept, and busy() answers false.
void GStepManualMeasure::setBusy(bool on)
{
    if (wizard)
        wizard->stepBusy = on;
}

bool GStepManualMeasure::automaticRun() const
{
    return wizard && (wizard->oneClickRun || wizard->commandLineRun);
}

// Returns true only when a pvq unit is listed as connected but no longer answers; it has then
// already told the base step and disabled the controls. Callers give up on true.
bool GStepManualMeasure::spectralUnitLost()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    // A unit whose link is gone has nothing to answer with.
    if (linkGone || !instrument().pvq || !host || host->checkGvCommand())
        return false;
    GBaseStep::spectralUnitDetached();
    instrumentConnectionChanged(false);
    return true;
}

void GStepManualMeasure::showHeadState()
{
    ui.pushButtonMeasuringHead->setText(headLowered() ? tr("Move head up") : tr("Move head down"));
}

// Also sets the busy flag to the opposite, so methods have to test busy() before calling it, and
// each early return after disabling has to enable again. The cancel button is left out on purpose
// of this list's effect: it keeps its own state during a command list.
void GStepManualMeasure::setControlsEnabled(bool enabled)
{
    setBusy(!enabled);
    for (QWidget* control : std::initializer_list<QWidget*>{ui.horizontalScrollBar, ui.verticalScrollBar,
             ui.pushButtonMeasure, ui.pushButtonAbsolute, ui.pushButtonRelative, ui.pushButtonMeasuringHead,
             ui.pushButtonInsertTarget, ui.pushButtonEjectTarget, ui.pushButtonExecuteCommands})
        control->setEnabled(enabled);
    ui.spinBoxXValue->setReadOnly(!enabled);
    ui.spinBoxYValue->setReadOnly(!enabled);
}

void GStepManualMeasure::enterStep()
{
    const WizardInstrument unit = instrument();
    ui.groupBoxCalibrate->setVisible(!unit.nox);
    // The instrument is set up completely before a worker starts below, since preparing and a
    // running worker would both use the library.
    prepareStep();
    if (wizard && wizard->oneClickRun && activeLoadWindow)
        closeLoadWindow();

    Job* job = wizard ? wizard->job : nullptr;
    ui.labelSpotModeHint->setVisible(unit.connected && (unit.nox || unit.vqSpectralUnit));
    if (unit.connected && (unit.nox || unit.vqSpectralUnit)) {
        startSpotModeWhereOffered();
    } else if (unit.connected && unit.pvq) {
        if (job && job->target)
            Zudiruv_ResetImage(job->target);
        // A command list starts by itself only in an automatic run; otherwise it waits for the
        // execute button.
        if (job && !job->commandList.isEmpty() && automaticRun())
            startCmdListExecution();
    }
}

void GStepManualMeasure::startSpotModeWhereOffered()
{
    const WizardInstrument unit = instrument();
    // A running worker makes this a no-op, so both enterStep and restoreSession may call it.
    if (!unit.connected || !(unit.nox || unit.vqSpectralUnit) || spotModeThread.isRunning())
        return;
    Job* job = wizard ? wizard->job : nullptr;
    ui.groupBoxPositionOnPatch->hide();
    // Spot mode is enabled before the thread that waits for its readings starts.
    Zudiruv_EnableSpotMode(job && job->target ? job->target->Measurement_Condition : 0);
    spotModeThread.start();
}

void GStepManualMeasure::setUpSpectralUnit()
{
    Job* job = wizard ? wizard->job : nullptr;
    ZudiruvTarget* jobTarget = job ? job->target : nullptr;
    if (!instrument().vqSpectralUnit || !jobTarget)
        return;
    setBusy(true);
    // A measurement condition of 2 is sent as "SMC=2" with a carriage return.
    const QByteArray condition = "SMC=" + QByteArray::number(jobTarget->Measurement_Condition) + "\r";
    Zudiruv_SendCommand(condition.constData());
    // An aperture of 0 in the job is sent as 6. The value is then read back, so Aperture_mm holds
    // what the unit reports and not what was asked for.
    Zudiruv_SetAperture(jobTarget->Measuring_Aperture == 0 ? 6 : jobTarget->Measuring_Aperture);
    jobTarget->Aperture_mm = Zudiruv_GetAperture();
    setBusy(false);
}

// These are the units for which prepareStep calls updateTableRanges; the two conditions have to
// change together, or a new link would leave the fields with old ranges.
bool GStepManualMeasure::tableRangesShown() const
{
    const WizardInstrument unit = instrument();
    return unit.connected && (unit.pivra || unit.qmx || unit.nox || !(unit.vqNonQmx || unit.vqSpectralUnit));
}

// Nox units have their bars disabled, and moveTo ignores the requested position on a T40, so for
// these the fields say nothing binding about the head.
bool GStepManualMeasure::positionFieldsDriveHead() const
{
    return tableRangesShown() && !instrument().nox && !ModelWords::hasT40(modelText(), ModelWords::Case::Exact);
}

// Brings a newly linked unit back to the state the page expects. Spot mode comes last because it
// starts a worker, after which this thread has to stay out of the library.
void GStepManualMeasure::restoreSession()
{
    Job* job = wizard ? wizard->job : nullptr;
    if (job && job->target)
        restoreInsertedSession(*job->target, instrument());
    setUpSpectralUnit();
    applyJobSession();
    if (tableRangesShown())
        updateTableRanges();
    startSpotModeWhereOffered();
}

// Sets up the unit, lets the base page load or rebuild the spots, and then shows the controls that
// suit the unit and the job. enterStep calls it before any worker is started.
void GStepManualMeasure::prepareStep()
{
    const WizardInstrument unit = instrument();
    Job* job = wizard ? wizard->job : nullptr;

    setUpSpectralUnit();

    // The panel's own enter: measuring mode, delta E formula and tolerance, display settings,
    // diagram, and the spot list loaded or shown again.
    GSpotBaseMeasurement::enterStep();

    const QString model = modelText();
    using ModelWords::Case;
    if (Zudiruv_Get_MeasuringMode() == 1)
        ui.labelMeasuringModeValue->setText(tr("Reflection"));
    else if (ModelWords::hasT40(model, Case::Exact) || ModelWords::hasPivra(model, Case::Exact))
        ui.labelMeasuringModeValue->setText(tr("Transmission - %1").arg(tr("Absolute")));
    else
        ui.labelMeasuringModeValue->setText(tr("Transmission"));

    showHeadState();
    ui.groupBoxMeasurement->show();

    if (unit.connected) {
        // The first matching kind decides, so a unit that carries several of these flags gets the
        // controls of the earliest branch.
        if (unit.pivra) {
            updateTableRanges();
            ui.pushButtonEjectTarget->show();
            ui.pushButtonInsertTarget->show();
            ui.pushButtonMeasuringHead->hide();
        } else if (unit.qmx) {
            updateTableRanges();
            ui.pushButtonEjectTarget->hide();
            ui.pushButtonInsertTarget->hide();
            ui.pushButtonMeasuringHead->show();
        } else if (unit.nox) {
            updateTableRanges();
            for (QWidget* w : std::initializer_list<QWidget*>{ui.pushButtonEjectTarget, ui.pushButtonInsertTarget,
                     ui.pushButtonMeasuringHead})
                w->hide();
            for (QWidget* w : std::initializer_list<QWidget*>{ui.labelXValue, ui.labelYValue, ui.label,
                     ui.horizontalScrollBar, ui.verticalScrollBar})
                w->setEnabled(false);
        } else if (unit.vqNonQmx || unit.vqSpectralUnit) {
            ui.pushButtonMeasure->show();
            for (QWidget* w : std::initializer_list<QWidget*>{ui.pushButtonEjectTarget, ui.pushButtonInsertTarget,
                     ui.pushButtonMeasuringHead})
                w->hide();
            if (unit.vqSpectralUnit)
                ui.groupBoxCalibrate->hide();
        } else {
            // The T-series tables: their own ranges from the start, not the form's until an eject.
            updateTableRanges();
        }
        ui.groupBoxCommandList->setVisible(unit.pvq);
    }

    const QStringList commands = job ? job->commandList : QStringList();
    // Without a command list the page is for measuring by hand. With one, the manual buttons are
    // hidden and the interpreter gets its copy of the commands, which has to happen before it is
    // started.
    if (commands.isEmpty()) {
        ui.pushButtonExecuteCommands->setEnabled(false);
        ui.pushButtonMeasure->setEnabled(true);
        ui.groupBoxCommandList->hide();
    } else {
        if (!commandModel) {
            commandModel = new QStringListModel(this);
            ui.listViewCommandList->setModel(commandModel);
        }
        commandModel->setStringList(commands);
        interpreter.commands = commands;
        ui.pushButtonMeasure->hide();
        ui.pushButtonAddSpot->hide();
        ui.btnCopyClipboard->hide();
    }

    // In an automatic run the list starts without the operator, so cancelling is the control left
    // to them.
    if (unit.pvq && !commands.isEmpty() && automaticRun()) {
        ui.groupBoxCalibrate->setEnabled(false);
        ui.pushButtonMeasuringHead->setEnabled(false);
        ui.pushButtonExecuteCommands->setEnabled(false);
        ui.pushButtonCancelCommands->setEnabled(true);
    }
}

void GStepManualMeasure::updateTableRanges()
{
    setBusy(true);
    const int x = device.xpos();
    const int y = device.ypos();
    const SpotTableRanges ranges =
        spotTableRanges(modelText(), device.maxX(), device.maxY(), device.offsetX(), device.offsetY());
    for (QScrollBar* bar : {ui.horizontalScrollBar, ui.verticalScrollBar})
        bar->setPageStep(kBarPageStep);
    {
        // Narrowing a range clamps the current value and emits valueChanged: a bar at 500 given a
        // maximum of 400 would jump to 400 and drive the head there. The blockers prevent that
        // while the ranges change.
        const QSignalBlocker h(ui.horizontalScrollBar), v(ui.verticalScrollBar), sx(ui.spinBoxXValue),
            sy(ui.spinBoxYValue);
        ui.horizontalScrollBar->setRange(0, ranges.maxX);
        ui.verticalScrollBar->setRange(0, ranges.maxY);
        ui.spinBoxXValue->setRange(0, ranges.maxX);
        ui.spinBoxYValue->setRange(0, ranges.maxY);
    }
    setXYControlsPos(x, y);
    setBusy(false);
}

// Shows a position without moving anything, which is why all four controls are blocked. The
// vertical bar runs the other way: with a maximum of 3000, a Y of 200 puts it at 2800.
void GStepManualMeasure::setXYControlsPos(int nXPos, int nYPos)
{
    const QSignalBlocker h(ui.horizontalScrollBar), v(ui.verticalScrollBar), sx(ui.spinBoxXValue),
        sy(ui.spinBoxYValue);
    // std::clamp needs an upper bound not below the lower one, so a negative maximum from the
    // device is raised to 0.
    const int x = std::clamp(nXPos, 0, std::max(0, device.maxX()));
    const int y = std::clamp(nYPos, 0, std::max(0, device.maxY()));
    ui.spinBoxXValue->setValue(x);
    ui.spinBoxYValue->setValue(y);
    ui.horizontalScrollBar->setValue(x);
    ui.verticalScrollBar->setValue(ui.verticalScrollBar->maximum() - y);
}

// Moves the head if the library is free; a refused move is dropped without a message. The target
// position is limited to the device's own maximum, not to the range of the fields.
void GStepManualMeasure::moveTo(int x, int y)
{
    // Never beside a worker in the library: the command list or the spot-mode wait.
    if (!instrumentConnected() || busy() || interpreter.isRunning() || spotModeThread.isRunning())
        return;
    WaitCursor cursor;
    setControlsEnabled(false);
    if (ModelWords::hasT40(modelText(), ModelWords::Case::Exact)) {
        // This table only returns its sheet home; the requested position is not used.
        const QByteArray back = "GL=PR" + QByteArray::number(-device.xpos()) + ",0\r";
        // The move is relative: at an X position of 150 the first command is GL=PR-150,0, which
        // takes the table to 0, and the second one goes from there to the home position.
        Zudiruv_SendCommand(back.constData());
        const QByteArray home = "GL=PR" + QByteArray::number(Zudiruv_Get_s_nXYTableHomeX()) + ",0\r";
        Zudiruv_SendCommand(home.constData());
    } else {
        device.moveAbsolute(std::clamp(x, 0, std::max(0, device.maxX())), std::clamp(y, 0, std::max(0, device.maxY())));
    }
    setControlsEnabled(true);
}

void GStepManualMeasure::sliderChanged()
{
    const int x = ui.horizontalScrollBar->value();
    // Undoes the inversion of the vertical bar: a value of 2800 with a maximum of 3000 is a Y of
    // 200.
    const int y = ui.verticalScrollBar->maximum() - ui.verticalScrollBar->value();
    moveTo(x, y);
    // The control that was moved has its value already; this brings the others to the same
    // position.
    setXYControlsPos(x, y);
}

void GStepManualMeasure::spinboxChanged()
{
    const int x = ui.spinBoxXValue->value();
    const int y = ui.spinBoxYValue->value();
    moveTo(x, y);
    setXYControlsPos(x, y);
}

void GStepManualMeasure::verticalSliderAction(int action)
{
    if (busy())
        return;
    QScrollBar* bar = ui.verticalScrollBar;
    if (action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderSingleStepSub) {
        // The bar shows Y inverted: its arrow that raises the value lowers Y, so the step is
        // reversed before the bar applies it; the bar's own step then changes nothing more.
        const QSignalBlocker block(bar);
        // With a maximum of 3000 and a single step of 1, the adding arrow takes the bar from 2800
        // to 2799, which raises Y from 200 to 201.
        const int value = action == QAbstractSlider::SliderSingleStepAdd ? bar->value() - bar->singleStep()
                                                                          : bar->value() + bar->singleStep();
        bar->setValue(value);
        bar->setSliderPosition(value);
        // The blocker swallowed the bar's valueChanged, so the move has to be started by hand.
        sliderChanged();
    }
    // Other actions arrive as the bar's valueChanged once applied.
}

void GStepManualMeasure::displayXYPos_CmdList(int x, int y)
{
    // The positions reported by the command list include the measuring offset, the fields do not:
    // a reported 130 with an offset of 30 is shown as 100.
    setXYControlsPos(x - device.offsetX(), y - device.offsetY());
}

// Returns whether the key was used. Position fields and editable text fields keep their keys while
// they have the focus, so that typing a number or a name does not move the head or measure.
bool GStepManualMeasure::keyPressed(int key)
{
    if (busy() || spotModeThread.isRunning() || ui.spinBoxXValue->hasFocus() || ui.spinBoxYValue->hasFocus())
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && !edit->isReadOnly())
        return false;
    switch (key) {
    case KeyDown:
        // Raising the inverted bar lowers Y: from 2800 to 2805 with a maximum of 3000, Y goes from
        // 200 to 195. The move itself follows from the bar's valueChanged, so at the end of the
        // range, where the value cannot change, nothing moves.
        ui.verticalScrollBar->setValue(ui.verticalScrollBar->value() + kKeyStep);
        return true;
    case KeyUp:
        ui.verticalScrollBar->setValue(ui.verticalScrollBar->value() - kKeyStep);
        return true;
    case KeyLeft:
        ui.horizontalScrollBar->setValue(ui.horizontalScrollBar->value() - kKeyStep);
        return true;
    case KeyRight:
        ui.horizontalScrollBar->setValue(ui.horizontalScrollBar->value() + kKeyStep);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Measure();
        return true;
    default:
        return false;
    }
}

// Takes one reading at the position shown. The checks run in order of cost to the operator: the
// link, the white calibration, then the head's place, and a failure of one of them stores nothing.
// The cursor and the disabled controls last until the method returns.
void GStepManualMeasure::Measure()
{
    if (busy() || spotModeThread.isRunning() || interpreter.isRunning())
        return;
    WaitCursor cursor;
    setControlsEnabled(false);
    if (spectralUnitLost()) {
        setControlsEnabled(true);
        return;
    }
    if (!readyToMeasure() || !headAtShownPosition()) {
        setControlsEnabled(true);
        return;
    }
    const int offsetX = device.offsetX();
    const int offsetY = device.offsetY();
    // The position is taken before the offset move below, so the spot is filed under the place the
    // fields show.
    const int x = device.xpos();
    const int y = device.ypos();
    const QString model = modelText();
    if (ModelWords::hasQmx(model, ModelWords::Case::Exact)) {
        // A Qmx reads with the head down, so a raised head is lowered first and the button text
        // follows.
        if (!headLowered()) {
            device.sendCommand("D\r");
            setHeadLowered(true);
            showHeadState();
        }
        if (ModelWords::hasPvq(model, ModelWords::Case::AnyCase))
            device.sendCommand("GC5\r");
    }
    // The offset brings the measuring opening over the spot and is undone after the reading,
    // whether it succeeded or not: with an offset of 30 the moves are +30 and -30, and the head
    // ends where it was.
    Zudiruv_moverelxy(offsetX, offsetY);
    // The instrument's events are off just for the reading and have to be switched on again on
    // every result.
    device.enableEvents(0);
    const int result = device.measure(1);
    device.enableEvents(1);
    if (result == 1)
        addNewSpotMeasurement(x, y, QString(), device.takeReading());
    Zudiruv_moverelxy(-offsetX, -offsetY);
    if (spotTarget())
        Zudiruv_SetInstrumentInfo(spotTarget());
    setControlsEnabled(true);
}

bool GStepManualMeasure::readyToMeasure()
{
    // A reflection reading is only as good as the white it is referred to; the transmission white
    // of these tables is taken with the target out, by the operator, and is not asked for here.
    Job* job = wizard ? wizard->job : nullptr;
    if (!job || job->measuringMode == 0 || device.whiteCalibrated())
        return true;
    const auto answer = PromptService::ask({PromptService::Kind::Question, this, tr("Tessora"),
        tr("The instrument has no valid white calibration: a reading now would give wrong colours.\n"
           "Do you want to calibrate it now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
    if (answer != QMessageBox::Yes)
        return false;
    // AbsoluteCalibration returns at once while the page is busy, so Measure's lock is lifted
    // around the call and set again afterwards.
    setControlsEnabled(true);
    AbsoluteCalibration();
    setControlsEnabled(false);
    // The device is asked again because the calibration may have failed.
    return device.whiteCalibrated();
}

// Returns true once the fields and the head agree exactly. With fields that end at 400 and a head
// at 450, the fields show 400, the head is sent there and its position is read back. If it still
// differs, the fields take the head's position and the measurement is refused.
bool GStepManualMeasure::headAtShownPosition()
{
    if (!positionFieldsDriveHead())
        return true;
    // A spot is filed under the place the page shows: the fields follow the head, wherever it was
    // moved from, and a head beyond their range goes to the nearest place they can show.
    const auto shown = [this] { return QPoint(ui.spinBoxXValue->value(), ui.spinBoxYValue->value()); };
    const auto head = [this] { return QPoint(device.xpos(), device.ypos()); };
    QPoint at = head();
    setXYControlsPos(at.x(), at.y());
    if (shown() == at)
        return true;
    // The device is called directly because moveTo refuses while the page is busy, as it is during
    // Measure.
    device.moveAbsolute(shown().x(), shown().y());
    at = head();
    if (shown() == at)
        return true;
    setXYControlsPos(at.x(), at.y());
    PromptService::warning(this, tr("Tessora"),
        tr("The measuring head could not be moved to the position shown, so nothing was measured.\n"
           "The position fields now show where the head stands."));
    return false;
}

// The common end of all three ways of measuring. A reading that fails the plausibility check is
// logged and dropped, and an automatic run gets no message box that would hold it up. Without a
// job the check assumes reflection. An absent reading still adds a spot, with its position, name
// and time.
void GStepManualMeasure::addNewSpotMeasurement(int pos_x, int pos_y, QString measurementname, SpotReading reading)
{
    Job* job = wizard ? wizard->job : nullptr;
    const bool reflection = !job || job->measuringMode != 0;
    if (reading && !ReadingPlausibility::isPossible(*reading, reflection)) {
        const QString text = tr("The instrument gave a reading no sample can give (L* %1); it was not stored. "
                                "Calibrate the instrument and measure again.")
                                 .arg(reading->Lab_L, 0, 'f', 1);
        writeErrorLog(text);
        if (!automaticRun())
            PromptService::warning(this, tr("Tessora"), text);
        return;
    }
    auto record = std::make_unique<ZudiruvData>();
    if (reading)
        *record = *reading;
    // Cut at a character boundary to the name field, as the panel names every spot.
    if (!SpotTexts::setName(*record, measurementname))
        writeErrorLog(SpotTexts::shortenedNameText(measurementname, *record));
    record->Position_X = pos_x;
    record->Position_Y = pos_y;
    record->Measure_Time = std::int32_t(QDateTime::currentSecsSinceEpoch());
    ZudiruvData* spot = record.get();
    // An empty name, as Measure passes it, is replaced here by the next free one. The pointer
    // stays good after the record is handed over below, because moving a unique_ptr does not move
    // what it owns.
    addPatchItem(spot, false);
    if (spotTarget())
        Zudiruv_SetInstrumentInfo(spotTarget());
    appendSpot(std::move(record));
}

void GStepManualMeasure::highlightCommandInList(int index)
{
    ui.listViewCommandList->clearSelection();
    // The model is created with the first command list, so there may be none yet.
    if (commandModel)
        ui.listViewCommandList->setCurrentIndex(commandModel->index(index, 0));
}

void GStepManualMeasure::AbsoluteCalibration()
{
    if (spectralUnitLost())
        return;
    // setControlsEnabled(true) would enable Measure in any case, so its earlier state is
    // remembered and put back by restore.
    const bool measureEnabled = ui.pushButtonMeasure->isEnabled();
    if (busy() || spotModeThread.isRunning())
        return;
    setControlsEnabled(false);
    const auto restore = [&] {
        setControlsEnabled(true);
        ui.pushButtonMeasure->setEnabled(measureEnabled);
    };
    Job* job = wizard ? wizard->job : nullptr;
    const bool transmission = job && job->measuringMode == 0;
    int ok = 0;
    if (!transmission) {
        WaitCursor cursor;
        ok = device.calibrate();
    } else {
        // The transmission white is read through the empty opening, so the operator has to take
        // the target out first. Cancelling changes nothing.
        const auto answer = PromptService::ask({PromptService::Kind::Information, this, tr("Tessora"),
            tr("Please remove the target with the sample holder and press <OK> to continue."),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok});
        if (answer != QMessageBox::Ok) {
            restore();
            return;
        }
        WaitCursor cursor;
        ok = Zudiruv_GetTransmissionAbsCalibrationData(0);
    }
    if (ok) {
        // After a successful transmission calibration the head is recorded as raised without
        // sending a command from here.
        if (transmission && headLowered()) {
            setHeadLowered(false);
            showHeadState();
        }
        PromptService::information(this, tr("Tessora"), tr("The calibration has finished successfully."));
    } else {
        PromptService::warning(this, tr("Tessora"), tr("There was an error while calibrating. Please try again later."));
    }
    restore();
}

// Goes by the recorded head state: D is sent to lower and U to raise. The record has to change
// with each command, or the next press would send the same one again.
void GStepManualMeasure::RaiseLowerInstrumentHead()
{
    if (busy() || spotModeThread.isRunning())
        return;
    WaitCursor cursor;
    setControlsEnabled(false);
    if (headLowered()) {
        device.sendCommand("U\r");
        setHeadLowered(false);
    } else {
        device.sendCommand("D\r");
        setHeadLowered(true);
    }
    showHeadState();
    setControlsEnabled(true);
}

void GStepManualMeasure::InsertTarget()
{
    if (busy() || spotModeThread.isRunning())
        return;
    setBusy(true);
    // The fields and Measure go by the position the library keeps.
    insertTargetAndStepBack(kEjectTimeoutSeconds);
    // Inserting moves the table, so the fields are set again from the device.
    setXYControlsPos(device.xpos(), device.ypos());
    setBusy(false);
}

void GStepManualMeasure::EjectTarget()
{
    if (busy() || spotModeThread.isRunning())
        return;
    const QString model = modelText();
    using ModelWords::Case;
    device.enableEvents(0);
    // Only these models move the table back here; for others the method just refreshes the ranges
    // and the insert button where they apply.
    if (ModelWords::hasPivra(model, Case::Exact) || ModelWords::hasT40(model, Case::Exact))
        moveTableBackWhileKeyHeld();
    device.enableEvents(1);
    if (!ModelWords::hasVq(model, Case::Exact))
        updateTableRanges();
    if (!ModelWords::hasPvq(model, Case::Exact) && !ModelWords::hasVq(model, Case::Exact))
        ui.pushButtonInsertTarget->show();
}

void GStepManualMeasure::instrumentConnectionChanged(bool connected)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui.groupBoxCalibrate, ui.groupBoxMeasurement,
             ui.pushButtonExecuteCommands, ui.pushButtonCancelCommands, ui.groupBoxPositionOnPatch, ui.labelMeasuringMode})
        w->setEnabled(connected);
    // Restoring talks to the instrument, so it is skipped while a step is busy or the command list
    // is running in its own thread.
    if (connected && !busy() && !interpreter.isRunning())
        restoreSession();
}

// The order matters: the cancel flag makes the worker give up its wait, the flag is cleared only
// after the thread has ended, and spot mode is switched off when nobody uses the library any more.
// The GUI thread blocks meanwhile.
void GStepManualMeasure::stopSpotMode()
{
    if (!spotModeThread.isRunning())
        return;
    device.setCancelFlag(1);
    while (!spotModeThread.wait(10))
        ;
    device.setCancelFlag(0);
    Zudiruv_DisableSpotMode();
}

void GStepManualMeasure::leaveStep()
{
    spectralUnitLost();
    // Leaving stops the spot-mode worker first: never two threads in the library.
    stopSpotMode();
    // By now the spot-mode worker has ended, which EjectTarget needs as well: it does nothing
    // while that thread runs.
    GSpotBaseMeasurement::leaveStep();
    if (!instrument().connected) {
        accepted = true;
        return;
    }
    EjectTarget();
    accepted = true;
}

void GStepManualMeasure::discardSpots()
{
    // The items point at the records: they go first.
    if (referencePatchIndex() >= 0)
        DeltaUnset();
    ClearPatches();
    clearSpotList();
    listChanged();
}

void GStepManualMeasure::startCmdListExecution()
{
    if (spectralUnitLost())
        return;
    if (interpreter.isRunning() || spotModeThread.isRunning())
        return;
    setBusy(true);
    // The navigation buttons are locked for the whole run, as leaving the page would bring this
    // thread into the library beside the worker. cmdListExecutionFinished enables them again.
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        for (QAbstractButton* b : {host->nextButton(), host->previousButton(), host->homeButton()})
            if (b)
                b->setEnabled(false);
    ui.pushButtonExecuteCommands->setEnabled(false);
    ui.pushButtonCancelCommands->setEnabled(true);
    setControlsEnabled(false);
    // Nobody is there to answer the calibration question of an automatic run, and every reading
    // of a list without a valid white would be refused.
    Job* job = wizard ? wizard->job : nullptr;
    if (automaticRun() && job && job->measuringMode != 0 && !device.whiteCalibrated()) {
        WaitCursor cursor;
        // Calibrating happens here, before the worker starts, so that only one thread uses the
        // device.
        device.calibrate();
    }
    // Stays set until cmdListExecutionFinished, so storesReadingsOfLostLink can tell that a run
    // still has its result to report.
    listToReport = true;
    interpreter.start();
}

bool GStepManualMeasure::storesReadingsOfLostLink() const
{
    return listToReport;
}

// Returns true when a command-line run lost its instrument and has been ended here. Readings
// already taken are kept and stored, in contrast to the error path of cmdListExecutionFinished,
// which discards them.
bool GStepManualMeasure::endRunOfLostLink()
{
    if (!wizard || !wizard->commandLineRun || !instrumentLostIn(wizard))
        return false;
    writeErrorLog(interpreter.errorText);
    const int taken = int(spotList().size());
    // Whatever the save then says, the run's line names the loss first.
    cutRunByLostLink(wizard);
    // Set before the page is advanced, so that spectralUnitLost no longer queries the unit when
    // the page is left.
    linkGone = true;
    if (taken > 0) {
        setBusy(false);
        wizard->NextButtonClicked();
    }
    // arg fills the lowest-numbered marker: with three readings, %1 becomes 3 and %2 stays open.
    // The text for one reading likewise keeps its single marker open.
    endRunOnLostLink(wizard, taken == 1 ? tr("The reading taken before is stored in the measurement %1.")
                                        : tr("The %1 readings taken before are stored in the measurement %2.").arg(taken));
    return true;
}

// Asks before cancelling while the worker goes on. holdFinish keeps the run from finishing under
// the open question; it is set under the mutex together with the check that the thread still runs.
void GStepManualMeasure::cancelCmdListExecution()
{
    {
        QMutexLocker lock(&interpreter.mutex);
        if (!interpreter.isRunning())
            return;
        interpreter.holdFinish = true;
    }
    interpreter.finishCondition.wakeAll();
    ui.pushButtonCancelCommands->setEnabled(false);
    const auto answer = PromptService::ask({PromptService::Kind::Question, this, tr("Tessora"),
        tr("Are you sure you want to cancel the execution of the commandlist?"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No});
    if (answer == QMessageBox::Yes) {
        // The interruption request is for the worker's own loop, the cancel flag for a device call
        // it may be in.
        interpreter.requestInterruption();
        device.setCancelFlag(1);
        ui.pushButtonCancelCommands->setText(tr("Canceling ..."));
        // cmdListExecutionFinished restores one cursor, so a second one must not be put on the
        // stack.
        if (!cancelCursorShown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        cancelCursorShown = true;
    } else {
        ui.pushButtonCancelCommands->setEnabled(true);
    }
    {
        // The hold is lifted after either answer; without this and the wake-up a worker waiting at
        // its end would stay there.
        QMutexLocker lock(&interpreter.mutex);
        if (interpreter.isRunning())
            interpreter.holdFinish = false;
    }
    interpreter.finishCondition.wakeAll();
}

// Returns the page to its idle state after a run and then acts on the result. The worker has to be
// fully ended first, because moveTo refuses while the interpreter is running.
void GStepManualMeasure::cmdListExecutionFinished()
{
    // finished() is queued: the thread may not have returned quite yet.
    interpreter.wait();
    listToReport = false;
    // A run that ended before the cancel question was answered leaves the flag to the question.
    {
        QMutexLocker lock(&interpreter.mutex);
        interpreter.holdFinish = false;
    }
    const bool automatic = automaticRun();
    // In a one-click run the navigation buttons stay locked, since the page is advanced by the
    // code at the end.
    if (!(wizard && wizard->oneClickRun)) {
        setBusy(false);
        if (WizardHost* host = wizard ? wizard->host() : nullptr)
            for (QAbstractButton* b : {host->nextButton(), host->previousButton(), host->homeButton()})
                if (b)
                    b->setEnabled(true);
    }
    // A cancelled run leaves the flag set, and it would also stop the next use of the device.
    device.setCancelFlag(0);
    if (cancelCursorShown) {
        QApplication::restoreOverrideCursor();
        cancelCursorShown = false;
    }
    ui.pushButtonCancelCommands->setText(tr("Cancel"));
    showHeadState();
    setXYControlsPos(device.xpos(), device.ypos());
    moveTo(device.xpos(), device.ypos());
    setControlsEnabled(true);
    // After a run only an interruption offers the list again.
    ui.pushButtonExecuteCommands->setEnabled(false);
    ui.pushButtonCancelCommands->setEnabled(false);

    // The lost link is checked before the switch, because the error and interruption cases below
    // would discard the readings it is meant to store.
    if (interpreter.state != GThreadSpotCmdlistInterpreter::Finished && endRunOfLostLink())
        return;
    switch (interpreter.state) {
    case GThreadSpotCmdlistInterpreter::Error:
        PromptService::critical(this, tr("Tessora"),
            interpreter.errorText.isEmpty() ? tr("An error occured during execution of the command list.")
                                            : interpreter.errorText);
        discardSpots();
        break;
    case GThreadSpotCmdlistInterpreter::Interrupted:
        discardSpots();
        if (!automatic) {
            ui.pushButtonExecuteCommands->setEnabled(true);
            ui.pushButtonCancelCommands->setEnabled(false);
        }
        break;
    default:
        break;
    }
    // An automatic run goes on to the next page after an error or an interruption too, by then
    // with an empty list. Busy is cleared first so that the wizard is free to move.
    if (automatic && wizard) {
        setBusy(false);
        wizard->NextButtonClicked();
    }
}
