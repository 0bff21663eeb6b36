// Column scan of the "T40"/"Pivra" tables: one column per movement in a serpentine, with the edge
// search that moves the chart's corners to where the instrument finds the column really starts.
// Line l scans the table column Patches_X - 1 - l (line 0 lies next to corner A) and files it as the
// record's column l: the same order as the row scan and the step mode, whose record column 0 is the
// one next to corner A, so a chart keeps its patch names whichever way the table measures it.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/FilterCheck.h"
#include "control/LineMeasuring.h"
#include "control/ScanReception.h"
#include "link/AutoPosBuffer.h"
#include "util/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace kandrel::lines {

namespace {

constexpr int kAttempts = 5;

struct Found {
    int x = 0, y = 0, third = 0, fourth = 0;
};

// "CF=x,y,a,b" as a data reply; false when the instrument found nothing usable.
bool EdgeSearch(CZudiruvOperations& d, int rx, int ry, int sx, int sy, Found& found)
{
    char command[96];
    std::snprintf(command, sizeof command, "CF=%i,%i,%i,%i\r", rx, ry, sx, sy);
    if (d.Protocol.SendAndWait(command, 1, 20, 0) != kReplyData || strncasecmp(d.linkSettings.s_RxBuffer, "CF=", 3) != 0)
        return false;
    Found f;
    if (std::sscanf(d.linkSettings.s_RxBuffer + 3, "%i,%i,%i,%i", &f.x, &f.y, &f.third, &f.fourth) < 2)
        return false;
    found = f;
    return true;
}

void EdgeCorrection(CZudiruvOperations& d, ZudiruvTarget& t, int line, int c, RunContext* run)
{
    CMeasuringProtocol& p = d.Protocol;
    const bool even = line % 2 == 0;
    const int Y = t.Patches_Y;
    const int startRow = even ? Y - 1 : 0;
    int rx = 0, ry = 0, sx = 0, sy = 0;
    d.GetPatchPosition(&t, c + 1, startRow, &rx, &ry);
    d.GetPatchPosition(&t, c, startRow, &sx, &sy);
    if (d.measuring.s_nCFOption > 1) {
        p.SendAndWait("Z4\r", 0, 2, 1);
        ++d.measuring.s_nCFOption;
    }
    Found found{sx, sy, 0, 0};
    if (EdgeSearch(d, rx, ry, sx, sy, found) && found.fourth != 0)
        ++PositionCorrections(t, even ? 0 : 1);
    int& lineOffset = run ? run->lineOffset : p.nLineOffset;
    int& linePosition = run ? run->linePosition : p.nLinePosition;
    if (Y >= 2) {
        if (p.Caps.lineSearch && p.nLineState == 1) {
            if (!even) {
                const int a = ApValue(p, ApX0);
                const int b = ApValue(p, ApX1);
                const int m = std::min(a, b);
                p.moveabsxy(std::max(0, m - (sx - m) / 2), sy);
                char command[48];
                std::snprintf(command, sizeof command, "FS=1,%i\r", sx - m);
                if (p.SendAndWait(command, 1, 10, 0) == kReplyData && std::strncmp(d.linkSettings.s_RxBuffer, "FS=", 3) == 0) {
                    int lineX = 0, second = 0;
                    std::sscanf(d.linkSettings.s_RxBuffer + 3, "%i,%i", &lineX, &second);
                    Trace("%s", d.linkSettings.s_RxBuffer);
                    if (lineOffset == 0) {
                        lineOffset = found.x - lineX;
                        linePosition = lineX;
                    } else if (found.x - lineX != lineOffset) {
                        found.x = lineX + lineOffset;
                    }
                }
            } else if (run && linePosition != 0) {
                if (!run->secondOffsetKnown) {
                    run->secondOffset = found.x - linePosition;
                    run->secondOffsetKnown = true;
                } else if (found.x - linePosition != run->secondOffset) {
                    found.x = linePosition + run->secondOffset;
                }
            }
        } else {
            int x2 = 0, y2 = 0;
            d.GetPatchPosition(&t, c, even ? Y - 2 : 0, &x2, &y2);
            Found second = found;
            if (EdgeSearch(d, x2, found.y, found.x, found.y, second)) {
                found.x = second.x;
                found.y = second.y;
                if (second.fourth != 0)
                    ++PositionCorrections(t, even ? 2 : 3);
            }
        }
    }
    if (found.x != sx || found.y != sy) {
        int ex = 0, ey = 0;
        if (!even)
            d.GetPatchPosition(&t, c, Y - 1, &ex, &ey);
        d.CorrectCorners(&t, c, startRow, found.x, found.y);
        if (!even)
            d.CorrectCorners(&t, c, Y - 1, ex + (found.x - sx), ey);
    }
    if (d.measuring.s_nCFOption > 1) {
        --d.measuring.s_nCFOption;
        p.SendAndWait("Z0\r", 0, 2, 1);
    }
}

bool EdgeCorrectionDue(const CZudiruvOperations& d, const ZudiruvTarget& t, int line)
{
    if (d.measuring.s_nCFOption <= 0 || !d.Protocol.Caps.edgeSearch || line <= 0 || t.Patches_X <= 0)
        return false;
    return t.Target_Size_X / t.Patches_X < 8.0 || t.Target_Size_X > 300.0;
}

// Calibration before an even column; the column's result when it must not be scanned ("L1"
// refused, or the calibration failed), else 1 with the provisional result in `result`.
int CalibrateBeforeColumn(CZudiruvOperations& d, ZudiruvTarget& t, int line, RunContext* run, int& result)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto& caps = p.Caps;
    // A whole target calibrates the "-vq" scanners once per page width.
    const int interval = run && run->wholeTarget && caps.vqScanner ? t.Patches_X
                                                                               : ColumnCalibrationInterval(d, t);
    const bool due = line == 0 || (line % std::max(interval, 1) == 0 && d.measuring.MeasuringMode != 0);
    if (!due) {
        if (!caps.vqScanner) {
            Clock::sleepMs(200);
            d.GetDark();
        }
    } else if (!(t.Current_Page > 1 && t.AutoPositioning_Mode == 2)) {
        if (!p.SendCommand("L1\r"))
            return kColumnEnded;
        // Readings against a white that failed are no colours: such a column is not scanned.
        int calibrated = 1;
        if (run) {
            if (line == 0) {
                p.fCalibrationHint = d.corrections.s_fA1;
                p.bCalibrationHintPending = 1;
                if (d.Calibrate() != 1)
                    return kColumnWithoutWhite;
                d.SetInstrumentInfo(&t);
            } else if (d.calibration.s_nCalibrationFrequency == 0 ||
                       (run->readingsSinceCalibration && *run->readingsSinceCalibration >= d.calibration.s_nCalibrationFrequency)) {
                calibrated = d.CalibrateForTarget();
            }
        } else {
            if (d.measuring.MeasuringMode == 0) {
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                d.GetPatchPosition(&t, t.Patches_X - 1, 0, &x0, &y0);
                d.GetPatchPosition(&t, t.Patches_X - 2, 1, &x1, &y1);
                p.moveabsxy(x0 - (x1 - x0) / 2, y0 + (y0 - y1) / 2);
                p.moverelxy(-40, 200);
            }
            if (line == 0) {
                if (d.Calibrate() != 1)
                    return kColumnWithoutWhite;
                d.SetInstrumentInfo(&t);
                FilterCheck(d, t, true);
            } else if (caps.vqScanner ? NewRecognition(t) == 1
                                                   : (d.calibration.s_nCalibrationFrequency == 0 ||
                                                      p.nRoundsSinceCalibration >= d.calibration.s_nCalibrationFrequency)) {
                calibrated = d.Calibrate();
            }
        }
        if (calibrated != 1)
            return kColumnWithoutWhite;
    }
    result = p.SendCommand("L1\r");
    return 1;
}

} // namespace

