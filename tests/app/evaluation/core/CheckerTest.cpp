// The FOGRA PSD 2022 and G7 checkers: for every criterion, the statistic equal to its threshold,
// just above and just below; then patch verdicts and the tolerance texts.
#include "EvaluationTestSupport.h"

#include "evaluationcore/FograPSD2022ToleranceChecker.h"
#include "evaluationcore/G7ToleranceCheckers.h"
#include "../../../support/QuantileList.h"

#include <functional>

namespace {

using tessora::test::QuantileList;

using S = MeasurementStatistics;
using Setter = std::function<void(S&, double)>;

// Checks the tolerance checkers one criterion at a time from tables of these rows. A row's set
// function writes one value into otherwise uncomputed statistics, and the boundary tests place
// that value just below, at and just above a common threshold, then ask the checker about the
// row's id. The strict flag says whether equality fails (<) or passes (≤). The remaining tests
// cover what the tables cannot: which criteria a report type includes, and the verdicts on single
// patches, which depend on the patch's ink values and on statistics kept by patch index.
struct Criterion {
    int id;
    Setter set;
    float vltcore::ToleranceRecord::*threshold;
    bool strict;
};

// The ids fall into four groups: 22 to 28 (cp_), 29 to 33 (vp_), 34 to 38 (ma_) and 39 to 43
// (mr_). Only the last two hold strict rows, and there the grey balance rows 38 and 41 still
// accept equality. Some statistics serve several groups: maxPaperDeltaE is judged by 22, 29 and
// 34.
const std::vector<Criterion>& fograCriteria()
{
    static const std::vector<Criterion> criteria{
        {22, [](S& s, double v) { s.maxPaperDeltaE = v; }, &vltcore::ToleranceRecord::cp_paperWhiteTotalError, false},
        {23, [](S& s, double v) { s.maxDeltaE = v; }, &vltcore::ToleranceRecord::cp_maximumTotalError, false},
        {24, [](S& s, double v) { s.avgDeltaE = v; }, &vltcore::ToleranceRecord::cp_averageTotalError, false},
        {25, [](S& s, double v) { s.maxGreyDeltaCh = v; }, &vltcore::ToleranceRecord::cp_grayBalanceError, false},
        {26, [](S& s, double v) { s.avgGreyDeltaCh2 = v; }, &vltcore::ToleranceRecord::cp_averageGrayBalanceError, false},
        {27, [](S& s, double v) { s.maxPrimSecDeltaH = v; }, &vltcore::ToleranceRecord::cp_primaryColorsDeltaHTotalError, false},
        {28, [](S& s, double v) { s.maxPrimSecDeltaE = v; }, &vltcore::ToleranceRecord::cp_primaryColorsTotalError, false},
        {29, [](S& s, double v) { s.maxPaperDeltaE = v; }, &vltcore::ToleranceRecord::vp_paperWhiteTotalError, false},
        {30, [](S& s, double v) { s.avgNonBoundaryDeltaE = v; }, &vltcore::ToleranceRecord::vp_averageNoBoundaryColorsError, false},
        {31, [](S& s, double v) {
             // This statistic is filled entry by entry under the keys 0, 1, 2 and so on, where
             // rows 37 and 40 assign the whole list.
             int k = 0;
             for (double x : QuantileList(v))
                 s.nonBoundaryDeltaE[k++] = x;
         }, &vltcore::ToleranceRecord::vp_95thPercentileNoBoundaryColors, false},
        {32, [](S& s, double v) { s.maxGreyDeltaCh = v; }, &vltcore::ToleranceRecord::vp_grayBalanceError, false},
        {33, [](S& s, double v) { s.avgGreyDeltaCh2 = v; }, &vltcore::ToleranceRecord::vp_averageGrayBalanceError, false},
        {34, [](S& s, double v) { s.maxPaperDeltaE = v; }, &vltcore::ToleranceRecord::ma_paperWhiteTotalError, true},
        {35, [](S& s, double v) { s.maxDeltaE = v; }, &vltcore::ToleranceRecord::ma_maximumTotalError, true},
        {36, [](S& s, double v) { s.avgDeltaE = v; }, &vltcore::ToleranceRecord::ma_averageTotalError, true},
        {37, [](S& s, double v) { s.evaluatedDeltaE = QuantileList(v); }, &vltcore::ToleranceRecord::ma_95thPercentile, true},
        {38, [](S& s, double v) { s.maxGreyDeltaCh = v; }, &vltcore::ToleranceRecord::ma_grayBalanceError, false},
        {39, [](S& s, double v) { s.avgRelativeDeltaE = v; }, &vltcore::ToleranceRecord::mr_averageTotalError, true},
        {40, [](S& s, double v) { s.relativeDeltaE = QuantileList(v); }, &vltcore::ToleranceRecord::mr_95thPercentile, true},
        {41, [](S& s, double v) { s.maxRelativeGreyDeltaCh = v; }, &vltcore::ToleranceRecord::mr_grayBalanceError, false},
        {42, [](S& s, double v) { s.lastPaperDeltaE = v; }, &vltcore::ToleranceRecord::mr_whitepoint, true},
        {43, [](S& s, double v) { s.darkPointDeltaL = v; }, &vltcore::ToleranceRecord::mr_blackpoint, true},
    };
    return criteria;
}

// No row is strict here, so a value equal to the threshold passes throughout. The table is the
// union of the levels' criteria; a level that lacks an id has to ignore that row's statistic.
const std::vector<Criterion>& g7Criteria()
{
    static const std::vector<Criterion> criteria{
        {0, [](S& s, double v) { s.avgDeltaE = v; }, &vltcore::ToleranceRecord::averageTotalError, false},
        {1, [](S& s, double v) { s.maxDeltaE = v; }, &vltcore::ToleranceRecord::maximumTotalError, false},
        {4, [](S& s, double v) { s.maxPaperDeltaE = v; }, &vltcore::ToleranceRecord::paperWhiteTotalError, false},
        {8, [](S& s, double v) { s.evaluatedDeltaE = QuantileList(v); }, &vltcore::ToleranceRecord::deviationBest90Error, false},
        {15, [](S& s, double v) { s.avgWeightedDeltaL = v; }, &vltcore::ToleranceRecord::averageWDeltaLstarError, false},
        {16, [](S& s, double v) { s.maxWeightedDeltaL = v; }, &vltcore::ToleranceRecord::maximumWDeltaLstarError, false},
        {17, [](S& s, double v) { s.avgWeightedDeltaCh = v; }, &vltcore::ToleranceRecord::averageWDeltaChError, false},
        {18, [](S& s, double v) { s.maxWeightedDeltaCh = v; }, &vltcore::ToleranceRecord::maximumWDeltaChError, false},
        {19, [](S& s, double v) { s.maxPrimaryDeltaE = v; }, &vltcore::ToleranceRecord::primaryColorsTotalError, false},
        {20, [](S& s, double v) { s.maxSecondaryDeltaE = v; }, &vltcore::ToleranceRecord::secondaryColorsTotalError, false},
        {21, [](S& s, double v) { s.maxBlackDeltaE = v; }, &vltcore::ToleranceRecord::blackColorTotalError, false},
    };
    return criteria;
}

// One value for the thresholds lets a row be tested without knowing which limit it meets; a patch
// test then changes single limits.
vltcore::ToleranceRecord limitsAll(float value)
{
    return vltcore::ToleranceRecord::withThreshold(value);
}

} // namespace

