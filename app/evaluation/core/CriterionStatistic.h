// The statistic each criterion id 0-43 of the output-control report shows, read from one
// MeasurementStatistics; -1.0 where it was not computed. The program's QC report and the report
// library show the same numbers.
#pragma once

class MeasurementStatistics;

// Id 8 (the 95th percentile) reads the media-relative delta E list when `mediaRelativeQuantile`
// holds, else the evaluated per-patch list. Ids 11 and 14 and ids outside 0-43 give 0.
double criterionStatistic(const MeasurementStatistics& statistics, int id, bool mediaRelativeQuantile);
