// One line of a target on an XY-table instrument: preparation, the choice of the way the line is
// measured, and the steps after the last line.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/LineMeasuring.h"

#include <cstring>

using namespace kandrel;
using namespace kandrel::lines;

namespace {

void SetUpFastOrStep(CZudiruvOperations& d, ZudiruvTarget& t)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    if (caps.t40 && t.AutoPositioning_Mode == 2 && d.measuring.MeasuringMode == 0 && t.Current_Page == 1)
        T40TransmissionReference(d, t);
    if (t.Fast_Measuring_Mode != 0) {
        p.nRoundsSinceCalibration = 0;
        if (caps.columnLines) {
            if (caps.fastLineParameter)
                d.SetParameter(84, 1);
            if (caps.pivraTable && d.measuring.MeasuringMode != 0 && t.Calibration_Mode == 1) {
                d.calibration.s_nCalibrationFrequency = t.Patches_X * t.Patches_Y + 1;
                d.calibration.s_nCalibrationMode = 1;
            }
        }
        if (caps.qmx)
            d.SetParameter(7, 0);
    } else if (caps.headCommands) {
        p.nCalPosX = t.Corner_X[0] + 500;
        p.nCalPosY = t.Corner_Y[0];
    }
}

// Step mode calibrates at the start of a page, when the frequency says so or after a recognition;
// false when that calibration failed.
bool StepCalibration(CZudiruvOperations& d, ZudiruvTarget& t, int line)
{
    const auto& caps = d.Protocol.Caps;
    const bool qmxPlatform = caps.qmx && caps.networkUnit;
    if (line % 2 != 0)
        return !(qmxPlatform && NewRecognition(t) == 1) || d.Calibrate() == 1;
    if (line == 0 || d.calibration.s_nCalibrationFrequency <= 0 || NewRecognition(t) == 1) {
        if (!(qmxPlatform && NewRecognition(t) != 1 && (t.Current_Page != 1 || line != 0)) && d.Calibrate() != 1)
            return false;
        d.Protocol.nRoundsSinceCalibration = 0;
        if (line == 0)
            d.SetInstrumentInfo(&t);
    }
    return true;
}

// Whether a row-scan or step-mode line calibrates before its first reading by its own rules.
bool LineCalibratesItself(const CZudiruvOperations& d, ZudiruvTarget& t, int line, bool stepMode)
{
    const auto& caps = d.Protocol.Caps;
    const bool qmxPlatform = caps.qmx && caps.networkUnit;
    if (line % 2 != 0)
        return qmxPlatform && NewRecognition(t) == 1;
    const bool due = line == 0 || d.calibration.s_nCalibrationFrequency <= 0 || (stepMode && NewRecognition(t) == 1);
    return due && !(qmxPlatform && NewRecognition(t) != 1 && (t.Current_Page != 1 || line != 0));
}

// A line that does not calibrate by itself is still read against a fresh white when the caller
// asks for one (the calibrate-before-line flag of a resumed measurement) or when this session has
// no white calibration yet: readings against a session's start values are no colours at all.
// False when that calibration failed.
bool CalibrateWhenDue(CZudiruvOperations& d, ZudiruvTarget& t, int line, bool stepMode)
{
    const bool wanted = NewRecognition(t) == 1 || d.measuring.s_ZudiruvData.White_Calibrated == 0;
    if (wanted && !LineCalibratesItself(d, t, line, stepMode)) {
        Trace("Calibration before line %i\n", line);
        if (d.Calibrate() != 1)
            return false;
        d.Protocol.nRoundsSinceCalibration = 0;
    }
    return true;
}

// Steps after the last line of the target.
int FinishTarget(CZudiruvOperations& d, ZudiruvTarget& t, int result)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    if (caps.headDownPerStep) {
        result = p.SendCommand("U\r");
    } else if (!caps.t40) {
        if (caps.checksUnits)
            p.SendCommand("U\r");
    }
    if (!caps.t40)
        p.moveabsxy(d.table.s_nXYTableHomeX, d.table.s_nXYTableHomeY);
    if (caps.t40)
        d.SetParameter(51, d.table.s_nXYTableWhiteRefXT);
    if (caps.qmx)
        d.SetParameter(7, d.parameters.s_nPannelTimeout);
    CopyLinkErrors(d, t);
    p.FreeMeasurementBuffers(p.nMeasColumns, p.nMeasRepeatX);
    return result;
}

} // namespace

