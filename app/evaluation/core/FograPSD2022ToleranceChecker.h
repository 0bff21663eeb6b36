// The FOGRA PSD 2022 criteria 22 to 43 in four groups: contract proof (CP), validation print (VP),
// media-absolute (MA) and media-relative (MR) evaluation. A disabled group always passes.
#pragma once

#include "evaluationcore/ToleranceChecker.h"

class FograPSD2022ToleranceChecker : public ToleranceChecker {
public:
    struct Groups {
        bool cp, vp, ma, mr;
    };
    FograPSD2022ToleranceChecker(const MeasurementStatistics& statistics, const vltcore::ToleranceRecord& limits, Groups groups)
        : ToleranceChecker(statistics, limits), groups(groups)
    {
    }

    int checkPatch(int patchIndex, const ReferenceFileSet* channelRow) const override;
    std::string toleranceText(int id, bool* isCriterion = nullptr) const override;
    int checkCriterion(int id, bool* isCriterion = nullptr) const override;
    int checkOverall() const override;

    // The test of criterion `id` applied to `value`; true for a disabled group or an unknown id.
    bool checkValue(int id, double value) const;
    // The statistic a criterion compares (the quantiles computed now); 0 for an unknown id.
    double statistic(int id) const;

private:
    bool groupEnabled(int id) const;
    Groups groups;
};
