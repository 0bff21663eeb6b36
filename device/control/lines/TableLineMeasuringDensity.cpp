// Density strip: the last row of the page measured patch by patch along the table's y axis, with
// the transmission offsets of the bare light table taken off every density.
#include "control/TableLineMeasuring.h"

#include "object/ZudiruvOperations.h"
#include "control/LineMeasuring.h"

#include <algorithm>

namespace kandrel::lines {

namespace {

constexpr int kFailuresInARow = 6;
constexpr int kDensityValues = 10; // three densities of Status A, M and T, and the visual density

double* Densities(ZudiruvData& r) { return &r.d[ZUDIRUV_INDEX_DENSITY_A]; }

} // namespace

int DensityStrip(CZudiruvOperations& d, ZudiruvTarget& t, int rowBase)
{
    CMeasuringProtocol& p = d.Protocol;
    d.SetParameter(84, 2);
    double offsets[kDensityValues] = {};
    if (d.measuring.MeasuringMode == 0) {
        const int x = d.get_xpos();
        p.moverelxy(-x, 0);
        d.Calibrate();
        p.moverelxy(x, 0);
        p.moverelxy(-40, 200);
        d.Measure(0, 0);
        std::copy_n(Densities(d.measuring.s_ZudiruvData), kDensityValues, offsets);
    }
    int result = d.Calibrate();
    d.SetInstrumentInfo(&t);

    const int X = t.Patches_X;
    const int row = t.Patches_Y - 1;
    const int tableX = t.Corner_Y[2];
    int tableY = t.Corner_X[2];
    // One patch has no step to take.
    const int step = X > 1 ? (t.Corner_X[2] - t.Corner_X[3]) / (X - 1) : 0;
    int failures = 0;
    for (int i = 0; i < X;) {
        p.moveabsxy(tableX, tableY);
        result = d.Measure(0, 0);
        if (result == 1) {
            failures = 0;
            double* density = Densities(d.measuring.s_ZudiruvData);
            for (int k = 0; k < kDensityValues; ++k)
                density[k] += offsets[k];
            const int column = StripDirection(t) == 1 ? i : X - 1 - i;
            StorePatch(t, rowBase + row, column, d.measuring.s_ZudiruvData);
            Progress(d, row, column);
        }
        p.DoEvents();
        if (d.run.s_bCancel != 0)
            break;
        if (result == 0) {
            if (++failures >= kFailuresInARow)
                break;
            continue;
        }
        failures = 0;
        tableY -= step;
        ++i;
    }
    CopyLinkErrors(d, t);
    p.FreeMeasurementBuffers(p.nMeasColumns, p.nMeasRepeatX);
    return result;
}

} // namespace kandrel::lines
