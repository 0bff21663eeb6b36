// Row scan of a table instrument: one row in one movement, readings streamed per patch, lost
// patches scanned again from the first missing one, repeats along y averaged per patch.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/FilterCheck.h"
#include "control/LineMeasuring.h"
#include "control/ScanReception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kandrel::lines {

namespace {

// Scans that one call of ScanRepeat may start for a repeat, the first one included.
constexpr int kAttempts = 5;

struct Point {
    int x = 0;
    int y = 0;
};

// Line-by-line: the measurement position of repeat k with one x repeat; whole targets: the patch
// position moved by the y offset of repeat k.
Point ScanPoint(CZudiruvOperations& d, ZudiruvTarget& t, int line, int column, int k, const RunContext& run)
{
    // The x repeat count is set to 1 only for the position call and then put back, because
    // SendScanCommand reads it afterwards. The record is therefore briefly changed although the
    // function only looks up a point.
    Point p;
    if (!run.wholeTarget) {
        const int n = t.Number_of_Measurements_per_Patch_x;
        t.Number_of_Measurements_per_Patch_x = 1;
        d.MeasurementPosition(&t, line, column, 0, k, &p.x, &p.y);
        t.Number_of_Measurements_per_Patch_x = n;
        return p;
    }
    // The repeat number plays no part here: Points adds the y offset of repeat k to both scan ends
    // itself.
    d.GetPatchPosition(&t, column, line, &p.x, &p.y);
    return p;
}

// Spreads the ny repeats evenly around the patch centre, in table units. The distance to the next
// row turns the repeat spacing into table units and gives it its sign. With a step of 20, three
// repeats lie at -20, 0 and 20, and four at -30, -10, 10 and 30. A single repeat, or rows without
// a y distance, get no offset, which also keeps dy from being a zero divisor.
int RepeatOffsetY(CZudiruvOperations& d, ZudiruvTarget& t, int line, int column, int p2y, int k)
{
    const int ny = t.Number_of_Measurements_per_Patch_y;
    if (ny <= 1 || t.Patches_Y <= 0)
        return 0;
    int x = 0, y = 0;
    d.GetPatchPosition(&t, column, line + 1, &x, &y);
    const int dy = y - p2y;
    if (dy == 0)
        return 0;
    const double step = (t.Distance_of_Measurements_per_Patch_y / 10.0) / ((t.Target_Size_Y / t.Patches_Y) / dy);
    return static_cast<int>(k * step - ((ny - 1) / 2 * step + 0.5 * step * ((ny - 1) % 2)));
}

// Gives the two ends of the movement for an attempt that starts after s finished patches. Rows
// alternate in direction: with 20 columns and s = 7, an even row runs from column 12 to 0 and an
// odd one from 7 to 19, 13 patches either way.
void Points(CZudiruvOperations& d, ZudiruvTarget& t, int line, int s, int k, const RunContext& run, Point& p1,
            Point& p2)
{
    const int X = t.Patches_X;
    const bool even = line % 2 == 0;
    p1 = ScanPoint(d, t, line, even ? X - 1 - s : s, k, run);
    p2 = ScanPoint(d, t, line, even ? 0 : X - 1, k, run);
    const int h = t.Hexagon_Patch;
    // Without recognised positions, odd rows of a hexagon chart are shifted by half a patch
    // towards the neighbouring column that the sign of h selects. Ends at x 1000 with the
    // neighbour at 1100 move to 1050, and y is taken from the neighbour.
    if (!even && (h == 1 || h == -1) && t.Use_AutoRecognition != 1 && t.Use_AutoRecognition != 2) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        d.GetPatchPosition(&t, s - h, line, &x1, &y1);
        d.GetPatchPosition(&t, X - h - 1, line, &x2, &y2);
        p1.x += (x1 - p1.x) / 2;
        p1.y = y1;
        p2.x += (x2 - p2.x) / 2;
        p2.y = y2;
    }
    if (run.wholeTarget) {
        // The offset is worked out at the far end and added to both ends, so the scan line is
        // shifted without changing its slope.
        const int offset = RepeatOffsetY(d, t, line, even ? 0 : X - 1, p2.y, k);
        p1.y += offset;
        p2.y += offset;
    }
}

