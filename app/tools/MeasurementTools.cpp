/*
 * Binds two tool kinds to factories that build a new page on each call; only the load-measurements
 * page also receives the opening's host.
 */
#include "tools/MeasurementTools.h"

#include "tools/LoadMeasurementsPage.h"
#include "tools/StatisticsPage.h"
#include "tools/ToolRegistry.h"

void installMeasurementTools()
{
    setToolFactory(ToolKind::LoadMeasurements,
                   [](const ToolOpening& opening) { return new LoadMeasurementsPage(opening.host, opening.parent); });
    setToolFactory(ToolKind::Statistics, [](const ToolOpening& opening) { return new StatisticsPage(opening.parent); });
}
