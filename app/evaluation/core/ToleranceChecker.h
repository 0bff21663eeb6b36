// Verdicts of a measurement against one print standard, per patch, per numbered criterion and
// overall, from the values of MeasurementStatistics and the thresholds of one tolerance set.
// Verdicts: 1 passed, 3 failed. Tolerance texts are UTF-8 ("≤ 3.0", "≤2.5").
#pragma once

#include "evaluationcore/MeasurementStatistics.h"
#include "evaluationcore/ReferenceFile.h"
#include "vltcore/ToleranceRecord.h"

#include <memory>
#include <string>

enum ToleranceVerdict { VerdictPassed = 1, VerdictFailed = 3 };

class ToleranceChecker {
public:
    ToleranceChecker(const MeasurementStatistics& statistics, const vltcore::ToleranceRecord& limits)
        : statistics(statistics), limits(limits)
    {
    }
    virtual ~ToleranceChecker() = default;

    // `patchIndex` is the patch's index on the chart (the key of the statistics' patch maps).
    virtual int checkPatch(int patchIndex, const ReferenceFileSet* channelRow) const = 0;
    virtual std::string toleranceText(int id, bool* isCriterion = nullptr) const = 0;
    virtual int checkCriterion(int id, bool* isCriterion = nullptr) const = 0;
    virtual int checkOverall() const = 0;

protected:
    // The patch's evaluated ΔE; 0 when the patch had no reference row.
    double patchDeltaE(int patchIndex) const;
    static double valueAt(const MeasurementStatistics::PatchMap& map, int patchIndex);

    const MeasurementStatistics& statistics;
    const vltcore::ToleranceRecord& limits;
};

// "FOGRA_PSD_2022" (CP, VP, MA, MR), "FOGRA_PSD_2022_Side-by-Side" (MA),
// "FOGRA_PSD_2022_mediarelative" (MR), the three G7 Master Pass/Fail levels
// ("IDEAllianceG7MasterPassFail-Targeted", "-Colorspace-Proof", "-Colorspace-Press"); null for any
// other report type.
std::unique_ptr<ToleranceChecker> createToleranceChecker(const std::string& reportType,
    const MeasurementStatistics& statistics, const vltcore::ToleranceRecord& limits);

// Fixed notation with one decimal, C locale: 2.5 -> "2.5", 3 -> "3.0".
std::string toleranceNumber(float threshold);
