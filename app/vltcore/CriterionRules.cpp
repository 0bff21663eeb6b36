#include "vltcore/CriterionRules.h"

#include "vltcore/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vltcore {
namespace {

bool isIdeAlliance(std::string_view reportType)
{
    return reportType == "IDEAllianceDCS_2009" || reportType == "IDEAllianceCW_2013";
}

// Values and thresholds are compared as the report shows them, with two decimals, so that a value
// shown "3.00" against a limit shown "3.00" reads the same in the marker, the XML and the verdict.
double hundredths(double value)
{
    return std::round(value * 100.0);
}

// A criterion fails at or above its threshold; a value that is no number never fails.
bool reaches(double value, float threshold)
{
    return hundredths(value) >= hundredths(threshold);
}

// A patch fails only strictly above its threshold.
bool exceeds(double value, float threshold)
{
    return hundredths(value) > hundredths(threshold);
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

bool holdsIdeAllianceType(const ToleranceRecord& t)
{
    return t.hasReportType("IDEAllianceCW_2013") || t.hasReportType("IDEAllianceDCS_2009");
}

// The criteria of the fixed rules' verdict: the average (0), maximum (1) and primaries (5), the
// paper white (4) unless the report type is an IDEAlliance one, the grey balance (2), and for a set
// of an IDEAlliance type its grey patches (12), special grey (13) and paper white L*a*b* (14).
bool decidesVerdict(int id, const ToleranceRecord& t, std::string_view reportType)
{
    switch (id) {
    case 0: case 1: case 2: case 5: return true;
    case 4: return !isIdeAlliance(reportType);
    case 12: case 13: case 14: return holdsIdeAllianceType(t);
    default: return false;
    }
}

// The thresholds each editor of a report type without a checker offers.
struct EditorThresholds {
    std::string_view reportType;
    std::array<float ToleranceRecord::*, 8> fields;
};

const std::array<EditorThresholds, 5>& editorThresholds()
{
    using T = ToleranceRecord;
    static const std::array<EditorThresholds, 5> table = {{
        {"QUENVARI_VLT", {&T::averageTotalError, &T::maximumTotalError, &T::primaryColorsTotalError, &T::grayBalanceError,
                             &T::paperWhiteTotalError}},
        {"FOGRA_PSD", {&T::averageTotalError, &T::maximumTotalError, &T::primaryColorsTotalError, &T::grayBalanceError,
                          &T::paperWhiteTotalError}},
        {"FOGRA_PSD_REL", {&T::averageTotalError, &T::primaryColorsTotalError, &T::deviationBest90Error, &T::paperWhiteTotalError}},
        {"IDEAllianceCW_2013", {&T::averageTotalError, &T::maximumTotalError, &T::primaryColorsTotalError, &T::grayBalanceError,
                                   &T::grayBalanceIDEASpecialError, &T::paperWhiteTotalLError, &T::paperWhiteTotalaError,
                                   &T::paperWhiteTotalbError}},
        {"IDEAllianceDCS_2009", {&T::averageTotalError, &T::maximumTotalError, &T::primaryColorsTotalError, &T::grayBalanceError,
                                    &T::grayBalanceIDEASpecialError, &T::paperWhiteTotalLError, &T::paperWhiteTotalaError,
                                    &T::paperWhiteTotalbError}},
    }};
    return table;
}

} // namespace

bool editorSetsThreshold(std::string_view reportType, float ToleranceRecord::*field)
{
    for (const EditorThresholds& editor : editorThresholds())
        if (editor.reportType == reportType)
            return std::find(editor.fields.begin(), editor.fields.end(), field) != editor.fields.end();
    return true;
}

CriterionJudgement shownCriterion(int id, double statistic, const ToleranceRecord& tolerances,
                                  const double paperDifferences[3], std::string_view reportType)
{
    // Id 14 is judged by the paper white's L*, a* and b* limits, which the editors offer together.
    float ToleranceRecord::*field = id == 14 ? &ToleranceRecord::paperWhiteTotalLError : criterionThreshold(id);
    if (field && !decidesVerdict(id, tolerances, reportType) && !editorSetsThreshold(reportType, field))
        return {"GRAY", " "};
    return judgeCriterion(id, statistic, tolerances, paperDifferences);
}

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
    if (id == 14)
        return {paperDifferenceFails(paperDifferences, tolerances) ? "RED" : "GREEN", "< 0.00"};
    float ToleranceRecord::*field = criterionThreshold(id);
    if (!field)
        return {"GRAY", " 0.00"};
    if (std::isnan(statistic) || (statistic == NotComputed && testedForNotComputed(id)))
        return {"GRAY", " "};
    return {reaches(statistic, tolerances.*field) ? "RED" : "GREEN", "< " + formatFixed(tolerances.*field, 2)};
}

std::string patchStatus(PatchClass patchClass, double deltaE, const ToleranceRecord& t, std::string_view reportType)
{
    // A difference that is no number was not measured: never shown as passed.
    if (std::isnan(deltaE))
        return "GRAY";
    const bool aboveMaximum = exceeds(deltaE, t.maximumTotalError);
    switch (patchClass) {
    case PatchClass::Primary:
        return aboveMaximum || exceeds(deltaE, t.primaryColorsTotalError) ? "RED" : "GREEN";
    case PatchClass::Paper:
        if (isIdeAlliance(reportType))
            return aboveMaximum ? "RED" : "GREEN";
        return aboveMaximum || exceeds(deltaE, t.paperWhiteTotalError) ? "RED" : "GREEN";
    case PatchClass::GrayBalance:
        return aboveMaximum ? "RED" : exceeds(deltaE, t.grayBalanceError) ? "YELLOW" : "GREEN";
    case PatchClass::Other:
        break;
    }
    return aboveMaximum ? "RED" : "GREEN";
}

int fixedRulesVerdict(const std::function<double(int id)>& statistic, const double paperDifferences[3],
                      const ToleranceRecord& t, std::string_view reportType)
{
    // The criteria that decide, judged as their markers show them. The others (the 95th percentile,
    // the weighted and G7 figures among them) are shown, but do not fail the report.
    for (int id = 0; id <= LastFixedCriterion; ++id)
        if (decidesVerdict(id, t, reportType) && judgeCriterion(id, statistic(id), t, paperDifferences).status == "RED")
            return Failed;
    return Passed;
}

} // namespace vltcore
