// How a chart layout orders its patches: where counting starts, which way it steps, and whether it
// counts down the columns first.
#pragma once

#include <string_view>

namespace vltcore {

struct ChartLayoutOrientation {
    int startRight = 0;
    int startBottom = 0;
    int stepX = 1;
    int stepY = 1;
    bool columnFirst = false;
};

// The orientation of a layout name (exact match); a name the table does not know is read row by
// row from the top left. The table is constant: a lookup never changes it.
ChartLayoutOrientation chartLayoutOrientation(std::string_view layoutName);

// The grid position (x, y) of patch `index` under the layout; false, x and y unchanged, for a
// grid without columns or rows.
bool layoutPosition(int columns, int rows, std::string_view layoutName, int index, int& x, int& y);

// The row-major index of patch `index`: unchanged for a column-first layout, otherwise
// index / rows + (index mod rows) * columns.
int layoutRowMajorIndex(int columns, int rows, std::string_view layoutName, int index);

} // namespace vltcore
