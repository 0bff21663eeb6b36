// A chart laid on the simulated table with its corners A (1000,500), B (3000,500), C (3000,2500) and
// D (1000,2500) table units, every page in the same place, and the simulator's sheet under it.
//
// The library places patch column c at the c-th column counted from corner B (rows run from the
// A-B edge towards C and D). Which record column it stores there depends on how the instrument scans:
//   - row scans and step mode (T50, T100, QMX, ...) store the patch measured next to corner A in the
//     record's first column (column j is measured at column Patches_X - 1 - j);
//   - column scans (a T40 in fast mode, the Pivra tables) scan line l at column Patches_X - 1 - l
//     and store it there, so the record's first column lies next to corner B.
// The sheet is laid so that its own patch (c, r) lies where the record's patch (c, r) is measured:
// every stored patch is then nearest its own truth. Header-only.
#pragma once

#include "kandrel/records.h"

#include <string>

namespace tessora::test {

enum class ScanKind { Rows, Columns };

inline void LayTableChart(ZudiruvTarget& target, int columns, int rows, int pages = 1)
{
    target.Patches_X = columns;
    target.Patches_Y = rows;
    target.Number_of_Pages = pages;
    target.Number_of_Patches = columns * rows * pages;
    target.Target_Size_X = 100.0;
    target.Target_Size_Y = 100.0;
    const int xs[4] = {1000, 3000, 3000, 1000}, ys[4] = {500, 500, 2500, 2500};
    for (int k = 0; k < 4; ++k) {
        target.Corner_X[k] = xs[k];
        target.Corner_Y[k] = ys[k];
    }
    target.Fast_Measuring_Mode = 1;
}

// The simulator's "chart" control for that sheet. The simulator takes the corner beside the sheet's
// last column on its first row, the corner of its first column and first row, and the corner of its
// first column and last row.
inline std::string TableChartControl(int columns, int rows, ScanKind scans)
{
    const char* corners = scans == ScanKind::Columns ? "chart 1000 500 3000 500 3000 2500 "  // first column at B
                                                     : "chart 3000 500 1000 500 1000 2500 "; // first column at A
    return corners + std::to_string(columns) + " " + std::to_string(rows);
}

} // namespace tessora::test
