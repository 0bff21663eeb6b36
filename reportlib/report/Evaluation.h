// The evaluation of a placed measurement through the evaluation code the program uses: statistics,
// the report type's checker, and the per-criterion and per-patch results the report reads.
#pragma once

namespace kandrelvlt {

class ReportGenerator;

// Fills the run's EvaluationResult; false when the measurement cannot be evaluated.
bool evaluateMeasurement(ReportGenerator& run);

} // namespace kandrelvlt
