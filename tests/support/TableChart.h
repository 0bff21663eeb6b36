// A chart laid on the simulated table with its corners at (1000,500), (3000,500), (3000,2500) and
// (1000,2500) table units, every page in the same place; the simulator's "chart" control with the
// same numbers puts it under the measuring head. Header-only.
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

inline std::string TableChartControl(int columns, int rows)
{
    return "chart 1000 500 3000 500 3000 2500 " + std::to_string(columns) + " " + std::to_string(rows);
}

} // namespace tessora::test
