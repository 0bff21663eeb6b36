// A whole target on an XY-table instrument in one call: strips, density strips, column targets,
// row targets and step mode, with the target's own reading count and edge offsets.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/LineMeasuring.h"
#include "control/ScanReception.h"
#include "util/Clock.h"

#include <cstdio>

using namespace kandrel;
using namespace kandrel::lines;

namespace {

// One-line strip along the corner line A-B ("AutoPositioning_Mode" 105 to 107).
int MeasureStrip(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase)
{
    CMeasuringProtocol& p = d.Protocol;
    const int X = t.Patches_X;
    if (t.AutoPositioning_Mode == 105)
        d.Calibrate();
    d.SetInstrumentInfo(&t);
    char command[128];
    std::snprintf(command, sizeof command, "ML=%i,%i,%i,%i,%i\r", X, t.Corner_X[1], t.Corner_Y[1], t.Corner_X[0],
                  t.Corner_Y[0]);
    p.SendString(command);
    int result = 0;
    int lastIndex = 0;
    const auto rearm = [&] { return Clock::nowSeconds() + d.measuring.s_nIntTime / 1000 + 24; };
    std::int64_t deadline = rearm();
    while (Clock::nowSeconds() < deadline) {
        const PollResult poll = PollOrCancel(d);
        if (poll.cancelled)
            break;
        lastIndex = 0;
        if (poll.polled != 1)
            continue;
        const int index = p.HeaderValue;
        lastIndex = index;
        deadline = rearm();
        if (index == 0) {
            result = 1;
            break;
        }
        if (index > X) {
            DropReading(d, index);
            continue;
        }
        StorePatch(t, rowBase, index - 1, d.measuring.s_ZudiruvData);
        Progress(d, 0, index - 1);
        if (index == X) {
            if (p.WaitFor(2, 1) == kReplyOk) {
                result = 1;
                break;
            }
            result = 0;
        }
    }
    if (lastIndex < X) {
        ScanSpec spec;
        spec.end = X;
        result = FlushScan(d, spec, d.measuring.s_nIntTime / 1000 + 4, "Flush 3\n");
    }
    CopyLinkErrors(d, t);
    p.FreeMeasurementBuffers(p.nMeasColumns, p.nMeasRepeatX);
    if (t.AutoPositioning_Mode != 105)
        ++t.Current_Page;
    return result;
}

int ColumnTarget(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase, RunContext& run)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    if (caps.fastLineParameter)
        d.SetParameter(84, 1);
    if (caps.pivraTable && (d.measuring.MeasuringMode == 0 || t.Calibration_Mode == 1)) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        d.GetPatchPosition(&t, t.Patches_X - 1, 0, &x0, &y0);
        d.GetPatchPosition(&t, t.Patches_X - 2, 1, &x1, &y1);
        p.moveabsxy(x0 - (x1 - x0) / 2, y0 + (y0 - y1) / 2);
        p.moverelxy(-40, 200);
        if (d.measuring.MeasuringMode != 0) {
            d.calibration.s_nCalibrationFrequency = t.Patches_X * t.Patches_Y + 1;
            d.calibration.s_nCalibrationMode = t.Calibration_Mode;
        }
    }
    int result = 0;
    if (t.Patches_Y == 1) {
        // A single row, scanned along x from the last column; readings fill columns 0, 1, ...
        if (!(t.Current_Page > 1 && t.AutoPositioning_Mode == 2)) {
            p.SendCommand("L1\r");
            p.fCalibrationHint = d.corrections.s_fA1;
            p.bCalibrationHintPending = 1;
            // No row is read against a white that failed.
            if (d.Calibrate() != 1)
                return 0;
            d.SetInstrumentInfo(&t);
        }
        result = p.SendCommand("L1\r");
        return ScanRowRepeats(d, t, 0, rowBase, run) == 1 ? 1 : 0;
    }
    for (int line = 0; line < t.Patches_X && d.run.s_bCancel == 0;) {
        const int before = InvalidLineCount(t);
        // The current line names the scan a cancel cuts, so the client can clear just that column.
        t.Current_Row = line;
        result = ColumnScan(d, t, line, rowBase, &run);
        if (result < 0)
            return 0; // cancelled, refused, or no valid white: the columns after it are not scanned
        if (InvalidLineCount(t) != before && d.run.s_bCancel == 0)
            continue; // the same column again from its first patch
        ++line;
    }
    return result;
}

// When an even row of a whole target calibrates besides row 0 and a frequency of 0: row targets
// once the readings since calibration have reached the frequency, step mode only once they exceed it.
enum class CalibrationDue { Reached, Exceeded };

