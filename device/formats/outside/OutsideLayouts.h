// Shared pieces of the layouts of outside RIP and profiling packages.
#pragma once

#include <algorithm>
#include <string>

namespace kandrel {

// Companions of a main export path (folder, base name and extension split as for every export):
// "chart.txt" gives "chart.Spec", "chart_Lab.txt" and "chart_XYZ.txt".
std::string SpecCompanion(const std::string& mainPath);
std::string LabCompanion(const std::string& mainPath);
std::string XyzCompanion(const std::string& mainPath);

inline double Clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Densities below 0.01 are written as 0.01.
inline double DensityFloor(double value)
{
    return std::max(value, 0.01);
}

} // namespace kandrel
