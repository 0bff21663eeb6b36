// The worker side of the insert-target page: readies the connected instrument family for the
// measurement that follows. Runs in GThreadInsertTarget; reports by posted GEvents only.
#include "chart/camera/CaptureImage.h"
#include "chart/positioning/GStepInsertTarget.h"
#include "chart/camera/RecognitionFiles.h"

#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/InstrumentParking.h"
#include "wizard/JobColourConditions.h"
#include "wizard/JobMeasurementSession.h"

#include "kandrel/calibration.h"
#include "kandrel/camera.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The Latin-1 bytes are a temporary that lives until the call returns, so the library must be done
// with the pointer by then.
void sendCommand(const QString& command)
{
    Zudiruv_SendCommand(command.toLatin1().constData());
}

// Sends the command and records the state together. insertQmx asks headLowered() to skip a second
// lowering, so a command sent without the record would mislead it.
void lowerHead()
{
    Zudiruv_SendCommand("D\r");
    setHeadLowered(true);
}

} // namespace

Job* GStepInsertTarget::job() const
{
    return wizard ? wizard->job : nullptr;
}

// Looks the record up through the wizard's job on each call and gives null without wizard or job.
// insertTarget checks it once before the family methods use it unchecked.
ZudiruvTarget* GStepInsertTarget::target() const
{
    return wizard && wizard->job ? wizard->job->target : nullptr;
}

// Polled between the steps, since a running instrument command is not interrupted from here.
// Without a wizard the answer is no.
bool GStepInsertTarget::wizardCancelled() const
{
    if (!wizard)
        return false;
    return wizard->isCancelRequested();
}

void GStepInsertTarget::post(int subType)
{
    GEvent::post(this, subType);
}

// Posts the failure and returns false, so callers can write return fail(). Helpers that already
// went through it (setUpMeasurement, setMeasuringMode, moveToStartPosition,
// preparePivraMeasurement) are answered with a plain return false; otherwise the page would get
// the event twice. captureImage, checkQrCodePage and insertIntoTable post nothing, and their
// callers do it.
bool GStepInsertTarget::fail()
{
    post(GEvent::InsertTargetFailed);
    return false;
}

bool GStepInsertTarget::succeed()
{
    post(GEvent::HideProgressText);
    return true;
}

// Takes the sheet in first, then hands over to one family method. The table limits are read before
// anything else because insertIntoTable and the later moves calculate with them.
bool GStepInsertTarget::insertTarget()
{
    tableMaxX = Zudiruv_Get_s_nXYTableMaxX();
    tableMaxY = Zudiruv_Get_s_nXYTableMaxY();
    tableHomeX = Zudiruv_Get_s_nXYTableHomeX();
    tableHomeY = Zudiruv_Get_s_nXYTableHomeY();
    if (!insertIntoTable())
        return fail();
    // Without a connected instrument there is nothing to ready, and the page counts this as
    // success.
    if (!instrument.connectionExists || !instrument.connected)
        return true;
    if (!job() || !target()) {
        writeErrorLog(QStringLiteral("Insert target: the wizard has no job to measure"));
        return fail();
    }
    // The first matching flag wins, so an instrument with several flags set is handled by the
    // earliest method in this order.
    if (instrument.pvq)
        return insertPvq();
    if (instrument.qmx)
        return insertQmx();
    if (instrument.pivra)
        return insertPivra();
    if (instrument.nox)
        return insertNox();
    if (instrument.vqNonQmx || instrument.vqSpectralUnit)
        return insertVq();
    return true;
}

