// The measurement-file tools of the tools page: the load-measurements page, the statistics page and
// the measurement analyzer.
#pragma once

// Registers their pages with the tools page.
void installMeasurementTools();
