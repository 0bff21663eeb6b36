// The routine for QMX instruments (and their pvq variant with a camera): the head is lowered before
// measuring and raised after a page, the target is placed from default corners, from corners given as
// patch positions or by auto positioning, and the continuous modes repeat, park, wait and store.
#include "chart/measuring/MeasureThread.h"
#include "chart/measuring/MeasureTableSupport.h"
#include "chart/measuring/MeasuringLines.h"

#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "wizard/InstrumentParking.h"

#include <kandrel/calibration.h>
#include <kandrel/camera.h>
#include <kandrel/library.h>
#include <kandrel/records.h>
#include <kandrel/session.h>
#include <kandrel/settings.h>
#include <kandrel/table.h>

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>

using namespace measuretable;

namespace {

// Dividing a size in millimetres by this gives table units: 210 mm becomes about 600 units.
constexpr double MillimetresPerUnit = 0.35;
constexpr int DefaultX0 = 680;
constexpr int DefaultY0 = 70;
constexpr int LowerPvqFromFirmware = 641;
constexpr int PreviewPathSize = 771;

// True for modes 1, 2 and 7 upwards. Mode 3 is left out because the pass raises and moves the head
// itself before every repetition.
bool repeatsWithParking(int mode) { return mode > 0 && (mode < 3 || mode > 6); }
bool measuresOnePass(int mode) { return mode == 0 || (mode >= 4 && mode <= 6); }

} // namespace

// With auto positioning a continuous mode repeats inside this method until it is cancelled;
// without it the lines are measured once per call and qmxAgain tells whether another pass is
// wanted. The returned value is that of the last positioning or measurement.
bool MeasureThread::measureQmxPass()
{
    ZudiruvTarget& t = *target;
    bool ok = false;
    const int continuous = t.Continuous_Measurement_Mode;
    if (repeatsWithParking(continuous)) {
        Zudiruv_SendCommand("U\r");
        moveToParkPosition();
        Zudiruv_SendCommand("D\r");
        moveToParkPosition();
    }
    if (t.Use_AutoPositioning) {
        progress(tr("Searching Target Page %ap% Position in Automatic Mode", "Tessora")
                     .replace("%ap%", QString::number(t.Current_Page)));
        for (;;) {
            // A repetition starts at the first row of page 1, whatever row and page the pass
            // before left in the record.
            if (continuous > 0) {
                t.Current_Row = 0;
                t.Current_Page = 1;
                if (continuous == 3) {
                    // The flag follows the head, so that it is lowered again before the pass.
                    Zudiruv_SendCommand("U\r");
                    setHeadLowered(false);
                    // The table waits at three quarters of its length: a largestY of 1000 gives
                    // 1000 - 250 = 750.
                    Zudiruv_moveabsxy(0, largestY - largestY / 4);
                    if (!waitContinuousDelay()) {
                        routineCancelled = true;
                        return false;
                    }
                }
            }
            lowerHeadBeforePositioning();
            if (firmwareVersion < CalibrateBeforeAutoPositioningBelow)
                Zudiruv_Calibrate();
            // Without a connected instrument, and in mode 3, positioning is skipped and the lines
            // are measured with the corners the record already holds. A failed positioning skips
            // the measurement, but a continuous mode still goes round and tries again.
            if (instrumentConnected && continuous != 3 && !positionAutomatically()) {
                ok = false;
            } else {
                ok = measureLines();
                // A pass cut short holds lines of the pass before: it is no measurement.
                if (continuous == 2 && t.Save_Continuous_Measurement == 1 && ok && !cancelled())
                    saveMeasurementFiles();
                // Mode 2 waits after the measurement, while mode 3 waits before it with the head
                // raised.
                if (continuous == 2 && !waitContinuousDelay()) {
                    routineCancelled = true;
                    return false;
                }
                // The next auto positioning takes a new camera image.
                if (continuous == 1 || continuous == 2)
                    t.ImageSection.imageMode = 0;
            }
            // Modes 4 to 6 repeat here too, although measuresOnePass counts them as a single pass
            // for qmxAgain.
            if (continuous < 1)
                break;
            if (cancelled()) {
                setCancelled();
                break;
            }
        }
    } else {
        // The head goes down at the park position, before the first line. The flag keeps a later
        // pass from parking and lowering again.
        if (!headLowered()) {
            moveToParkPosition();
            Zudiruv_SendCommand("D\r");
            setHeadLowered(true);
        }
        ok = measureLines();
    }
    return ok;
}

