// The ways an XY-table instrument measures a line, shared by line-by-line and whole-target runs.
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

namespace kandrel::lines {

// What differs when a whole target runs the row scan or the column scan itself.
struct RunContext {
    bool wholeTarget = false;
    int* readingsSinceCalibration = nullptr; // the whole target's own count
    int lineOffset = 0;                      // edge-correction offsets of the whole-target scan
    int linePosition = 0;
    int secondOffset = 0;
    bool secondOffsetKnown = false;
    bool dSent = false; // "D\r" goes out once per call
};

// Preparation shared by a table line and a whole table target.
void PrepareTableRun(CZudiruvOperations& d, ZudiruvTarget& t, bool wholeTarget);
// Transmission white reference of a "T40" table chart on its first page (line-by-line and whole target).
int T40TransmissionReference(CZudiruvOperations& d, ZudiruvTarget& t);
// The repeats of one row scan (line-by-line or whole target); 0 on cancel.
int ScanRowRepeats(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, const RunContext& run);
// One row scan of a line, calibration included (line-by-line).
int RowScanLine(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase);
// One row in step mode; `run` decides the calibration rule of whole targets.
int StepModeLine(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, RunContext* run);
// The density strip along the last row of the page.
int DensityStrip(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase);
// What a column scan gives besides the line's result (1 measured, 0 failed).
constexpr int kColumnEnded = -1;        // ended before its end-of-line steps
constexpr int kColumnWithoutWhite = -2; // the calibration before it failed: nothing was scanned
// One column of a column-scan model.
int ColumnScan(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, RunContext* run);
// Calibration interval of the column scan.
int ColumnCalibrationInterval(const CZudiruvOperations& d, const ZudiruvTarget& t);
// A density strip target.
bool IsDensityStrip(const ZudiruvTarget& t);

} // namespace kandrel::lines