// The "SC=0," list of the recognised positions of this scan.
void SendPositionList(CZudiruvOperations& d, ZudiruvTarget& t, int line, int s, int k, const RunContext& run)
{
    const int X = t.Patches_X;
    const bool even = line % 2 == 0;
    std::string list = "SC=0," + std::to_string(t.Current_Page) + "," + std::to_string(line);
    // The entries follow the same column order as the movement in Points and are numbered from 0
    // again for a restarted scan, so the list has X - s entries, as many as the patches in the
    // scan command.
    for (int n = 0; n < X - s; ++n) {
        const Point p = ScanPoint(d, t, line, even ? X - 1 - s - n : s + n, k, run);
        list += "," + std::to_string(n) + "," + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    list += "\r";
    d.Protocol.SendCommand(list.c_str());
}

// Recognised positions in a line-by-line run take the long form with the separators in tenths of a
// millimetre, so 1.2 mm is sent as 12. Otherwise x repeats need an instrument that can scan them.
// Mind the argument order: the first form has the repeat distance before the count, the second the
// count before the distance.
void SendScanCommand(CZudiruvOperations& d, ZudiruvTarget& t, int patches, Point p1, Point p2, const RunContext& run)
{
    char command[256];
    const int n = t.Number_of_Measurements_per_Patch_x;
    if (!run.wholeTarget && (t.Use_AutoRecognition == 1 || t.Use_AutoRecognition == 2))
        std::snprintf(command, sizeof command, "MLFP=%i,%i,%i,%i,%i,%i,%i,%i,%i,%i\r", patches, p1.x, p1.y, p2.x,
                      p2.y, t.Distance_of_Measurements_per_Patch_x, n, t.Average_Method,
                      static_cast<int>(std::lround(t.Separator_Size_X_mm * 10.0)),
                      static_cast<int>(std::lround(t.Separator_Size_Y_mm * 10.0)));
    else if (n > 1 && d.Protocol.Caps.scansRepeats)
        std::snprintf(command, sizeof command, "ML2=%i,%i,%i,%i,%i,%i,%i,%i\r", patches, p1.x, p1.y, p2.x, p2.y, n,
                      t.Distance_of_Measurements_per_Patch_x, t.Average_Method);
    else
        std::snprintf(command, sizeof command, "ML=%i,%i,%i,%i,%i\r", patches, p1.x, p1.y, p2.x, p2.y);
    d.Protocol.SendString(command);
}

// Each index is checked on its own level, and a missing record gives null instead of growing the
// buffers. Callers must test for it: the store step then skips the copy, and the averaging leaves
// the record out.
ZudiruvData* BufferRecord(CMeasuringProtocol& p, int slot, int block, int record)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= p.MeasurementBuffers.size())
        return nullptr;
    auto& blocks = p.MeasurementBuffers[static_cast<std::size_t>(slot)];
    if (block < 0 || static_cast<std::size_t>(block) >= blocks.size())
        return nullptr;
    auto& records = blocks[static_cast<std::size_t>(block)];
    if (record < 0 || static_cast<std::size_t>(record) >= records.size())
        return nullptr;
    return &records[static_cast<std::size_t>(record)];
}

// Column of patch position p (1-based) of a row.
int ColumnOf(const ZudiruvTarget& t, int line, int p)
{
    // Storage columns run against the columns that Points passes for the movement: on an even row
    // of 20, position 1 is scanned at column 19 and stored as column 0.
    return line % 2 == 0 ? p - 1 : t.Patches_X - p;
}

// Only Again makes ScanRowRepeats scan the same repeat once more from the first patch; GiveUp lets
// it go on to the next repeat.
enum class RepeatEnd { Complete, GiveUp, Again, Cancelled };

// Scans repeat k until each position of the row is marked. The marks survive between attempts, and
// each new attempt starts at the first gap: if only position 8 of 20 is lost, s becomes 7 and the
// next scan covers positions 8 to 20, overwriting those already read.
RepeatEnd ScanRepeat(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, int k, const RunContext& run)
{
    CMeasuringProtocol& p = d.Protocol;
    const int X = t.Patches_X;
    const bool even = line % 2 == 0;
    Received received;
    received.Reset(X);
    int s = 0; // start position of the attempt; an int, so any row length restarts correctly
    for (int attempt = 1;; ++attempt) {
        Point p1, p2;
        Points(d, t, line, s, k, run, p1, p2);
        if (!run.wholeTarget && (t.Use_AutoRecognition == 1 || t.Use_AutoRecognition == 2))
            SendPositionList(d, t, line, s, k, run);
        SendScanCommand(d, t, X - s, p1, p2, run);

        ScanSpec spec;
        spec.start = s;
        spec.end = X - s;
        spec.repeats = t.Number_of_Measurements_per_Patch_x;
        spec.margin = TravelMargin(p1.x, p1.y, p2.x, p2.y, X - 1);
        spec.okSeconds = run.wholeTarget ? 2 : 5;
        spec.columns = X;
        spec.rowTraces = !run.wholeTarget;
        // The callback runs while the reading is still the current record, so it must copy it to
        // the target and to the repeat's own buffer before the next poll.
        const ScanOutcome out = ReceiveScan(d, spec, received, [&](int index) {
            const int position = s + index;
            const int column = ColumnOf(t, line, position);
            StorePatch(t, rowBase + line, column, d.measuring.s_ZudiruvData);
            if (ZudiruvData* slot = BufferRecord(p, position, 0, k))
                *slot = d.measuring.s_ZudiruvData;
            // This count is separate from nRoundsSinceCalibration, which ReceiveScan has already
            // raised for the same reading.
            if (run.readingsSinceCalibration)
                ++*run.readingsSinceCalibration;
            Progress(d, line, column);
        });

        // Success is judged by the marks, not by the final "OK": a full row is complete even when
        // that reply did not come.
        const int missing = received.FirstMissing(s + 1, X);
        if (missing == 0)
            return RepeatEnd::Complete;
        // If the last poll did not bring the end reading, more may still be on its way and would
        // be mixed into the next attempt. The quiet time is shorter for whole targets: with
        // s_nIntTime 2000, 3 repeats and a margin of 4 it is 2 + 4 = 6 seconds, against (2 + 1) *
        // 3 + 4 = 13 for a line.
        if (out.lastIndex < X - s) {
            const int rearm = run.wholeTarget
                                  ? d.measuring.s_nIntTime / 1000 + spec.margin
                                  : (d.measuring.s_nIntTime / 1000 + 1) * std::max(spec.repeats, 1) + spec.margin;
            FlushScan(d, spec, rearm, even ? "Flush 3\n" : "Flush 4\n");
        }
        if (d.run.s_bCancel != 0 || attempt >= kAttempts) {
            if (!run.wholeTarget && missing == 1)
                return RepeatEnd::GiveUp;
            ++InvalidLineCount(t);
            return d.run.s_bCancel != 0 ? RepeatEnd::Cancelled : RepeatEnd::Again;
        }
        s = missing - 1;
    }
}

} // namespace

