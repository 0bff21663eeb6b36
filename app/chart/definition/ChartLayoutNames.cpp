/*
 * Keeps the layout names in a fixed table and finds the index of a name by an exact search from
 * the front.
 */
#include "chart/definition/ChartLayoutNames.h"

// The position of a name is its index, which DefaultChartLayout also relies on, so an insertion
// shifts the names after it. Fewer names than ChartLayoutCount would leave null pointers at the
// end.
const std::array<const char*, ChartLayoutCount> chartLayoutNames = {
    " ",
    "QUENVARI - Horizontal (default)",
    "QUENVARI - Horizontal (right left)",
    "QUENVARI Density",
    "QUENVARI - Vertical (left - right), ProfileMaker Reference File",
    "QUENVARI - Vertical (right - left)",
    "Onyx",
    "ColorGATE",
    "Scanvec Amiable",
    "ColorBurst",
    "Roland VersaWorks",
    "DURST_DENSTEST",
    "GMG_Color",
    "DuPont Cromanet CS",
    "Ergosoft PosterPrint V9",
    "MonacoPROFILER",
    "MonacoProfiler (default, Vertical left - right)",
    "MonacoProfiler (Horizontal right - left)",
    "Agfa ColorTune",
    "Mimaki RasterLink",
    "Mimaki Profiling",
    "Bodoni Systems pressSIGN",
    "Curve2",
    "PrismaProfiler QUENVARI - Horizontal (default)",
};

int chartLayoutIndex(const QString& name)
{
    for (int i = 0; i < ChartLayoutCount; ++i)
        if (name == QLatin1String(chartLayoutNames[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}