TEST(FograPSD2022Checker, BoundaryOfEveryCriterion)
{
    // 2.5 is exact in binary, so the float threshold widened to double equals the statistic at
    // offset 0. A value such as 2.1f would change in widening and could miss the equality case.
    const float threshold = 2.5f;
    const vltcore::ToleranceRecord limits = limitsAll(threshold);
    for (const Criterion& c : fograCriteria()) {
        // Offset, verdict of a strict criterion, verdict of a loose one: 2.49 passes both, 2.50
        // passes only the loose one, 2.51 fails both.
        for (const auto& [offset, passStrict, passLoose] :
            std::vector<std::tuple<double, bool, bool>>{{-0.01, true, true}, {0.0, false, true}, {0.01, false, false}}) {
            S stats; // every other statistic not computed (-1 or empty) passes
            c.set(stats, threshold + offset);
            // Only the criterion's own group: other groups judge some of the same statistics.
            const int group = c.id <= 28 ? 0 : c.id <= 33 ? 1 : c.id <= 38 ? 2 : 3;
            // Built directly and not by report type, because only the constructor can switch on a
            // single group. With all four on, maxPaperDeltaE at 2.5 would pass criterion 22, yet
            // criterion 34 would fail it and with it the overall verdict.
            auto checker = std::make_unique<FograPSD2022ToleranceChecker>(stats, limits,
                FograPSD2022ToleranceChecker::Groups{group == 0, group == 1, group == 2, group == 3});
            const bool pass = c.strict ? passStrict : passLoose;
            SCOPED_TRACE(testing::Message() << "id " << c.id << " offset " << offset);
            // Starts false, so the check for true shows that the checker wrote it.
            bool isCriterion = false;
            EXPECT_EQ(checker->checkCriterion(c.id, &isCriterion), pass ? VerdictPassed : VerdictFailed);
            EXPECT_TRUE(isCriterion);
            // One statistic is set and one group is on, so the overall verdict has to equal that
            // of the criterion.
            EXPECT_EQ(checker->checkOverall(), pass ? VerdictPassed : VerdictFailed);
            EXPECT_EQ(checker->toleranceText(c.id), std::string(c.strict ? "< 2.5" : "\u2264 2.5"));
        }
    }
}