// Modes 0 and 4 to 6 never ask for another pass; the others do for as long as the library's cancel
// flag is 0.
bool MeasureThread::qmxAgain() const
{
    return !measuresOnePass(target->Continuous_Measurement_Mode) && Zudiruv_Get_s_bCancel() == 0;
}

// Geometry comes first because the default corners need offsetY and the calibration move needs
// largestX. The measuring mode is set before calibrating, and both steps are remembered in flags
// so that a later run does not repeat them.
bool MeasureThread::prepareQmx()
{
    ZudiruvTarget& t = *target;
    largestX = Zudiruv_Get_s_nXYTableMaxX();
    largestY = Zudiruv_Get_s_nXYTableMaxY();
    homeX = Zudiruv_Get_s_nXYTableHomeX();
    offsetX = Zudiruv_Get_s_nXYTablePositionOffsetX();
    offsetY = Zudiruv_Get_s_nXYTablePositionOffsetY();
    modelNumber = Zudiruv_Get_s_nModelID();
    if (t.Use_AutoPositioning == 0) {
        // A first corner at 0,0 means that no corners were given, and all four are then
        // overwritten. For a target of 210 x 280 mm and an offsetY of 0 they become (680,70),
        // (80,70), (80,870) and (680,870).
        const bool defaulted = t.Corner_X[0] == 0 && t.Corner_Y[0] == 0;
        if (defaulted) {
            t.Corner_X[0] = DefaultX0;
            t.Corner_Y[0] = DefaultY0;
            // The limit at 0 takes effect for targets wider than 238 mm, which is 680 units;
            // without it the corner would lie at a negative x.
            t.Corner_X[1] = std::max(0, toUnits(DefaultX0 - t.Target_Size_X / MillimetresPerUnit));
            t.Corner_Y[1] = t.Corner_Y[0];
            t.Corner_X[2] = t.Corner_X[1];
            t.Corner_Y[2] = std::max(0, toUnits(t.Corner_Y[1] - offsetY + t.Target_Size_Y / MillimetresPerUnit));
            // The fourth corner completes the parallelogram, so the edge from corner 2 to 3 runs
            // parallel to the one from 1 to 0.
            t.Corner_X[3] = t.Corner_X[2] + t.Corner_X[0] - t.Corner_X[1];
            t.Corner_Y[3] = t.Corner_Y[2] + t.Corner_Y[0] - t.Corner_Y[1];
        }
        if (positioningMode == 1) {
            // Model 1 shifts the far corners too: both given ones, or the one the defaults computed.
            const int shifted = modelNumber != 1 ? 2 : defaulted ? 3 : 4;
            for (int k = 0; k < shifted; ++k) {
                t.Corner_X[k] += offsetX;
                t.Corner_Y[k] += offsetY;
            }
        } else if (positioningMode == 2) {
            cornersFromPatchPositions();
        }
    }
    if (cancelled()) {
        setCancelled();
        return false;
    }
    setUpOutput();
    progress(tr("Initialize Instrument. Please Wait...", "Tessora"));
    if (!measuringModeSet) {
        int accepted = 0;
        if (jobMeasuringMode == 1) {
            Zudiruv_Set_MeasuringMode(1);
            accepted = Zudiruv_SetReflection(0);
        } else if (jobMeasuringMode == 0) {
            Zudiruv_Set_MeasuringMode(0);
            accepted = Zudiruv_SetTransmission(0);
        } else {
            emit measureMessage(tr("Invalid Measuring Mode"));
            return false;
        }
        // A refused mode leaves measuringModeSet false, so the next run asks the instrument again.
        if (accepted == 0) {
            errorText = tr("Measurement mode not supported");
            result = Failed;
            return false;
        }
        measuringModeSet = true;
    }
    if (calibrateFirst) {
        if (!headLowered()) {
            if (pvqInstrument)
                Zudiruv_moveabsxy(largestX - 200, 100);
            Zudiruv_SendCommand("D\r");
            setHeadLowered(true);
        }
        Zudiruv_Calibrate();
        calibrateFirst = false;
    }
    if (cancelled()) {
        setCancelled();
        return false;
    }
    // Pages count from 1 in the record and from 0 in this signal.
    emit setColorTablePage(t.Current_Page - 1);
    homeX = Zudiruv_Get_s_nXYTableHomeX();
    homeY = Zudiruv_Get_s_nXYTableHomeY();
    return true;
}