// Order matters: decide whether a picture is needed, take it, check the QR code in it, and only
// then set up and calibrate. Cancel is polled between the stages so that the next one does not
// start.
bool GStepInsertTarget::insertPvq()
{
    ZudiruvTarget* t = target();
    const int continuous = t->Continuous_Measurement_Mode;
    // Mode 3 skips picture, setup and calibration; it only records the head as not lowered.
    if (continuous == 3) {
        setHeadLowered(false);
        return succeed();
    }
    if (wizardCancelled()) {
        cancelledByUser = true;
        return fail();
    }
    // With an image already held, the moved-aside flag starts as true, which turns both
    // moveTableAside() calls below into no-ops.
    const bool imageHeld = t->ImageSection.imageMode != 0;
    imageMovedAside = imageHeld;
    const bool cameraPositioning = wizard->jobKind != 2
        && (t->Use_AutoRecognition > 0 || (t->Use_AutoPositioning == 1 && t->Use_AutoPositioning_Lines == 0));
    const bool cameraWanted = wizard->qrPageTracking || t->Use_QrCode > 0 || cameraPositioning;
    // Modes 4 to 6 need the unit even when an image is held; other modes need it only when the
    // camera is wanted and no image is there yet.
    const bool sensingUnitNeeded = (continuous >= 4 && continuous <= 6) || (cameraWanted && !imageHeld);
    bool qrCheck = wizard->qrPageTracking;
    bool capture = false;
    if (sensingUnitNeeded) {
        const QMap<QString, QString> units = wizard->host() ? wizard->host()->readUnitFirmwareVersions() : QMap<QString, QString>();
        // Only the exact text NC counts as not attached. A map without the entry, as when there is
        // no host, leads to the capture.
        if (units.value(QStringLiteral("SensingUnit")) != QLatin1String("NC")) {
            capture = true;
        } else if (cameraPositioning) {
            // Camera positioning cannot do without the unit, so the run ends here. If only the QR
            // check needs it, the user may go on without the check. If neither holds, the run
            // continues without a picture.
            statusText = tr("The sensing unit is not attached");
            errorText = tr("The sensing unit must be attached to measure this job.\nPlease attach the sensing unit.");
            return fail();
        } else if (qrCheck) {
            if (askQuestionFromWorker(tr("Sensing unit not attached"),
                    tr("The sensing unit is not attached. Continue without QR-code verification?"),
                    tr("Continue and select page manually"))) {
                qrCheck = false;
            } else {
                statusText = tr("The sensing unit is not attached");
                return fail();
            }
        }
    }
    if (wizardCancelled())
        return fail();
    if (capture) {
        post(GEvent::AcquiringImage);
        // Clears the view for the picture and sets imageMovedAside, so the second call further
        // down moves only when no picture was taken and none was held.
        moveTableAside();
        if (!captureImage())
            return fail();
    }
    if (wizardCancelled())
        return fail();
    if (qrCheck && !checkQrCodePage())
        return fail();
    if (wizardCancelled())
        return fail();
    post(GEvent::ShowPreparationText);
    moveTableAside();
    if (!setUpMeasurement())
        return false;
    // Job kinds other than 2 are not calibrated here. With recognition on they also skip the start
    // position, so the head is not lowered by this method.
    if (wizard->jobKind != 2) {
        if (t->Use_AutoRecognition > 0)
            return succeed();
        return moveToStartPosition() && succeed();
    }
    if (!setMeasuringMode())
        return false;
    if (wizardCancelled())
        return fail();
    if (job()->commandList.isEmpty()) {
        // A command list brings its own calibration.
        if (!moveToStartPosition())
            return false;
        if (!Zudiruv_Calibrate())
            return fail();
    }
    Zudiruv_SendCommand("GC5\r");
    if (wizardCancelled())
        return fail();
    return succeed();
}

// Mode 3 leaves out the moves but still goes through the setup and, for job kind 2, the
// calibration, unlike insertPvq, which stops at once in that mode.
bool GStepInsertTarget::insertQmx()
{
    if (target()->Continuous_Measurement_Mode == 3) {
        setHeadLowered(false);
    } else {
        if (wizardCancelled()) {
            cancelledByUser = true;
            return fail();
        }
        post(GEvent::ShowPreparationText);
        // Cleared so that moveTableAside() really moves, even if an earlier run left the flag set.
        imageMovedAside = false;
        moveTableAside();
        // The head goes to a fixed spot near the far X end before it is lowered: with a maximum of
        // 6000 that is 5800, 100. A head already down is neither moved there nor lowered again.
        if (!headLowered()) {
            Zudiruv_moveabsxy(tableMaxX - 200, 100);
            lowerHead();
        }
    }
    if (!setUpMeasurement())
        return false;
    if (wizard->jobKind != 2)
        return succeed();
    if (!setMeasuringMode())
        return false;
    if (wizardCancelled())
        return fail();
    if (!Zudiruv_Calibrate())
        return fail();
    if (wizardCancelled())
        return fail();
    return succeed();
}

