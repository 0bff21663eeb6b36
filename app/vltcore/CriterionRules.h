// The rules of the output-control report that need no checker: which threshold judges a criterion,
// how many decimals its value shows, a criterion's and a patch's status, and the fixed pass rules
// of the report types without a checker. The program's QC report and the report library share them.
#pragma once

#include "vltcore/ToleranceRecord.h"

#include <functional>
#include <string>
#include <string_view>

namespace vltcore {

// A statistic that was not computed.
inline constexpr double NotComputed = -1.0;

// The last criterion that the fixed rules judge; the ones above belong to checkers.
inline constexpr int LastFixedCriterion = 21;

// Verdicts.
enum Verdict { Passed = 1, PassedAboveAverage = 2, Failed = 3 };

// The threshold field that judges criterion `id` without a checker; null for ids that have none
// (11, 14 and 22 upwards).
float ToleranceRecord::*criterionThreshold(int id);

// 1 decimal for the FOGRA PSD, FOGRA PSD 2022 and G7 Master types, 2 for the others.
int criterionDecimals(std::string_view reportType);
// A statistic as the report shows it; -1.0 reads "-1.0" or "-1.00".
std::string criterionValueText(double statistic, std::string_view reportType);

struct CriterionJudgement {
    std::string status; // "GREEN", "RED" or "GRAY"
    std::string limit;  // "< 2.50", or " 2.50" when not computed
};
// Without a checker a criterion fails at or above its threshold, both compared with the two
// decimals the report shows, so a threshold of 0 fails every value it judges ("< 0.00", "RED").
// Not computed (-1.0 where the criterion is tested for it) or no number is "GRAY" with the limit
// " "; ids without a threshold are "GRAY" with the limit " 0.00". Id 14 compares the paper white's
// L*, a* and b* differences (`paperDifferences`) with their three thresholds.
CriterionJudgement judgeCriterion(int id, double statistic, const ToleranceRecord& tolerances,
                                  const double paperDifferences[3]);

// Whether the tolerance-set editor of `reportType` lets the user set `field`. Known only for the
// report types without a checker; true for any other name, so that nothing is left unjudged there.
bool editorSetsThreshold(std::string_view reportType, float ToleranceRecord::*field);

// A criterion as the report of `reportType` shows it without a checker: judgeCriterion, except
// that a criterion which decides nothing (fixedRulesVerdict) and whose threshold the type's editor
// does not offer is not checked: "GRAY" with the limit " ". A set of that type carries no limit for
// it that the user could have set (the 95th percentile of a QUENVARI_VLT set is 0.00), and a
// passed print must not show a red criterion nobody can mend.
CriterionJudgement shownCriterion(int id, double statistic, const ToleranceRecord& tolerances,
                                  const double paperDifferences[3], std::string_view reportType);

// The colour class of a patch as the patch rules see it.
enum class PatchClass { Primary, Paper, GrayBalance, Other };
// Without a checker a patch fails only strictly above its threshold (as shown, two decimals):
// "GREEN", "YELLOW" or "RED"; "GRAY" when its difference is no number.
std::string patchStatus(PatchClass patchClass, double deltaE, const ToleranceRecord& tolerances,
                        std::string_view reportType);

// The verdict of report types without a checker: failed when one of the deciding criteria is red
// as judgeCriterion shows it: the average (0), maximum (1) and primaries (5), the paper white (4)
// unless `reportType` is one of the IDEAlliance types, the grey balance (2), and for a tolerance set
// of an IDEAlliance type its grey patches (12), special grey (13) and paper white L*a*b* (14).
// Every other criterion is shown but decides nothing.
int fixedRulesVerdict(const std::function<double(int id)>& statistic, const double paperDifferences[3],
                      const ToleranceRecord& tolerances, std::string_view reportType);

} // namespace vltcore