// Applies to targets with exactly two given positions; with another number the corners stay as
// they were, without the table offset. For 10 columns whose outer centres are 90 units apart, the
// grid has 9 columns of 10 units, and asking for columns -1 and 9 gives points 100 units apart,
// the full width.
void MeasureThread::cornersFromPatchPositions()
{
    ZudiruvTarget& t = *target;
    if (t.Pos_Number != 2)
        return;
    const int shifted = modelNumber == 1 ? 3 : 2;
    for (int k = 0; k < shifted; ++k) {
        t.Corner_X[k] += offsetX;
        t.Corner_Y[k] += offsetY;
    }
    // The given corners are the centres of the corner patches: a grid one patch smaller, asked half a
    // patch beyond its ends, gives the target's corners.
    ZudiruvTarget grid = t;
    // The struct copy shares its pointers with the job's record. Clearing them, and marking the
    // positions as not valid, keeps the smaller grid apart from the job's own table and patch
    // positions.
    grid.Row_Table = nullptr;
    grid.Heap = nullptr;
    grid.Patch_Positions = nullptr;
    grid.Positions_Valid = 0;
    grid.Patches_X = t.Patches_X - 1;
    grid.Patches_Y = t.Patches_Y - 1;
    const int lastColumn = grid.Patches_X, lastRow = grid.Patches_Y;
    int x[4] = {}, y[4] = {};
    GetPatchPosition(&grid, lastColumn, -1, &x[0], &y[0]);
    GetPatchPosition(&grid, -1, -1, &x[1], &y[1]);
    GetPatchPosition(&grid, -1, lastRow, &x[2], &y[2]);
    GetPatchPosition(&grid, lastColumn, lastRow, &x[3], &y[3]);
    for (int k = 0; k < 4; ++k) {
        t.Corner_X[k] = x[k];
        t.Corner_Y[k] = y[k];
    }
    t.Corner_X[3] -= offsetX;
    t.Corner_Y[3] -= offsetY;
}

void MeasureThread::moveToParkPosition()
{
    if (modelNumber == 1)
        Zudiruv_moveabsxy(homeX + 400, largestY - 100);
    else
        Zudiruv_moveabsxy(largestX - 200, 100);
}

// Plain QMX instruments are lowered whatever their firmware. The pvq model is lowered here from
// firmware 6.41 on, compared as the whole number 641; otherwise neither head nor flag changes.
void MeasureThread::lowerHeadBeforePositioning()
{
    if (headLowered())
        return;
    if (qmxInstrument && !pvqInstrument) {
        Zudiruv_moveabsxy(largestX - 200, 100);
        Zudiruv_SendCommand("D\r");
        setHeadLowered(true);
    } else if (ModelWords::hasPvq(model, ModelWords::Case::Exact) && hundredths(firmwareVersion) >= LowerPvqFromFirmware) {
        moveToParkPosition();
        Zudiruv_SendCommand("D\r");
        setHeadLowered(true);
    }
}