// The rows of a whole target: network platforms measure each as a table line (its result is the
// target's); other models calibrate on even rows when due, then `measureRow` measures the row. A
// failed calibration ends the rows with `result` 0.
template <typename MeasureRow>
void ForEachTargetRow(CZudiruvOperations& d, ZudiruvTarget& t, RunContext& run, CalibrationDue due, int& result,
                      MeasureRow measureRow)
{
    CMeasuringProtocol& p = d.Protocol;
    for (int line = 0; line < t.Patches_Y && d.run.s_bCancel == 0; ++line) {
        t.Current_Row = line;
        if (p.Caps.networkUnit) {
            result = p.MeasureTableLine(&t);
            continue;
        }
        const int readings = *run.readingsSinceCalibration;
        const bool countDue = due == CalibrationDue::Reached ? readings >= d.calibration.s_nCalibrationFrequency
                                                              : readings > d.calibration.s_nCalibrationFrequency;
        if (line % 2 == 0 && (line == 0 || d.calibration.s_nCalibrationFrequency == 0 || countDue)) {
            // No row is read against a white that failed: the target ends there, failed.
            if (d.Calibrate() != 1) {
                result = 0;
                return;
            }
            *run.readingsSinceCalibration = 0;
            if (line == 0)
                d.SetInstrumentInfo(&t);
        }
        measureRow(line);
    }
}

int RowTarget(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase, RunContext& run)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    if (caps.qmx && caps.networkUnit) {
        d.SetParameter(7, 0);
    } else if (caps.qmx) {
        p.moveabsxy(d.table.s_nXYTableMaxX - 50, d.table.s_nXYTableMaxY);
        p.moveabsxy(d.table.s_nXYTableMaxX + 50, d.table.s_nXYTableMaxY + 50);
        Clock::sleepMs(300);
        p.moveabsxy(d.table.s_nXYTableMaxX - 50, d.table.s_nXYTableMaxY);
        d.SetParameter(7, 0);
    } else {
        p.moveabsxy(d.table.s_nXYTableMaxX + 50, d.table.s_nXYTableMaxY + 50);
        Clock::sleepMs(300);
    }
    int result = 0;
    ForEachTargetRow(d, t, run, CalibrationDue::Reached, result,
                     [&](int line) { result = ScanRowRepeats(d, t, line, rowBase, run); });
    return result;
}

int StepTarget(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase, RunContext& run)
{
    CMeasuringProtocol& p = d.Protocol;
    if (p.Caps.headCommands) {
        p.nCalPosX = t.Corner_X[0] + 500;
        p.nCalPosY = t.Corner_Y[0];
    }
    int result = 1;
    ForEachTargetRow(d, t, run, CalibrationDue::Exceeded, result, [&](int line) {
        if (StepModeLine(d, t, line, rowBase, &run) != 1)
            result = 0;
    });
    if (p.Caps.headDownPerStep)
        result = p.SendCommand("U\r") && result;
    if (!p.Caps.t40)
        p.moveabsxy(d.table.s_nXYTableHomeX, d.table.s_nXYTableHomeY);
    return result;
}

} // namespace

int CMeasuringProtocol::MeasureTableTarget(ZudiruvTarget* target)
{
    if (!target || !Owner)
        return 0;
    CZudiruvOperations& d = *Owner;
    ZudiruvTarget& t = *target;
    const auto& caps = d.Protocol.Caps;
    PrepareTableRun(d, t, true);
    const int rowBase = RowBase(t);
    const int mode = t.AutoPositioning_Mode;
    if (mode >= 105 && mode <= 107)
        return MeasureStrip(d, t, rowBase);
    if (IsDensityStrip(t))
        return DensityStrip(d, t, rowBase);
    if (caps.t40 && mode == 2 && d.measuring.MeasuringMode == 0 && t.Current_Page == 1)
        T40TransmissionReference(d, t);

    int readings = 0;
    RunContext run;
    run.wholeTarget = true;
    run.readingsSinceCalibration = &readings;
    int result = 0;
    if (t.Fast_Measuring_Mode != 0 && caps.columnLines)
        result = ColumnTarget(d, t, rowBase, run);
    else if (t.Fast_Measuring_Mode != 0)
        result = RowTarget(d, t, rowBase, run);
    else
        result = StepTarget(d, t, rowBase, run);

    if (d.run.s_bCancel != 0)
        result = 0;
    if (caps.t40)
        d.SetParameter(51, d.table.s_nXYTableWhiteRefXT);
    if (caps.qmx)
        d.SetParameter(7, d.parameters.s_nPannelTimeout);
    CopyLinkErrors(d, t);
    FreeMeasurementBuffers(nMeasColumns, nMeasRepeatX);
    return result;
}