int ScanRowRepeats(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, const RunContext& run)
{
    // A record without the repeat count (0) still takes one reading per patch, as step mode and the
    // measurement buffers count it; otherwise the line would report success with nothing scanned.
    const int ny = std::max(t.Number_of_Measurements_per_Patch_y, 1);
    const int X = t.Patches_X;
    for (int k = 0; k < ny; ++k) {
        for (;;) {
            // Calibration decisions read this flag, so they must be taken before the scan clears
            // it.
            if (NewRecognition(t) == 1)
                NewRecognition(t) = 0;
            if (d.run.s_bCancel != 0)
                return 0;
            const RepeatEnd end = ScanRepeat(d, t, line, rowBase, k, run);
            if (end != RepeatEnd::Again)
                break;
        }
    }
    if (d.run.s_bCancel != 0)
        return 0;
    // Until here the target holds the reading stored last for each patch; with two or more repeats
    // the average replaces it. A patch whose buffers lack a record for one of the repeats keeps
    // that last reading.
    if (ny >= 2 && X >= 1) {
        const bool allConditions = !run.wholeTarget && t.Three_Conditions == 1;
        for (int position = 1; position <= X; ++position) {
            std::vector<const ZudiruvData*> readings;
            for (int k = 0; k < ny; ++k)
                if (const ZudiruvData* r = BufferRecord(d.Protocol, position, 0, k))
                    readings.push_back(r);
            if (static_cast<int>(readings.size()) != ny)
                continue;
            // StorePatch reads the current record, so the average has to go through Recompute
            // first.
            Recompute(d, AverageReadings(readings, allConditions, {ny}));
            const int column = ColumnOf(t, line, position);
            StorePatch(t, rowBase + line, column, d.measuring.s_ZudiruvData);
            Progress(d, line, column);
        }
    }
    return 1;
}

// Calibrates if due, then scans. Even rows follow the calibration frequency, where 0 makes each of
// them due. A networked qmx unit without a new recognition calibrates only for the first row of
// page 1, and on odd rows only after a new recognition.
int RowScanLine(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    const bool qmxPlatform = caps.qmx && caps.networkUnit;
    if (line % 2 == 0) {
        if (line == 0 || d.calibration.s_nCalibrationFrequency == 0 || p.nRoundsSinceCalibration >= d.calibration.s_nCalibrationFrequency) {
            if (caps.qmx && !caps.networkUnit)
                p.moveabsxy(d.table.s_nXYTableMaxX - 50, p.nTablePosY);
            // Without a white the row's readings would be stored as patches that hold no measurement.
            if (!(qmxPlatform && NewRecognition(t) != 1 && (t.Current_Page != 1 || line != 0)) && d.Calibrate() != 1)
                return 0;
            // The count restarts even where the networked qmx rule has skipped the calibration.
            p.nRoundsSinceCalibration = 0;
            if (line == 0) {
                d.SetInstrumentInfo(&t);
                FilterCheck(d, t, false);
            }
        }
    } else if (qmxPlatform && NewRecognition(t) == 1 && d.Calibrate() != 1) {
        return 0;
    }
    // The default context selects the line-by-line branches and carries no reading counter.
    return ScanRowRepeats(d, t, line, rowBase, RunContext{});
}

} // namespace kandrel::lines
