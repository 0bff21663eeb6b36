// What the report needs of one evaluation: the statistic of every criterion, the paper white's
// differences, each patch's reference and measured L*a*b* and delta E, and the checker's answers
// when the report type has a checker. The evaluation fills it once; the report values only read it.
#pragma once

#include "vltcore/CriterionRules.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace kandrelvlt {

class ReferenceFileSet;

// The criteria and patch verdicts of a report type's checker.
class CriterionChecker {
public:
    virtual ~CriterionChecker() = default;
    // 1 passed, 3 failed (other answers have no status).
    virtual int checkCriterion(int id) const = 0;
    virtual std::string toleranceText(int id) const = 0;
    virtual int checkPatch(int patchIndex, const ReferenceFileSet& chartReference) const = 0;
    virtual int checkOverall() const = 0;
};

struct PatchResult {
    double referenceLab[3] = {0, 0, 0};
    double measuredLab[3] = {0, 0, 0};
    double deltaE = 0.0;
};

struct EvaluationResult {
    static constexpr int CriterionCount = 44;
    // By criterion id; -1.0 = not computed.
    std::array<double, CriterionCount> statistic;
    double paperDifferences[3] = {0, 0, 0};
    // The chart's layout counts down the columns.
    bool columnFirst = false;
    std::map<int, PatchResult> patches;
    // What the checker reads (the shared statistics), owned for the run; it outlives the checker.
    std::shared_ptr<void> keepAlive;
    std::unique_ptr<CriterionChecker> checker;

    EvaluationResult() { statistic.fill(vltcore::NotComputed); }
    double statisticOf(int id) const
    {
        return id >= 0 && id < CriterionCount ? statistic[static_cast<std::size_t>(id)] : 0.0;
    }
};

} // namespace kandrelvlt