// Returns true when the library found the target. On failure the result is set here, and
// logPageFailed later leaves that result standing.
bool MeasureThread::positionAutomatically()
{
    ZudiruvTarget& t = *target;
    if (pvqInstrument)
        setHeadLowered(true);
    // A reference file moved with the job is looked for in the kind's references folder, for this
    // call only.
    char kept[sizeof t.Reference_File_Name];
    // The whole field is copied, not just its text, so that the restore below brings back every
    // byte.
    std::memcpy(kept, t.Reference_File_Name, sizeof kept);
    const QString reference = Utils::ReadRecordText(kept);
    if (!reference.isEmpty() && !QFileInfo::exists(reference)) {
        const QString moved = Utils::GetReferencesFolder(jobKind) + '/' + QFileInfo(reference).fileName();
        if (!Utils::WriteRecordText(t.Reference_File_Name, moved))
            writeLog(Utils::RecordTextTooLong("Reference_File_Name", sizeof t.Reference_File_Name), ErrorLogKind);
    }
    positioningWithCamera = pvqInstrument;
    const int positioned = Zudiruv_AutoPositioning(&t, 0);
    positioningWithCamera = false;
    // The preview is shown after a failed search as well, but not after a cancel.
    if (pvqInstrument && !cancelRequested) {
        char preview[PreviewPathSize] = {};
        Zudiruv_GetAPPreviewImageFilename(preview, PreviewPathSize);
        emit displayAutorecognitionImagePreview(
            Utils::ReadRecordText(preview), Utils::ReadRecordText(t.Autopos_Result_Text),
            t.Autopos_Result_Code);
    }
    // Restoring comes before the outcome is looked at, so the record gets its own file name back
    // on success and on failure.
    std::memcpy(t.Reference_File_Name, kept, sizeof kept);
    if (positioned != 0)
        return true;
    result = AutoPositioningFailed;
    errorText.clear();
    Zudiruv_ResetImage(&t);
    return false;
}

// Sleeping in steps of one second lets a cancel take effect without waiting for the whole delay. A
// delay of 0 returns true at once, without looking for a cancel.
bool MeasureThread::waitContinuousDelay()
{
    for (int second = 0; second < target->Continuous_Measurement_Delay; ++second) {
        if (cancelled()) {
            setCancelled();
            return false;
        }
        QThread::sleep(1);
    }
    return true;
}

// Cancelling takes precedence over ok, so a cancelled run neither moves the table here nor stores
// a measurement. On success Current_Page is already one past the measured page, which is why the
// texts use Current_Page - 1.
void MeasureThread::finishQmx(bool ok)
{
    ZudiruvTarget& t = *target;
    if (cancelled())
        return setCancelled();
    if (ok) {
        returnTableAfterPage();
        t.Current_Row = 0;
        const int mode = t.Continuous_Measurement_Mode;
        const bool continuous = mode >= 4 && mode <= 6;
        // The continuous page modes measure the same page again, so it is the next one too; otherwise
        // the next page is the first one still unmeasured, and with none the chart is done.
        const int nextPage = continuous ? t.Current_Page - 1 : MeasuringLines::firstUnmeasuredPage(t);
        // A nextPage of 0 selects the text for a finished chart, which has no %nxp% to replace.
        const QString text = (nextPage > 0
                ? tr("Measurement of page %ap% is complete. Insert Page %nxp% and press 'Start' to continue.", "Tessora")
                : tr("Measurement of page %ap% is complete. Every page of the chart is measured.", "Tessora"))
                .replace("%ap%", QString::number(t.Current_Page - 1))
                .replace("%nxp%", QString::number(nextPage));
        emit setColorTablePage(t.Current_Page - 1);
        writeMeasurementLog(";" + text, false);
        storeLastMeasurement();
        return;
    }
    // In the other modes the head is raised before the table moves home; with the head already up
    // the table stays where it is.
    if (t.AutoPositioning_Mode == 2) {
        returnTableAfterFailedPageMode2();
    } else if (headLowered()) {
        Zudiruv_SendCommand("U\r");
        setHeadLowered(false);
        Zudiruv_moveabsxy(homeX, homeY);
    }
    logPageFailed();
}
