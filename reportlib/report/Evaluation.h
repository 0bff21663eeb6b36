// The evaluation of a placed measurement through the evaluation code the program uses: statistics,
// the report type's checker, and the per-criterion and per-patch results the report reads.
#pragma once

#include "report/EvaluationResult.h"
#include "vltcore/ToleranceRecord.h"

#include <memory>
#include <string>

class MeasurementStatistics;
class ReferenceFile;

namespace kandrelvlt {

class ReportGenerator;

// The checker of a report type (none for the types the fixed rules judge), reading `statistics`
// and `limits`; its tolerance texts are the bare numbers the report shows.
std::unique_ptr<CriterionChecker> makeChecker(const std::string& reportType, const MeasurementStatistics& statistics,
                                              const vltcore::ToleranceRecord& limits,
                                              std::unique_ptr<::ReferenceFile> chartReference);

// Fills the run's EvaluationResult; false when the measurement cannot be evaluated.
bool evaluateMeasurement(ReportGenerator& run);

} // namespace kandrelvlt