int ColumnCalibrationInterval(const CZudiruvOperations& d, const ZudiruvTarget& t)
{
    if (d.measuring.s_nContinuousMeasurementMode > 0)
        return t.Patches_X;
    if (t.Patches_Y >= 30)
        return 2;
    int interval = 60 / std::max(t.Patches_Y, 1) + 1;
    if (interval % 2 != 0)
        ++interval;
    return interval;
}

int ColumnScan(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, RunContext* run)
{
    CMeasuringProtocol& p = d.Protocol;
    const int X = t.Patches_X;
    const int Y = t.Patches_Y;
    const int c = X - 1 - line;
    const bool even = line % 2 == 0;
    int result = 0;
    if (even) {
        const int calibration = CalibrateBeforeColumn(d, t, line, run, result);
        if (calibration != 1)
            return calibration;
    }
    // A column that took no white of its own is still read against a valid one: after a failed
    // calibration, or before any in this session, it calibrates first and is not scanned when that
    // fails too.
    if (d.measuring.s_ZudiruvData.White_Calibrated == 0 && d.Calibrate() != 1)
        return kColumnWithoutWhite;
    if (EdgeCorrectionDue(d, t, line))
        EdgeCorrection(d, t, line, c, run);
    if (even && d.run.s_bCancel != 0)
        return kColumnEnded;

    Received received;
    received.Reset(Y);
    int s = 0;
    const int n = t.Number_of_Measurements_per_Patch_x;
    for (int attempt = 1;; ++attempt) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        d.GetPatchPosition(&t, c, even ? Y - 1 - s : s, &x1, &y1);
        d.GetPatchPosition(&t, c, even ? 0 : Y - 1, &x2, &y2);
        char command[160];
        if (n > 1 && p.Caps.scansRepeats)
            std::snprintf(command, sizeof command, "ML2=%i,%i,%i,%i,%i,%i,%i,%i\r", Y - s, x1, y1, x2, y2, n,
                          t.Distance_of_Measurements_per_Patch_x, t.Average_Method);
        else
            std::snprintf(command, sizeof command, "ML=%i,%i,%i,%i,%i\r", Y - s, x1, y1, x2, y2);
        p.SendString(command);

        ScanSpec spec;
        spec.start = s;
        spec.end = Y - s;
        spec.repeats = n;
        spec.margin = TravelMargin(x1, y1, x2, y2, X - 1);
        spec.okSeconds = 2;
        const ScanOutcome out = ReceiveScan(d, spec, received, [&](int index) {
            const int row = even ? Y - index - s : s + index - 1;
            StorePatch(t, rowBase + row, line, d.measuring.s_ZudiruvData);
            if (run && run->readingsSinceCalibration)
                ++*run->readingsSinceCalibration;
            Progress(d, row, line);
        });
        result = out.result;
        const int missing = received.FirstMissing(s + 1, Y);
        if (missing == 0 || missing == 1)
            break;
        if (out.lastIndex < Y - s)
            FlushScan(d, spec, d.measuring.s_nIntTime / 1000 + spec.margin, even ? "Flush 3\n" : "Flush 4\n");
        if (d.run.s_bCancel != 0 || attempt >= kAttempts) {
            ++InvalidLineCount(t);
            result = 0;
            break;
        }
        s = missing - 1;
    }
    return result;
}

} // namespace kandrel::lines
