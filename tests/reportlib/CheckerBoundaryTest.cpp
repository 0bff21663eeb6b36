// The report library's checkers are the shared ones: a statistic equal to its threshold, criterion
// by criterion, and the bare tolerance texts the report shows.
#include "evaluationcore/MeasurementStatistics.h"
#include "evaluationcore/ReferenceFile.h"
#include "report/Evaluation.h"
#include "../support/QuantileList.h"

#include <gtest/gtest.h>

using S = MeasurementStatistics;

namespace {

using tessora::test::QuantileList;

// 2.5 has an exact binary form, so the cast to float for the limits loses nothing and statistic
// and threshold stay equal. A value like 2.6 would round differently in float and turn the
// boundary case into a near miss.
constexpr double T = 2.5;

// Every statistic a checker reads at the threshold T.
S statisticsAtThreshold()
{
    S s;
    for (double* v : {&s.avgDeltaE, &s.maxDeltaE, &s.maxPaperDeltaE, &s.maxPrimSecDeltaE, &s.maxPrimSecDeltaH,
                      &s.avgRelativeDeltaE, &s.avgGreyDeltaE, &s.avgGreyDeltaCh, &s.avgGreyDeltaCh2, &s.maxGreyDeltaCh,
                      &s.avgNonBoundaryDeltaE, &s.maxRelativeGreyDeltaCh, &s.lastPaperDeltaE, &s.darkPointDeltaL,
                      &s.avgWeightedDeltaL, &s.maxWeightedDeltaL, &s.avgWeightedDeltaCh, &s.maxWeightedDeltaCh,
                      &s.maxPrimaryDeltaE, &s.maxSecondaryDeltaE, &s.maxBlackDeltaE})
        *v = T;
    s.evaluatedDeltaE = s.allDeltaE = s.relativeDeltaE = QuantileList(T);
    const S::Values list = QuantileList(T);
    // This member is filled entry by entry under the int keys 0 to size - 1, unlike the three
    // lists assigned whole above.
    for (std::size_t i = 0; i < list.size(); ++i)
        s.nonBoundaryDeltaE[static_cast<int>(i)] = list[i];
    return s;
}

// Returns null for a type the library does not make, so callers test the result before using it.
// The reference file is a default-constructed one whose ownership passes to makeChecker.
std::unique_ptr<kandrelvlt::CriterionChecker> checker(const std::string& type, const S& s, const vltcore::ToleranceRecord& limits)
{
    return kandrelvlt::makeChecker(type, s, limits, std::make_unique<::ReferenceFile>());
}

} // namespace

TEST(LibraryCheckers, AStatisticAtItsThreshold)
{
    const S s = statisticsAtThreshold();
    const vltcore::ToleranceRecord limits = vltcore::ToleranceRecord::withThreshold(static_cast<float>(T));
    const auto fogra = checker("FOGRA_PSD_2022", s, limits);
    ASSERT_NE(fogra, nullptr);
    for (int id = 22; id <= 43; ++id) {
        // At equality the strict ids give 3 and the rest 1: id 37 expects 3, while 38 and 41
        // expect 1.
        const bool strict = (id >= 34 && id <= 37) || id == 39 || id == 40 || id == 42 || id == 43;
        EXPECT_EQ(fogra->checkCriterion(id), strict ? 3 : 1) << "FOGRA PSD 2022 id " << id;
    }
    for (const char* g7 : {"IDEAllianceG7MasterPassFail-Targeted", "IDEAllianceG7MasterPassFail-Colorspace-Proof",
                           "IDEAllianceG7MasterPassFail-Colorspace-Press"}) {
        const auto c = checker(g7, s, limits);
        ASSERT_NE(c, nullptr) << g7;
        for (int id : {0, 1, 4, 8, 15, 16, 17, 18, 19, 20, 21})
            EXPECT_EQ(c->checkCriterion(id), 1) << g7 << " id " << id;
    }

    // Side by side judges the MA group only: everything else passes whatever its value.
    S above = s;
    // These five go to 9.0, well over the 2.5 limit, while the other statistics stay at the
    // threshold. Id 38 expects 3 here but 1 under the plain FOGRA type.
    above.maxPaperDeltaE = above.maxDeltaE = above.avgDeltaE = above.avgRelativeDeltaE = above.maxGreyDeltaCh = 9.0;
    const auto sideBySide = checker("FOGRA_PSD_2022_Side-by-Side", above, limits);
    for (int id = 22; id <= 43; ++id)
        EXPECT_EQ(sideBySide->checkCriterion(id), id >= 34 && id <= 38 ? 3 : 1) << "side by side id " << id;

    // A known name cut short is not accepted either: the second type lacks only the year.
    EXPECT_EQ(checker("QUENVARI_VLT", s, limits), nullptr);
    EXPECT_EQ(checker("FOGRA_PSD", s, limits), nullptr);
}

TEST(LibraryCheckers, ToleranceTextsAreBareNumbers)
{
    const S s = statisticsAtThreshold();
    // The high common limit makes the two overridden fields stand out; id 24 still shows it.
    vltcore::ToleranceRecord limits = vltcore::ToleranceRecord::withThreshold(1000.0f);
    limits.cp_maximumTotalError = 2.5f;
    limits.ma_averageTotalError = 3.0f;
    const auto fogra = checker("FOGRA_PSD_2022", s, limits);
    // One decimal is kept even for whole values, so 3.0f reads "3.0".
    EXPECT_EQ(fogra->toleranceText(23), "2.5");
    EXPECT_EQ(fogra->toleranceText(36), "3.0");
    EXPECT_EQ(fogra->toleranceText(24), "1000.0");
}
