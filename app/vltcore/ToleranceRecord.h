// One tolerance set: the report types it serves, a colour-distance formula and 39 thresholds.
// Qt-free, so the program, the shared checkers and the report library read the same record.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace vltcore {

// The thresholds in record and file order; each is named by its key in the tolerance file.
#define VLTCORE_TOLERANCE_KEYS(X) \
    X(averageTotalError) \
    X(maximumTotalError) \
    X(primaryColorsTotalError) \
    X(paperWhiteTotalError) \
    X(grayBalanceError) \
    X(deviationBest90Error) \
    X(grayBalanceIDEASpecialError) \
    X(paperWhiteTotalLError) \
    X(paperWhiteTotalaError) \
    X(paperWhiteTotalbError) \
    X(averageWDeltaLstarError) \
    X(maximumWDeltaLstarError) \
    X(averageWDeltaChError) \
    X(maximumWDeltaChError) \
    X(blackColorTotalError) \
    X(secondaryColorsTotalError) \
    X(deviationTotalError) \
    X(cp_paperWhiteTotalError) \
    X(cp_maximumTotalError) \
    X(cp_averageTotalError) \
    X(cp_grayBalanceError) \
    X(cp_averageGrayBalanceError) \
    X(cp_primaryColorsTotalError) \
    X(cp_primaryColorsDeltaHTotalError) \
    X(vp_paperWhiteTotalError) \
    X(vp_averageNoBoundaryColorsError) \
    X(vp_95thPercentileNoBoundaryColors) \
    X(vp_grayBalanceError) \
    X(vp_averageGrayBalanceError) \
    X(ma_paperWhiteTotalError) \
    X(ma_averageTotalError) \
    X(ma_maximumTotalError) \
    X(ma_95thPercentile) \
    X(ma_grayBalanceError) \
    X(mr_averageTotalError) \
    X(mr_95thPercentile) \
    X(mr_grayBalanceError) \
    X(mr_whitepoint) \
    X(mr_blackpoint)

// Colour-distance formula codes; the position in FormulaNames is the code.
enum ColorDistanceFormula : std::int32_t {
    DeltaE76 = 0,
    DeltaECmc11 = 1,
    DeltaECmc21 = 2,
    DeltaE94 = 3,
    DeltaE2000 = 4,
};
inline constexpr std::array<std::string_view, 5> FormulaNames = {
    "Delta E 76", "Delta E CMC1", "Delta E CMC2", "Delta E 94", "Delta E 2000"};

// The report types, in the order the tolerance-set step offers them; compared exactly.
inline constexpr std::array<std::string_view, 11> ReportTypeNames = {
    "QUENVARI_VLT",
    "FOGRA_PSD",
    "FOGRA_PSD_REL",
    "IDEAllianceCW_2013",
    "IDEAllianceDCS_2009",
    "IDEAllianceG7MasterPassFail-Colorspace-Proof",
    "IDEAllianceG7MasterPassFail-Colorspace-Press",
    "IDEAllianceG7MasterPassFail-Targeted",
    "FOGRA_PSD_2022",
    "FOGRA_PSD_2022_Side-by-Side",
    "FOGRA_PSD_2022_mediarelative",
};

struct ToleranceRecord {
    std::set<std::string> reportTypes;
    std::int32_t colorDistanceFormula = DeltaE2000;
#define VLTCORE_THRESHOLD_FIELD(key) float key = 0.0f;
    VLTCORE_TOLERANCE_KEYS(VLTCORE_THRESHOLD_FIELD)
#undef VLTCORE_THRESHOLD_FIELD

    // Empty set, formula 4, every threshold 0.0.
    static ToleranceRecord cleared() { return withThreshold(0.0f); }
    // Empty set, formula 4, every threshold at the given value (1000.0 where a missing key must not fail).
    static ToleranceRecord withThreshold(float value);

    bool hasReportType(std::string_view name) const { return reportTypes.count(std::string(name)) != 0; }
};

// The key table: one row per threshold, in file order.
struct ThresholdKey {
    std::string_view name;
    float ToleranceRecord::*field;
};
#define VLTCORE_THRESHOLD_ROW(key) ThresholdKey{#key, &ToleranceRecord::key},
inline constexpr std::array ThresholdKeys = {VLTCORE_TOLERANCE_KEYS(VLTCORE_THRESHOLD_ROW)};
#undef VLTCORE_THRESHOLD_ROW
static_assert(ThresholdKeys.size() == 39);

} // namespace vltcore