TEST(FograPSD2022Checker, GroupsOfTheReportTypes)
{
    const vltcore::ToleranceRecord limits = limitsAll(3.0f);
    S stats;
    stats.maxPaperDeltaE = 3.0; // passes CP (≤) and VP, fails MA (<)
    // The report type picks the groups. The paper value of 3.0 fails the strict limit 34 in the
    // first two types, while the media-relative one does not judge it and passes.
    auto all = createToleranceChecker("FOGRA_PSD_2022", stats, limits);
    auto sideBySide = createToleranceChecker("FOGRA_PSD_2022_Side-by-Side", stats, limits);
    auto relative = createToleranceChecker("FOGRA_PSD_2022_mediarelative", stats, limits);
    EXPECT_EQ(all->checkOverall(), VerdictFailed);
    EXPECT_EQ(sideBySide->checkOverall(), VerdictFailed);
    EXPECT_EQ(relative->checkOverall(), VerdictPassed);
    // Criteria of a group that is off pass, even 34, whose statistic stands at its strict limit.
    for (int id = 22; id <= 38; ++id)
        EXPECT_EQ(relative->checkCriterion(id), VerdictPassed) << id;
    // The text does not depend on the groups: a criterion that is off still names its tolerance.
    EXPECT_EQ(relative->toleranceText(22), "\u2264 3.0");
    EXPECT_EQ(relative->toleranceText(34), "< 3.0");
    // 21 and 44 lie just outside the range of ids; they pass, and 44 has an empty text.
    EXPECT_EQ(all->checkCriterion(21), VerdictPassed);
    EXPECT_EQ(all->checkCriterion(44), VerdictPassed);
    EXPECT_EQ(all->toleranceText(44), "");
    // An unknown type gives a null pointer, so a caller has to test the result before using it.
    EXPECT_EQ(createToleranceChecker("FOGRA_PSD_2022_unknown", stats, limits), nullptr);
}

TEST(FograPSD2022Checker, PatchVerdicts)
{
    ReferenceFile owner;
    owner.hasCmyk = true;
    // Ink values decide how a patch is judged: paper has no ink, grey is 15/10/10 without black,
    // and plain fits neither.
    ReferenceFileSet paper(&owner), grey(&owner), plain(&owner);
    paper.cyan = paper.magenta = paper.yellow = paper.black = 0;
    grey.cyan = 15;
    grey.magenta = grey.yellow = 10;
    grey.black = 0;
    plain.cyan = 33;
    plain.magenta = 12;
    plain.yellow = 5;
    plain.black = 1;

    // The wide limit of 10 keeps the other criteria out of play, so a failure can only come from a
    // limit lowered below.
    vltcore::ToleranceRecord limits = limitsAll(10.0f);
    limits.cp_paperWhiteTotalError = 3.0f;
    limits.ma_paperWhiteTotalError = 2.0f;
    S stats;
    stats.evaluatedDeltaEByPatch = {{0, 2.0}, {1, 1.0}, {2, 1.0}};
    stats.greyDeltaChByPatch = {{1, 4.0}};
    auto all = createToleranceChecker("FOGRA_PSD_2022", stats, limits);
    // Paper white within CP's tolerance but exactly at MA's: MA compares strictly.
    EXPECT_EQ(all->checkPatch(0, &paper), VerdictFailed);
    // The limits change after the checker was made, and the new value is expected to count: 2.0 is
    // now below 2.1. The checker thus reads the caller's record, which has to outlive it.
    limits.ma_paperWhiteTotalError = 2.1f;
    EXPECT_EQ(all->checkPatch(0, &paper), VerdictPassed);
    // Grey with ΔCh 4 against a grey-balance tolerance of 3.
    limits.cp_grayBalanceError = 3.0f;
    // The patch's own ΔE of 1.0 is within 10, so the failure comes from the grey balance alone.
    EXPECT_EQ(all->checkPatch(1, &grey), VerdictFailed);
    // A grey patch without a ΔCh entry counts 0; a patch without a ΔE entry counts 0.
    EXPECT_EQ(all->checkPatch(2, &grey), VerdictPassed);
    EXPECT_EQ(all->checkPatch(99, &plain), VerdictPassed);
}

