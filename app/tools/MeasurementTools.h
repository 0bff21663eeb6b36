// The measurement-file tools of the tools page: the load-measurements page and the statistics page.
#pragma once

// Registers both tools' pages with the tools page.
void installMeasurementTools();
