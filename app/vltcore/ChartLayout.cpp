/*
 * Converts a patch's running index into a place on the chart grid, with a constant table of layout
 * names telling both conversions how to count.
 */
#include "vltcore/ChartLayout.h"

#include <array>
#include <utility>

namespace vltcore {

ChartLayoutOrientation chartLayoutOrientation(std::string_view layoutName)
{
    // Values are startRight, startBottom, stepX, stepY and columnFirst. A startRight of 1 goes
    // with a stepX of -1, so counting runs inward from the right edge.
    static constexpr std::array<std::pair<std::string_view, ChartLayoutOrientation>, 8> Table = {{
        {"default", {0, 0, 1, 1, false}},
        {"QUENVARI - Horizontal (default)", {0, 0, 1, 1, false}},
        {"QUENVARI - Horizontal (right left)", {1, 0, -1, 1, false}},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", {0, 0, 1, 1, true}},
        {"QUENVARI - Vertical (right - left)", {1, 0, -1, 1, true}},
        {"MonacoPROFILER", {0, 0, 1, 1, true}},
        {"MonacoProfiler (default, Vertical left - right)", {0, 0, 1, 1, true}},
        {"MonacoProfiler (Horizontal right - left)", {1, 0, -1, 1, false}},
    }};
    for (const auto& [name, orientation] : Table)
        if (name == layoutName)
            return orientation;
    return {};
}

bool layoutPosition(int columns, int rows, std::string_view layoutName, int index, int& x, int& y)
{
    if (columns < 1 || rows < 1)
        return false;
    const ChartLayoutOrientation o = chartLayoutOrientation(layoutName);
    const int column = o.columnFirst ? index / rows : index % columns;
    const int row = o.columnFirst ? index % rows : index / columns;
    // With 4 columns counted row by row from the right, index 5 is column 1 of row 1, so x = 3 - 1
    // = 2 and y = 1.
    x = o.startRight * (columns - 1) + o.stepX * column;
    y = o.startBottom * (rows - 1) + o.stepY * row;
    return true;
}

int layoutRowMajorIndex(int columns, int rows, std::string_view layoutName, int index)
{
    if (chartLayoutOrientation(layoutName).columnFirst || rows < 1)
        return index;
    // With 4 columns and 3 rows, index 5 gives 1 + 2 * 4 = 9.
    return index / rows + (index % rows) * columns;
}

} // namespace vltcore
