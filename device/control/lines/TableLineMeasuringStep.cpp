// Step mode: the table stops at every measuring position of a row; the readings of a patch are
// averaged once all of its sub-positions are measured.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/LineMeasuring.h"

#include <algorithm>
#include <vector>

namespace kandrel::lines {

namespace {

// Measures one row of a target by stopping the table at its sub-positions. StepModeLine sets the
// order of travel; MeasureSubPosition moves, measures and files the reading in MeasurementBuffers
// under position column, x and y sub-position; StoreAverage reads those slots back and stores
// their average as the patch. Position columns run opposite to stored columns, so the index is
// mirrored on storing. With a RunContext the row shares the head state and reading count of a
// whole target.
constexpr int kSpotAttempts = 3;

// A failed measurement is taken again; a patch that stays unmeasured fails the line rather than
// keeping the previous reading.
int MeasureSpot(CZudiruvOperations& d, const ZudiruvTarget& t)
{
    // The cancel flag is tested before each attempt, so a cancel also ends the retries and yields
    // 0, like a failed patch.
    for (int attempt = 0; attempt < kSpotAttempts && d.run.s_bCancel == 0; ++attempt)
        if (d.Measure(t.Spot_Measurement_Mode, 0) == 1)
            return 1;
    return 0;
}

// Returns nullptr for an index outside the buffers, which lets callers leave out a slot instead of
// writing or reading past the end.
ZudiruvData* Slot(CMeasuringProtocol& p, int slot, int block, int record)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= p.MeasurementBuffers.size())
        return nullptr;
    auto& blocks = p.MeasurementBuffers[static_cast<std::size_t>(slot)];
    if (block < 0 || static_cast<std::size_t>(block) >= blocks.size() ||
        record < 0 || static_cast<std::size_t>(record) >= blocks[static_cast<std::size_t>(block)].size())
        return nullptr;
    return &blocks[static_cast<std::size_t>(block)][static_cast<std::size_t>(record)];
}

void StoreAverage(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, int positionColumn)
{
    const int n = std::max(t.Number_of_Measurements_per_Patch_x, 1);
    const int ny = std::max(t.Number_of_Measurements_per_Patch_y, 1);
    std::vector<const ZudiruvData*> readings;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < ny; ++b)
            if (const ZudiruvData* r = Slot(d.Protocol, positionColumn, a, b))
                readings.push_back(r);
    if (readings.empty())
        return;
    Recompute(d, AverageReadings(readings, t.Three_Conditions == 1, {n, ny}));
    // Mirrors the position into the stored column: with Patches_X 10, position column 0 is stored
    // as column 9.
    const int column = t.Patches_X - 1 - positionColumn;
    StorePatch(t, rowBase + line, column, d.measuring.s_ZudiruvData);
    Progress(d, line, column);
}

// Moves to sub-position (j, k) of a patch and measures it into its buffer slot; 0 when the patch
// could not be measured.
int MeasureSubPosition(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, int positionColumn, int j,
                       int k, bool& dSent)
{
    CMeasuringProtocol& p = d.Protocol;
    int x = 0, y = 0;
    if (!d.MeasurementPosition(&t, line, positionColumn, j, k, &x, &y))
        return -1; // skipped
    p.moveabsxy(x, y);
    p.DoEvents();
    if (p.Caps.headDownPerStep && !dSent) {
        p.SendCommand("D\r");
        dSent = true;
    }
    // Counts the attempt before its outcome is known, so a failed spot counts too, unlike
    // readingsSinceCalibration, which grows only on success.
    ++p.nRoundsSinceCalibration;
    const int result = MeasureSpot(d, t);
    p.DoEvents();
    if (result != 1)
        return 0;
    // The single reading is stored as the patch at once; StoreAverage replaces it when the patch
    // is complete.
    StorePatch(t, rowBase + line, t.Patches_X - 1 - positionColumn, d.measuring.s_ZudiruvData);
    if (ZudiruvData* slot = Slot(p, positionColumn, j, k))
        *slot = d.measuring.s_ZudiruvData;
    return 1;
}

} // namespace

// Returns 1 only if no spot failed and no cancel came. A failed spot does not stop the row, and a
// skipped one (-1) does not fail it.
int StepModeLine(CZudiruvOperations& d, ZudiruvTarget& t, int line, int rowBase, RunContext* run)
{
    const int X = t.Patches_X;
    const int n = std::max(t.Number_of_Measurements_per_Patch_x, 1);
    const int ny = std::max(t.Number_of_Measurements_per_Patch_y, 1);
    bool dSent = run ? run->dSent : false;
    int result = 1;
    if (run) {
        // Whole target: patch by patch, x sub-positions outside, y repeats inside.
        for (int g = 0; g < X && d.run.s_bCancel == 0; ++g) {
            const int positionColumn = line % 2 == 0 ? X - 1 - g : g;
            for (int a = 0; a < n && d.run.s_bCancel == 0; ++a)
                for (int b = 0; b < ny && d.run.s_bCancel == 0; ++b) {
                    const int r = MeasureSubPosition(d, t, line, rowBase, positionColumn, a, b, dSent);
                    if (r == 0)
                        result = 0;
                    if (r == 1 && run->readingsSinceCalibration)
                        ++*run->readingsSinceCalibration;
                }
            if (d.run.s_bCancel == 0)
                StoreAverage(d, t, line, rowBase, positionColumn);
        }
        run->dSent = dSent;
        return d.run.s_bCancel != 0 ? 0 : result;
    }
    for (int k = 0; k < ny && d.run.s_bCancel == 0; ++k)
        for (int g = 0; g < X && d.run.s_bCancel == 0; ++g)
            for (int a = 0; a < n && d.run.s_bCancel == 0; ++a) {
                // Alternate passes run in opposite directions. With ny 2, pass 0 of a row goes
                // backward and pass 1 forward; sub-positions reverse along with the columns.
                const bool forward = (line * ny + k) % 2 != 0;
                const int positionColumn = forward ? g : X - 1 - g;
                const int j = forward ? a : n - 1 - a;
                const int r = MeasureSubPosition(d, t, line, rowBase, positionColumn, j, k, dSent);
                if (r == 0)
                    result = 0;
                // True only at the last x sub-position of the last pass: for n 2 and ny 3, just 2
                // * 3 reaches 6.
                if ((a + 1) * (k + 1) >= n * ny && d.run.s_bCancel == 0)
                    StoreAverage(d, t, line, rowBase, positionColumn);
            }
    return d.run.s_bCancel != 0 ? 0 : result;
}

} // namespace kandrel::lines
