/*
 * Turns measured statistics into the colours and texts of a report and into its overall verdict. A
 * criterion id selects a threshold of the tolerance record through criterionThreshold(), and
 * judgeCriterion() compares one statistic with it. patchStatus() judges a single patch, and
 * fixedRulesVerdict() combines its own group of criteria without going through judgeCriterion().
 * Equality counts differently: a criterion fails on reaching its limit, a patch only above it.
 */
#include "vltcore/CriterionRules.h"

#include "vltcore/NumberText.h"

#include <array>

namespace vltcore {
namespace {

// Exact comparison: the G7 types, whose names also start with IDEAlliance, do not count here.
bool isIdeAlliance(std::string_view reportType)
{
    return reportType == "IDEAllianceDCS_2009" || reportType == "IDEAllianceCW_2013";
}

// One component at its limit is enough: with limits 3, 2 and 2, differences of 1, 2 and 0 fail on
// the second.
bool paperDifferenceFails(const double differences[3], const ToleranceRecord& t)
{
    return differences[0] >= t.paperWhiteTotalLError || differences[1] >= t.paperWhiteTotalaError ||
           differences[2] >= t.paperWhiteTotalbError;
}

} // namespace

// Returns a pointer to member, to be applied to a record. Several ids share a limit; 2, 3 and 12
// all use the grey balance. Ids without an entry, such as 11 and 14, give null, so test the result
// before using it.
float ToleranceRecord::*criterionThreshold(int id)
{
    using T = ToleranceRecord;
    switch (id) {
    case 0: case 7: return &T::averageTotalError;
    case 1: return &T::maximumTotalError;
    case 2: case 3: case 12: return &T::grayBalanceError;
    case 4: case 10: return &T::paperWhiteTotalError;
    case 5: case 6: case 9: case 19: return &T::primaryColorsTotalError;
    case 8: return &T::deviationBest90Error;
    case 13: return &T::grayBalanceIDEASpecialError;
    case 15: return &T::averageWDeltaLstarError;
    case 16: return &T::maximumWDeltaLstarError;
    case 17: return &T::averageWDeltaChError;
    case 18: return &T::maximumWDeltaChError;
    case 20: return &T::secondaryColorsTotalError;
    case 21: return &T::blackColorTotalError;
    default: return nullptr;
    }
}

int criterionDecimals(std::string_view reportType)
{
    static constexpr std::array<std::string_view, 8> OneDecimal = {
        "FOGRA_PSD", "FOGRA_PSD_REL", "IDEAllianceG7MasterPassFail-Targeted",
        "IDEAllianceG7MasterPassFail-Colorspace-Proof", "IDEAllianceG7MasterPassFail-Colorspace-Press",
        "FOGRA_PSD_2022", "FOGRA_PSD_2022_Side-by-Side", "FOGRA_PSD_2022_mediarelative"};
    for (std::string_view type : OneDecimal)
        if (type == reportType)
            return 1;
    return 2;
}

std::string criterionValueText(double statistic, std::string_view reportType)
{
    return formatFixed(statistic, criterionDecimals(reportType));
}

CriterionJudgement judgeCriterion(int id, double statistic, const ToleranceRecord& tolerances,
                                  const double paperDifferences[3])
{
    // Id 14 has three limits and no entry in criterionThreshold(), so it must be handled before
    // the lookup, which would turn it GRAY. Its statistic is not used.
    if (id == 14)
        return {paperDifferenceFails(paperDifferences, tolerances) ? "RED" : "GREEN", "< 0.00"};
    float ToleranceRecord::*field = criterionThreshold(id);
    if (!field)
        return {"GRAY", " 0.00"};
    const double threshold = tolerances.*field;
    const std::string number = formatFixed(threshold, 2);
    // Tested before the comparison, because the marker for a missing value must not be judged as a
    // measurement. The limit is still shown.
    if (statistic == NotComputed)
        return {"GRAY", " " + number};
    // With a threshold of 3, a statistic of 3.0 is RED and 2.99 is GREEN.
    return {statistic >= threshold ? "RED" : "GREEN", "< " + number};
}

std::string patchStatus(PatchClass patchClass, double deltaE, const ToleranceRecord& t, std::string_view reportType)
{
    const bool aboveMaximum = deltaE > t.maximumTotalError;
    switch (patchClass) {
    case PatchClass::Primary:
        return aboveMaximum || deltaE > t.primaryColorsTotalError ? "RED" : "GREEN";
    case PatchClass::Paper:
        // For these types the total paper white limit does not apply to the patch, just as the
        // verdict leaves out criterion 4.
        if (isIdeAlliance(reportType))
            return aboveMaximum ? "RED" : "GREEN";
        return aboveMaximum || deltaE > t.paperWhiteTotalError ? "RED" : "GREEN";
    case PatchClass::GrayBalance:
        // The maximum is tested first so that RED wins over YELLOW: with a maximum of 6 and a grey
        // limit of 3, a difference of 4 is YELLOW and 6.5 is RED.
        return aboveMaximum ? "RED" : deltaE > t.grayBalanceError ? "YELLOW" : "GREEN";
    case PatchClass::Other:
        break;
    }
    return aboveMaximum ? "RED" : "GREEN";
}

int fixedRulesVerdict(const std::function<double(int id)>& statistic, const double paperDifferences[3],
                      const ToleranceRecord& t, std::string_view reportType)
{
    // A rule fails at or above its threshold; a statistic that was not computed never fails.
    auto fails = [&](int id, float threshold) {
        const double value = statistic(id);
        return value != NotComputed && value >= threshold;
    };
    // The || stops at the first failure, so the callback may not be asked for the later ids.
    bool failed = fails(0, t.averageTotalError) || fails(1, t.maximumTotalError) || fails(5, t.primaryColorsTotalError);
    if (!isIdeAlliance(reportType))
        failed = failed || fails(4, t.paperWhiteTotalError);
    failed = failed || fails(2, t.grayBalanceError);
    // These extra rules depend on the types the tolerance set holds, whereas leaving out criterion
    // 4 depends on the reportType argument.
    if (t.hasReportType("IDEAllianceCW_2013") || t.hasReportType("IDEAllianceDCS_2009")) {
        failed = failed || fails(12, t.grayBalanceError) || fails(13, t.grayBalanceIDEASpecialError);
        failed = failed || paperDifferenceFails(paperDifferences, t);
    }
    return failed ? Failed : Passed;
}

} // namespace vltcore