TEST(G7Checkers, BoundaryOfEveryCriterion)
{
    const float threshold = 2.5f;
    const vltcore::ToleranceRecord limits = limitsAll(threshold);
    // The criteria each level judges. Targeted leaves out 0, 1 and 8, and Press differs from Proof
    // only in lacking 1, the maximum ΔE.
    const std::vector<std::pair<std::string, std::vector<int>>> levels{
        {"IDEAllianceG7MasterPassFail-Targeted", {4, 15, 16, 17, 18, 19, 20, 21}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof", {0, 1, 4, 8, 15, 16, 17, 18, 19, 20, 21}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press", {0, 4, 8, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const auto& [type, ids] : levels)
        for (const Criterion& c : g7Criteria()) {
            const bool mine = std::find(ids.begin(), ids.end(), c.id) != ids.end();
            for (const auto& [offset, pass] : std::vector<std::pair<double, bool>>{{-0.01, true}, {0.0, true}, {0.01, false}}) {
                S stats;
                c.set(stats, threshold + offset);
                auto checker = createToleranceChecker(type, stats, limits);
                SCOPED_TRACE(testing::Message() << type << " id " << c.id << " offset " << offset);
                // Starts as the opposite of the expected answer, so the checker has to write it
                // both for its own and for foreign ids.
                bool isCriterion = !mine;
                // A criterion the level does not judge passes at any value: id 1 at 2.51 fails
                // Proof but passes Targeted and Press, and the overall verdict follows.
                const int expected = pass || !mine ? VerdictPassed : VerdictFailed;
                EXPECT_EQ(checker->checkCriterion(c.id, &isCriterion), expected);
                EXPECT_EQ(isCriterion, mine);
                EXPECT_EQ(checker->checkOverall(), expected);
                // These texts have no blank after the sign, unlike the FOGRA ones, and are empty
                // for a foreign id.
                EXPECT_EQ(checker->toleranceText(c.id), mine ? "\u22642.5" : "");
            }
        }
}

TEST(G7Checkers, PatchVerdicts)
{
    ReferenceFile owner;
    owner.hasCmyk = true;
    ReferenceFileSet other(&owner), black(&owner);
    other.cyan = 33;
    other.magenta = 12;
    other.yellow = 5;
    other.black = 1;
    black.cyan = black.magenta = black.yellow = 0;
    black.black = 100;
    vltcore::ToleranceRecord limits = limitsAll(3.0f);
    S stats;
    // Keyed by patch index: patch 0 has a ΔE of 5.0, above the limit of 3, while patch 1 stays
    // below it with 2.0 and can fail only by its weighted ΔL* of 3.5.
    stats.evaluatedDeltaEByPatch = {{0, 5.0}, {1, 2.0}};
    stats.weightedDeltaL = {{1, 3.5}};
    auto targeted = createToleranceChecker("IDEAllianceG7MasterPassFail-Targeted", stats, limits);
    auto proof = createToleranceChecker("IDEAllianceG7MasterPassFail-Colorspace-Proof", stats, limits);
    auto press = createToleranceChecker("IDEAllianceG7MasterPassFail-Colorspace-Press", stats, limits);
    // A patch of no class above the maximum: only the proof level fails it.
    EXPECT_EQ(targeted->checkPatch(0, &other), VerdictPassed);
    EXPECT_EQ(proof->checkPatch(0, &other), VerdictFailed);
    EXPECT_EQ(press->checkPatch(0, &other), VerdictPassed);
    // K-only patch whose weighted ΔL* is above the maximum.
    EXPECT_EQ(targeted->checkPatch(1, &black), VerdictFailed);
    // Statistics still at -1 (not computed) pass.
    EXPECT_EQ(targeted->checkOverall(), VerdictPassed);
    // Press does not judge criterion 1, and maxDeltaE was not set either: the ΔE of 5.0 kept for
    // patch 0 does not feed the overall statistics.
    EXPECT_EQ(press->checkCriterion(1), VerdictPassed);
}