// Brings X to a known place with relative moves, then prepares the measurement according to job
// kind and positioning mode.
bool GStepInsertTarget::insertPivra()
{
    post(GEvent::ShowPreparationText);
    const ZudiruvTarget* t = target();
    const int mode = t->AutoPositioning_Mode;
    const int x = Zudiruv_get_xpos();
    // The move is relative, so the distance is home minus the present X: with home 500 and X 120
    // it is 380. The other modes move by minus X instead, which ends at 0.
    if (mode == 106 || mode == 107)
        sendCommand(QStringLiteral("GL=PR%1,0\r").arg(tableHomeX - x));
    else if (!instrument.vq)
        sendCommand(QStringLiteral("GL=PR%1,0\r").arg(-x));
    if (Zudiruv_Get_MeasuringMode() == 1 && !instrument.vq)
        sendCommand(QStringLiteral("GL=PR%1,0\r").arg(tableHomeX));
    if (instrument.vq && !setUpMeasurement())
        return false;
    if (wizard->jobKind == 2) {
        if (!preparePivraMeasurement(false))
            return false;
        // The preparation may have moved the target in X. This sets X to home and keeps Y where
        // the head stands now.
        sendCommand(QStringLiteral("GL=PA%1,%2\r").arg(tableHomeX).arg(Zudiruv_get_ypos()));
    }
    if (mode == 106 && !preparePivraMeasurement(false))
        return false;
    if (mode == 107 && !preparePivraMeasurement(true))
        return false;
    return succeed();
}

// The measurement condition is sent before the calibration, so that the instrument calibrates
// under the condition it will measure with.
bool GStepInsertTarget::insertNox()
{
    post(GEvent::ShowPreparationText);
    Zudiruv_SendCommand("SCREEN_HOME\r");
    sendCommand(QStringLiteral("SMC=%1\r").arg(target()->Measurement_Condition));
    if (!Zudiruv_Calibrate()) {
        writeErrorLog(QStringLiteral("Zudiruv_Calibrate failed"));
        statusText = tr("Calibration failed");
        return fail();
    }
    return succeed();
}

bool GStepInsertTarget::insertVq()
{
    post(GEvent::ShowPreparationText);
    ZudiruvTarget* t = target();
    if (instrument.vqSpectralUnit) {
        Zudiruv_SetMultiMeasurementCondition(t->Three_Conditions);
        Zudiruv_SetMeasurementCondition(t->Measurement_Condition);
        // An aperture of 0 in the record means none chosen and becomes 6. The value in force is
        // then read back into Aperture_mm, so the record holds what the library reports instead of
        // what was asked.
        Zudiruv_SetAperture(t->Measuring_Aperture != 0 ? t->Measuring_Aperture : 6);
        t->Aperture_mm = Zudiruv_GetAperture();
    } else {
        sendCommand(QStringLiteral("SMC=%1\r").arg(t->Measurement_Condition));
    }
    if (!Zudiruv_Calibrate()) {
        statusText = tr("Calibration failed");
        return fail();
    }
    // Reached only after a successful calibration; a failed one returns above and saves nothing.
    Zudiruv_SaveZudiruvdata(t->Measurement_Condition);
    return succeed();
}

