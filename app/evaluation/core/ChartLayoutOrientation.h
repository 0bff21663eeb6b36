// The patch order of each chart layout: how a measured patch index walks the reference rows.
#pragma once

#include <string>

struct ChartLayoutOrientation {
    int startRight = 0;  // 1: a row is walked from its far end
    int startBottom = 0; // 1: a column is walked from its far end (no layout does)
    int stepX = 1;
    int stepY = 1;
    bool columnFirst = false; // the index runs down a column before the next one
};

// The entry of a layout name (exact, case-sensitive). Unknown names get the default entry, the
// plain horizontal order; the lookup never changes the shared table, so it is safe from any thread.
ChartLayoutOrientation chartLayoutOrientation(const std::string& layoutName);
