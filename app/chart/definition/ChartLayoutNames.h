// The chart layouts the program offers. A layout names the order of a chart's patches and the file
// layout of its export; list boxes that offer layouts use the table index as their entry index.
#pragma once

#include <QString>
#include <array>

inline constexpr int ChartLayoutCount = 24;
// The layout of a chart definition without its own.
inline constexpr int DefaultChartLayout = 1;

extern const std::array<const char*, ChartLayoutCount> chartLayoutNames;

// Index of the layout whose name equals name exactly (case and blanks count), -1 for none.
int chartLayoutIndex(const QString& name);
