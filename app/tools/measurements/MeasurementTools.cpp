/*
 * Stores one creation function per tool kind; a page is built only when its function is called,
 * and takes its parent from the opening it is given.
 */
#include "tools/MeasurementTools.h"

#include "tools/LoadMeasurementsPage.h"
#include "tools/MeasurementAnalyzer.h"
#include "tools/StatisticsPage.h"
#include "tools/ToolRegistry.h"

void installMeasurementTools()
{
    // Of the three pages, only this one also receives the opening's host.
    setToolFactory(ToolKind::LoadMeasurements,
                   [](const ToolOpening& opening) { return new LoadMeasurementsPage(opening.host, opening.parent); });
    setToolFactory(ToolKind::Statistics, [](const ToolOpening& opening) { return new StatisticsPage(opening.parent); });
    setToolFactory(ToolKind::MeasurementAnalyzer,
                   [](const ToolOpening& opening) { return new MeasurementAnalyzer(opening.parent); });
}
