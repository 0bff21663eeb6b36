#include "vltcore/CriterionRules.h"

#include "vltcore/NumberText.h"

#include <array>
#include <cmath>

namespace vltcore {
namespace {

bool isIdeAlliance(std::string_view reportType)
{
    return reportType == "IDEAllianceDCS_2009" || reportType == "IDEAllianceCW_2013";
}

// Hundredths: values and thresholds are compared as the report shows them, with two decimals, so
// that "3.00" against a limit of "3.00" is judged the same way in every place that shows it.
long long hundredths(double value)
{
    return std::llround(value * 100.0);
}

// A threshold of 0 or less judges nothing: the shipped sets leave the thresholds a report type
// does not use at 0.
bool judged(float threshold)
{
    return hundredths(threshold) > 0;
}

// Whether `value` fails `threshold`: at or above it, as shown. A threshold that judges nothing and
// a value that is no number never fail.
bool reaches(double value, float threshold)
{
    return judged(threshold) && !std::isnan(value) && hundredths(value) >= hundredths(threshold);
}

bool paperDifferenceFails(const double differences[3], const ToleranceRecord& t)
{
    return reaches(std::fabs(differences[0]), t.paperWhiteTotalLError) || reaches(std::fabs(differences[1]), t.paperWhiteTotalaError)
        || reaches(std::fabs(differences[2]), t.paperWhiteTotalbError);
}

// The criteria whose statistic is tested for "not computed" before it is judged.
bool testedForNotComputed(int id)
{
    return id != 8 && id != 9 && id != 10 && id != 14;
}

} // namespace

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
    if (id == 14) {
        if (!judged(tolerances.paperWhiteTotalLError) && !judged(tolerances.paperWhiteTotalaError)
            && !judged(tolerances.paperWhiteTotalbError))
            return {"GRAY", " 0.00"};
        return {paperDifferenceFails(paperDifferences, tolerances) ? "RED" : "GREEN", "< 0.00"};
    }
    float ToleranceRecord::*field = criterionThreshold(id);
    if (!field || !judged(tolerances.*field))
        return {"GRAY", " 0.00"};
    const double threshold = tolerances.*field;
    if (std::isnan(statistic) || (statistic == NotComputed && testedForNotComputed(id)))
        return {"GRAY", " "};
    return {reaches(statistic, tolerances.*field) ? "RED" : "GREEN", "< " + formatFixed(threshold, 2)};
}

std::string patchStatus(PatchClass patchClass, double deltaE, const ToleranceRecord& t, std::string_view reportType)
{
    const bool aboveMaximum = reaches(deltaE, t.maximumTotalError);
    switch (patchClass) {
    case PatchClass::Primary:
        return aboveMaximum || reaches(deltaE, t.primaryColorsTotalError) ? "RED" : "GREEN";
    case PatchClass::Paper:
        if (isIdeAlliance(reportType))
            return aboveMaximum ? "RED" : "GREEN";
        return aboveMaximum || reaches(deltaE, t.paperWhiteTotalError) ? "RED" : "GREEN";
    case PatchClass::GrayBalance:
        return aboveMaximum ? "RED" : reaches(deltaE, t.grayBalanceError) ? "YELLOW" : "GREEN";
    case PatchClass::Other:
        break;
    }
    return aboveMaximum ? "RED" : "GREEN";
}

int fixedRulesVerdict(const std::function<double(int id)>& statistic, const double paperDifferences[3],
                      const ToleranceRecord& t)
{
    // The report shows every criterion's colour: the verdict fails exactly when one of them is red.
    for (int id = 0; id <= LastFixedCriterion; ++id)
        if (id != 11 && judgeCriterion(id, statistic(id), t, paperDifferences).status == "RED")
            return Failed;
    return Passed;
}

} // namespace vltcore