// Goes by the model text instead of the family flags. Models that need no intake through the table
// return true at once; the others are homed or moved to the intake position and then wait for the
// sheet. Posts no event on failure, since insertTarget does so.
bool GStepInsertTarget::insertIntoTable()
{
    if (!instrument.connectionExists || !instrument.connected)
        return true;
    using ModelWords::Case;
    const QString model = deviceModelText();
    if (ModelWords::hasQmx(model, Case::AnyCase) || ModelWords::hasNox(model, Case::AnyCase) || ModelWords::hasVq(model, Case::AnyCase))
        return true;
    const bool t40 = ModelWords::hasT40(model, Case::Exact);
    // This test must stay ahead of the plain Pivra name: these models are homed unconditionally,
    // while the next branch homes only when a coordinate is 0 or below.
    if (ModelWords::hasDashVq(model, Case::Exact) || ModelWords::hasPivraVq(model, Case::Exact)) {
        Zudiruv_SendCommand("P3\r");
    } else if (ModelWords::hasPivraName(model, Case::Exact) || t40) {
        if (Zudiruv_get_xpos() <= 0 || Zudiruv_get_ypos() <= 0)
            Zudiruv_SendCommand("P3\r"); // the table is homed
        if (t40) {
            sendCommand(QStringLiteral("GL=PR%1,0\r").arg(-tableHomeX));
            sendCommand(QStringLiteral("GL=PR%1,0\r").arg(tableHomeX));
        } else {
            Zudiruv_moveabsxy(tableHomeX, tableHomeY);
        }
    }
    // The step back from the sheet's edge goes through the library, so that its idea of the head's
    // position holds for the moves that follow.
    if (!insertTargetAndStepBack(300)) {
        // After a cancel the status text is left as it is, so the user's own decision is not
        // reported as a sheet that was not found.
        if (!wizardCancelled() && !cancelledByUser)
            statusText = tr("The target was not taken in: the instrument's key was not pressed in time or the sheet "
                            "was not found. Insert the target and click Next to try again.");
        return false;
    }
    return true;
}

void GStepInsertTarget::applyObserverAndIlluminant()
{
    applyJobColourConditions(*target());
}

// Aperture first, then the conditions, with a cancel check between them. A false result has
// already been posted by fail().
bool GStepInsertTarget::setUpMeasurement()
{
    applyJobAperture(*target());
    if (wizardCancelled())
        return fail();
    applyJobConditions(*target(), instrument);
    return true;
}

// Sets the library's mode from the job: 1 is reflection, 0 transmission. Any other value leaves
// the instrument untouched, fills the error box text and posts the failure.
bool GStepInsertTarget::setMeasuringMode()
{
    switch (job()->measuringMode) {
    case 1:
        Zudiruv_Set_MeasuringMode(1);
        Zudiruv_SetReflection(0);
        return true;
    case 0:
        Zudiruv_Set_MeasuringMode(0);
        Zudiruv_SetTransmission(0);
        return true;
    default:
        // Shown by the page on the GUI thread.
        errorText = tr("Invalid Measuring Mode");
        return fail();
    }
}

// Model 1 starts relative to home, the others relative to the far X end: home 500, 300 gives 900,
// 200, and a maximum X of 6000 gives 5800, 200. The head is lowered only after the move, so it
// does not travel while down.
bool GStepInsertTarget::moveToStartPosition()
{
    if (Zudiruv_Get_s_nModelID() == 1)
        Zudiruv_moveabsxy(tableHomeX + 400, tableHomeY - 100);
    else
        Zudiruv_moveabsxy(tableMaxX - 200, 200);
    if (wizardCancelled())
        return fail();
    lowerHead();
    if (wizardCancelled())
        return fail();
    return true;
}

// Runs once per preparation, guarded by imageMovedAside, which the family methods set or clear
// beforehand. The target points reach 50 units past the table's maximum: with 6000 by 4000 a pvq
// other than model 1 goes to 6050, 4050.
void GStepInsertTarget::moveTableAside()
{
    if (imageMovedAside)
        return;
    const int m = tableMaxX;
    const int n = tableMaxY;
    if (instrument.pvq && Zudiruv_Get_s_nModelID() == 1) {
        // A short there-and-back around home X at the Y end: with home 500 and maximum Y 4000 it
        // visits 550, 4000, then 450, 4050, then 550, 4000 again.
        Zudiruv_moveabsxy(tableHomeX + 50, n);
        Zudiruv_moveabsxy(tableHomeX - 50, n + 50);
        Zudiruv_moveabsxy(tableHomeX + 50, n);
    } else if (instrument.pvq) {
        Zudiruv_moveabsxy(m + 50, n + 50);
    } else {
        Zudiruv_moveabsxy(m - 50, n);
        Zudiruv_moveabsxy(m + 50, n + 50);
        Zudiruv_moveabsxy(m - 50, n);
    }
    imageMovedAside = true;
}