namespace kandrel::lines {

// Preparation of a table run. A whole target allocates its patch rows before the measurement
// buffers and takes the illuminant after the light-box illumination; a line allocates them after the
// settings and restarts its calibration count.
void PrepareTableRun(CZudiruvOperations& d, ZudiruvTarget& t, bool wholeTarget)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    if (t.Current_Page < 1)
        t.Current_Page = 1;
    if (wholeTarget)
        d.InitTarget(&t);
    p.AllocMeasurementBuffers(&t);
    d.calibration.s_nCalibrationFrequency = t.Calibration_Frequency * (caps.columnLines ? t.Patches_Y : t.Patches_X);
    if (caps.pivraTable && t.Fast_Measuring_Mode == 0)
        t.Fast_Measuring_Mode = 1;
    d.measuring.s_nContactlessMode = t.Fast_Measuring_Mode == 2 ? 1 : 0;
    if (caps.qmx || caps.modularVq) {
        if (t.Measuring_Aperture > 0) {
            d.SetAperture(t.Measuring_Aperture);
            d.CheckPatchSize(&t, 1);
        } else {
            p.AdjustApertureToPatchSize(&t);
        }
    }
    t.Aperture_mm = d.GetAperture();
    ApplyTargetSettings(d, t, wholeTarget);
    if (!wholeTarget)
        d.InitTarget(&t);
    ClearPositionCorrections(t);
    d.calibration.s_nCalibrationMode = t.Calibration_Mode;
    if (!caps.keepsRepeatsPerPatch)
        t.Number_of_Measurements_per_Patch_x = 1;
    if (!wholeTarget)
        p.nRoundsSinceCalibration = 0;
}

int T40TransmissionReference(CZudiruvOperations& d, ZudiruvTarget& t)
{
    int result = 1;
    if (d.calibration.s_nCalibrationMode == 1) {
        d.SetParameter(51, d.table.s_nXYTableWhiteRefXT);
        d.Protocol.SendCommand("GC4\r");
    } else {
        int x = 0, y = 0;
        d.GetPatchPosition(&t, t.Patches_X - 1, t.Patches_Y, &x, &y);
        result = d.Protocol.moveabsxy(x, y);
        d.SetParameter(51, x);
    }
    d.calibration.s_nCalibrationFrequency = t.Patches_X * t.Patches_Y + 1;
    return result;
}

bool IsDensityStrip(const ZudiruvTarget& t)
{
    return std::strstr(t.File_Format, "QUENVARI Density") || std::strstr(t.File_Format, "DURST_DENSTEST");
}

} // namespace kandrel::lines

int CMeasuringProtocol::MeasureTableLine(ZudiruvTarget* target)
{
    if (!target || !Owner)
        return 0;
    CZudiruvOperations& d = *Owner;
    ZudiruvTarget& t = *target;
    PrepareTableRun(d, t, false);
    const int rowBase = RowBase(t);
    if (IsDensityStrip(t))
        return DensityStrip(d, t, rowBase);

    SetUpFastOrStep(d, t);
    const int line = t.Current_Row;
    const bool columns = t.Fast_Measuring_Mode != 0 && d.Protocol.Caps.columnLines;
    int result = 0;
    if (columns) {
        result = ColumnScan(d, t, line, rowBase, nullptr);
        if (result == kColumnEnded)
            return 0; // ended before the end-of-line steps
        if (result == kColumnWithoutWhite)
            result = 0; // not scanned; the steps after the last line still run
    } else if (t.Fast_Measuring_Mode != 0) {
        if (CalibrateWhenDue(d, t, line, false))
            result = RowScanLine(d, t, line, rowBase);
        if (d.run.s_bCancel != 0)
            return 0;
    } else if (CalibrateWhenDue(d, t, line, true) && StepCalibration(d, t, line)) {
        result = StepModeLine(d, t, line, rowBase, nullptr);
    }
    const int last = columns ? t.Patches_X - 1 : t.Patches_Y - 1;
    if (line == last) {
        // The steps after the last line run either way; a failed line stays failed.
        const int finished = FinishTarget(d, t, result);
        result = result != 0 ? finished : 0;
    }
    if (NewRecognition(t) == 1)
        NewRecognition(t) = 0;
    return d.run.s_bCancel != 0 ? 0 : result;
}
