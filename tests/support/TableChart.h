// A chart laid on the simulated table with its corners A (1000,500), B (3000,500), C (3000,2500) and
// D (1000,2500) table units, every page in the same place, and the simulator's sheet under it.
//
// The library places patch column c at the c-th column counted from corner B (rows run from the
// A-B edge towards C and D). Every road files the patch measured next to corner A in the record's
// first column: row scans and step mode measure record column j at column Patches_X - 1 - j, and
// column scans scan line l at column Patches_X - 1 - l and file it as record column l.
// The sheet is laid so that its own patch (c, r) lies where the record's patch (c, r) is measured:
// every stored patch is then nearest its own truth. Header-only.
#pragma once

#include "kandrel/records.h"

#include <string>

namespace tessora::test {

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
// first column and last row: the sheet's first column lies at the record's corner A.
inline std::string TableChartControl(int columns, int rows)
{
    return "chart 3000 500 1000 500 1000 2500 " + std::to_string(columns) + " " + std::to_string(rows);
}

} // namespace tessora::test