// Sets the mode, calibrates, and for transmission moves the target away before and back after.
// farSide selects the direction of that move. A false result comes from setMeasuringMode, which
// has already posted it.
bool GStepInsertTarget::preparePivraMeasurement(bool farSide)
{
    ZudiruvTarget* t = target();
    Zudiruv_Set_s_nEnableEvents(0);
    if (!setMeasuringMode())
        return false;
    const int offsetX = Zudiruv_Get_s_nXYTablePositionOffsetX();
    const int offsetY = Zudiruv_Get_s_nXYTablePositionOffsetY();
    // Must be read after setMeasuringMode(), which may just have changed the mode.
    const bool transmission = Zudiruv_Get_MeasuringMode() == 0;
    int x = 0;
    int y = 0;
    int yBeforeFarSide = 0;
    if (transmission) {
        // The target leaves the light path for the calibration.
        x = Zudiruv_get_xpos();
        y = Zudiruv_get_ypos();
        if (!farSide) {
            Zudiruv_moverelxy(-x, 0);
        } else if (t->AutoPositioning_Mode == 107) {
            yBeforeFarSide = y;
            // Ends 250 short of the maximum X and 300 further in Y: with a maximum of 6000 and X
            // 500 the step is 5250, which gives 5750. The Y from before is kept in yBeforeFarSide,
            // since y is overwritten by the new position.
            Zudiruv_moverelxy(tableMaxX - x - 250, 300);
            x = Zudiruv_get_xpos();
            y = Zudiruv_get_ypos();
        } else {
            Zudiruv_moverelxy(offsetX, offsetY);
        }
    }
    t->Aperture_mm = Zudiruv_GetAperture();
    applyObserverAndIlluminant();
    Zudiruv_Calibrate();
    if (transmission) {
        // Mode 107 returns to home X and, from the far side, to the Y saved before the move. The
        // other modes go back to the x and y read before the target was moved.
        if (t->AutoPositioning_Mode == 107)
            Zudiruv_moveabsxy(tableHomeX, farSide ? yBeforeFarSide : 0);
        else
            Zudiruv_moveabsxy(x, y);
    }
    return true;
}

// Takes the picture, or reuses the one in the job's folder. Returns false with a status text but
// without an event, so the caller has to call fail().
bool GStepInsertTarget::captureImage()
{
    ZudiruvTarget* t = target();
    // The remembered code belongs to the earlier picture. If it stayed, checkQrCodePage would
    // compare the new sheet with old data and not read its code.
    wizard->stepValues.remove(Constants::QrCodeParametersKey);
    const QString folder = RecognitionFiles::jobFolder(job()->name);
    // The library gets its working folder before the capture, because the modes below may use the
    // image lying there.
    Zudiruv_SetWorkingPathTRO(QFile::encodeName(folder).constData());
    const bool imageFile = QFileInfo::exists(folder + QStringLiteral("/Input/image.jpg"));
    int mode = CaptureImage::NewImage;
    switch (t->Continuous_Measurement_Mode) {
    case 4:
        // Mode 4 reuses the file only with a delay above 0: an existing image with delay 0 still
        // leads to a new picture. Modes 5 and 6 ask only for the file.
        mode = imageFile && t->Continuous_Measurement_Delay > 0 ? CaptureImage::WorkingFolderImageAfterMove : CaptureImage::NewImage;
        break;
    case 5:
    case 6:
        mode = imageFile ? CaptureImage::WorkingFolderImageAfterMove : CaptureImage::NewImage;
        break;
    default:
        // Old recognition results must not be taken for the new picture's.
        RecognitionFiles::removeOutput(job()->name);
        break;
    }
    CaptureImage camera;
    // A result of 0 is the failure; other values count as a picture taken.
    if (camera.capture(t, mode) == 0) {
        statusText = tr("Acquiring and transfering image failed.");
        return false;
    }
    return true;
}
