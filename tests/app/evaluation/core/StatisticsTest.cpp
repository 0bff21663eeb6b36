// Measurement statistics: the colour differences against the published CIEDE2000 pairs, averages
// and maxima against Argyll's colverify, the patch classes, media-relative values and quantiles.
#include "EvaluationTestSupport.h"

#include "evaluationcore/ColourDifference.h"
#include "evaluationcore/MeasurementStatistics.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>

using evaltest::TempDir;

// Checks MeasurementStatistics and the colour difference functions under it with numbers that can
// be worked out by hand or fetched from an outside tool. One synthetic chart feeds most of the
// statistics tests: its aim values are written as CGATS text and loaded as the reference, its
// measured values go into a target record, and compute() fills the public result fields from the
// two. The colverify comparison writes the same patches as two ti3 files. Patches are matched by
// position throughout, so the chart's order is part of the expected values.
TEST(ColourDifference, PublishedCiede2000PairsTo1e4)
{
    std::ifstream in(std::string(TESSORA_SOURCE_DIR) + "/tests/fixtures/evaluation/ciede2000_pairs.txt");
    int pairs = 0;
    // The count goes up only after a full row of seven numbers has been read. A fixture that can't
    // be opened runs no iteration at all, so the check of the total below is what makes that case
    // fail.
    for (double L1, a1, b1, L2, a2, b2, expected; in >> L1 >> a1 >> b1 >> L2 >> a2 >> b2 >> expected; ++pairs)
        EXPECT_NEAR(colourDifference(vltcore::DeltaE2000, {L1, a1, b1}, {L2, a2, b2}), expected, 1e-4) << "pair " << pairs + 1;
    EXPECT_EQ(pairs, 34);
    // An id that is no known formula gives 0 rather than an error, even for colours that differ by
    // 10 in L*.
    EXPECT_EQ(colourDifference(5, {50, 0, 0}, {60, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(colourDifference(vltcore::DeltaE76, {50, 0, 0}, {53, 4, 0}), 5.0);
}

TEST(MeasurementStatisticsQuantile, NthSmallestValue)
{
    // Filled from 20 down to 1, so the result can't come from input that happens to be sorted.
    // With 20 values, 0.95 * 20 = 19 picks the 19th smallest, which is 19.
    MeasurementStatistics::Values values;
    for (int k = 20; k >= 1; --k)
        values.push_back(k);
    EXPECT_DOUBLE_EQ(MeasurementStatistics::quantile(values, 0.95f), 19);
    EXPECT_DOUBLE_EQ(MeasurementStatistics::quantile({}, 0.95f), -1.0);
    EXPECT_DOUBLE_EQ(MeasurementStatistics::quantile({2.5}, 0.95f), -1.0) << "n = 0: not computed";
    EXPECT_DOUBLE_EQ(MeasurementStatistics::quantile(MeasurementStatistics::Values(20, 1.75), 0.95f), 1.75)
        << "ties give their value";
}

TEST(MeasurementStatisticsDeltaH, NeverNaN)
{
    // Equal chroma and lightness: the hue difference is all that is left, rounding may make it negative.
    for (double a : {1e-9, 0.1, 33.3, -80.0})
        EXPECT_FALSE(std::isnan(MeasurementStatistics::deltaH({50.0, a, a}, 50.0, a, a))) << a;
}

namespace {

// Tone values are percentages from 0 to 100. The aim ends up in the reference and the measured
// colour in the target or the measured ti3 file.
struct Patch {
    double c, m, y, k;
    LabValue aim, measured;
};

// Row i gets the sample id i + 1 and the row length is the whole chart, so the reference keeps the
// order of the vector. Lab is rounded to six decimals here, far below the tolerances of the tests
// that read it back.
std::string cgatsOf(const std::vector<Patch>& patches, bool withCmyk)
{
    std::string text = "CGATS.17\nLGOROWLENGTH " + std::to_string(patches.size()) + "\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n";
    text += withCmyk ? "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n" : "SAMPLE_ID LAB_L LAB_A LAB_B\n";
    text += "END_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(patches.size()) + "\nBEGIN_DATA\n";
    char line[256];
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const Patch& p = patches[i];
        if (withCmyk)
            std::snprintf(line, sizeof line, "%zu %g %g %g %g %.6f %.6f %.6f\n", i + 1, p.c, p.m, p.y, p.k, p.aim[0], p.aim[1], p.aim[2]);
        else
            std::snprintf(line, sizeof line, "%zu %.6f %.6f %.6f\n", i + 1, p.aim[0], p.aim[1], p.aim[2]);
        text += line;
    }
    return text + "END_DATA\n";
}

// Called twice for the same patches, once for the aim and once for the measured colours. Ids,
// order and tones are then identical in both files and only the Lab columns differ.
std::string ti3Of(const std::vector<Patch>& patches, bool measured)
{
    std::string text = "CTI3\nDESCRIPTOR \"t\"\nORIGINATOR \"t\"\nDEVICE_CLASS \"OUTPUT\"\nCOLOR_REP \"CMYK_LAB\"\n"
                       "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS " + std::to_string(patches.size()) + "\nBEGIN_DATA\n";
    char line[256];
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const Patch& p = patches[i];
        const LabValue& lab = measured ? p.measured : p.aim;
        std::snprintf(line, sizeof line, "%zu %g %g %g %g %.6f %.6f %.6f\n", i + 1, p.c, p.m, p.y, p.k, lab[0], lab[1], lab[2]);
        text += line;
    }
    return text + "END_DATA\n";
}

// A CMYK chart with every patch class and deterministic measured deviations.
std::vector<Patch> syntheticChart()
{
    // Tests address these fourteen patches by index: 0 is the paper, 1 to 3 the primaries, 4 to 6
    // the secondaries, 7 the black solid, 10 the 75/66/66 grey and 11 the 50 % black. Add new
    // patches at the end of this list, or the expected values of those tests move to other
    // patches.
    std::vector<Patch> patches{
        {0, 0, 0, 0, {95, 0.5, -2}, {94.2, 1.1, -1.2}},
        {100, 0, 0, 0, {55, -37, -50}, {54, -35, -52}},
        {0, 100, 0, 0, {48, 74, -3}, {49, 71, -1}},
        {0, 0, 100, 0, {89, -5, 93}, {88, -4, 90}},
        {100, 100, 0, 0, {24, 22, -46}, {25, 20, -44}},
        {100, 0, 100, 0, {50, -65, 27}, {49, -63, 28}},
        {0, 100, 100, 0, {47, 68, 48}, {46, 70, 47}},
        {0, 0, 0, 100, {16, 0, 0}, {18, 0.5, -0.5}},
        {50, 40, 40, 0, {58, 0, 0}, {57, 1.5, 1}},
        {25, 19, 19, 0, {75, 0, 0}, {74, -1, 0.5}},
        {75, 66, 66, 0, {40, 1, 0}, {41, 0, 2}},
        {0, 0, 0, 50, {60, 0, 0}, {61.5, 0, 0.2}},
        {100, 100, 100, 0, {22, 0, 0}, {23, 1, 1}},
        {30, 70, 10, 5, {50, 40, -10}, {52, 38, -8}},
    };
    // The fixed seed repeats the same chart on every run. The standard fixes the engine's numbers
    // but not how the distributions map them to doubles, so exact expectations should rest on the
    // patches above, not on these.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> tone(0, 100), lab(-60, 60), light(20, 90), shift(-3, 3);
    for (int k = 0; k < 26; ++k) {
        // Braced initialisers are evaluated from left to right, so the order of the random draws
        // is well defined.
        Patch p{tone(random), tone(random), tone(random), tone(random), {light(random), lab(random), lab(random)}, {}};
        p.measured = {p.aim[0] + shift(random), p.aim[1] + shift(random), p.aim[2] + shift(random)};
        patches.push_back(p);
    }
    return patches;
}

// The vector index is used as the patch index of the target, so the target needs at least as many
// patches as the vector. A larger target keeps its remaining patches as they were.
void fillTarget(evaltest::Target& target, const std::vector<Patch>& patches)
{
    for (std::size_t i = 0; i < patches.size(); ++i)
        target.setLab(static_cast<int>(i), patches[i].measured[0], patches[i].measured[1], patches[i].measured[2]);
}

// "Total errors (...): peak = P, avg = A" of colverify.
std::pair<double, double> colverify(const std::string& options, const std::string& aim, const std::string& measured)
{
    // The output needs a name of its own: the match results below point into this string and are
    // read after the search.
    const std::string out = evaltest::run("colverify " + options + " " + aim + " " + measured + " 2>/dev/null");
    std::smatch m;
    static const std::regex total(R"(Total errors[^:]*:\s*peak = ([0-9.]+), avg = ([0-9.]+))");
    // Without a totals line both values are -1, which no real result can be; the caller tests the
    // peak for that before it compares anything.
    if (!std::regex_search(out, m, total))
        return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

} // namespace

TEST(MeasurementStatistics, AveragesAndMaximaMatchColverify)
{
    if (evaltest::run("command -v colverify").empty())
        GTEST_SKIP() << "Argyll's colverify is not installed";
    TempDir dir;
    const std::vector<Patch> patches = syntheticChart();
    auto reference = evaltest::loadReference(dir, "aim.txt", cgatsOf(patches, true));
    const std::string aimTi3 = dir.write("aim.ti3", ti3Of(patches, false));
    const std::string measuredTi3 = dir.write("measured.ti3", ti3Of(patches, true));
    evaltest::Target target(static_cast<int>(patches.size()), 1, 1);
    fillTarget(target, patches);

    // Without options colverify reports plain CIE76 differences, and -k switches it to CIEDE2000,
    // so each formula is paired with its own option.
    for (const auto& [formula, options] : std::vector<std::pair<int, std::string>>{{vltcore::DeltaE76, ""}, {vltcore::DeltaE2000, "-k"}}) {
        MeasurementStatistics stats;
        stats.formula = formula;
        stats.compute(reference.get(), &target.record, reference.get());
        const auto [peak, avg] = colverify(options, aimTi3, measuredTi3);
        ASSERT_GE(peak, 0) << "colverify gave no totals";
        EXPECT_NEAR(stats.maxDeltaE, peak, 1e-3) << "formula " << formula;
        EXPECT_NEAR(stats.avgDeltaE, avg, 1e-3) << "formula " << formula;
    }
}

TEST(MeasurementStatistics, PatchClassesAndWeights)
{
    TempDir dir;
    const std::vector<Patch> patches = syntheticChart();
    auto reference = evaltest::loadReference(dir, "aim.txt", cgatsOf(patches, true));
    evaltest::Target target(10, 4, 1, static_cast<int>(patches.size()));
    fillTarget(target, patches);
    MeasurementStatistics stats;
    stats.compute(reference.get(), &target.record, reference.get());

    ASSERT_EQ(stats.allDeltaE.size(), patches.size());
    EXPECT_EQ(stats.paperDeltaE.size(), 1u);
    EXPECT_EQ(stats.primaryDeltaE.size(), 3u);
    EXPECT_EQ(stats.secondaryDeltaE.size(), 3u);
    EXPECT_EQ(stats.primSecDeltaE.size(), 6u);
    EXPECT_EQ(stats.blackDeltaE.size(), 1u);
    EXPECT_EQ(stats.greyLadderDeltaE.size(), 3u); // 50/40/40, 25/19/19, 100/100/100
    // The 75/66/66 patch is not among the three of the grey ladder; it has a value of its own,
    // taken from index 10.
    EXPECT_NEAR(stats.grey75DeltaE, stats.allDeltaE[10], 1e-12);
    // Paper white is K-only and G7 grey at once, both with weight 1.
    EXPECT_NEAR(stats.weightedDeltaL.at(0), 0.8, 1e-9);
    // K = 100: weight 0.25; K = 50: weight 1.
    EXPECT_NEAR(stats.weightedDeltaL.at(7), 2 * 0.25, 1e-9);
    // Lightness differences are unsigned: the paper measures 0.8 darker than its aim and this
    // patch 1.5 lighter (61.5 against 60), and both come out positive.
    EXPECT_NEAR(stats.weightedDeltaL.at(11), 1.5, 1e-9);
    EXPECT_NEAR(stats.paperDeltaL, 0.8, 1e-9);
    EXPECT_NEAR(stats.maxPaperDeltaE, stats.allDeltaE[0], 1e-12);
    EXPECT_NEAR(stats.lastPaperDeltaE, stats.allDeltaE[0], 1e-12);
    EXPECT_EQ(stats.avgDeltaE > 0, true);
    EXPECT_TRUE(stats.mediaRelativeComputed);
    EXPECT_EQ(stats.relativeDeltaE.size(), patches.size());
    // Dark patches: the black solid and the three-colour solid; lowest L* 16 and 18.
    EXPECT_NEAR(stats.darkPointDeltaL, 2.0, 1e-9);

    // Computing again gives the same values; a formula id of 5 makes every ΔE 0.
    const double average = stats.avgDeltaE;
    // The same object is computed again with the first run's results still in it, so compute() has
    // to cope with filled lists.
    stats.compute(reference.get(), &target.record, reference.get());
    EXPECT_DOUBLE_EQ(stats.avgDeltaE, average);
    stats.formula = 5;
    stats.compute(reference.get(), &target.record, reference.get());
    EXPECT_DOUBLE_EQ(stats.maxDeltaE, 0);
}

TEST(MeasurementStatistics, MediaRelativeEvaluation)
{
    TempDir dir;
    const std::vector<Patch> patches = syntheticChart();
    auto reference = evaltest::loadReference(dir, "aim.txt", cgatsOf(patches, true));
    evaltest::Target target(static_cast<int>(patches.size()), 1, 1);
    fillTarget(target, patches);
    // Has to be in the record before compute() runs. With this media type the evaluated
    // differences are the media-relative ones, as the comparison of the two lists below shows.
    std::strcpy(target.record.Job_Text, "<VLTMediaType>2</VLTMediaType>");
    MeasurementStatistics stats;
    stats.compute(reference.get(), &target.record, reference.get());
    ASSERT_EQ(stats.evaluatedDeltaE.size(), patches.size());
    EXPECT_EQ(stats.evaluatedDeltaE, stats.relativeDeltaE);
    // The paper itself becomes the D50 white on both sides.
    EXPECT_NEAR(stats.measuredLab[0][0], 100, 1e-6);
    // The aim paper has L* 95 and the measured one 94.2. Each side is scaled to its own paper, so
    // both reach 100 and the difference of 0.8 disappears.
    EXPECT_NEAR(stats.referenceLab[0][0], 100, 1e-6);
    EXPECT_NEAR(stats.relativeDeltaE[0], 0, 1e-6);
}

TEST(MeasurementStatistics, WithoutPaperWhiteTheMediaRelativeValuesAreNotComputed)
{
    TempDir dir;
    std::vector<Patch> patches = syntheticChart();
    // All later patches move down by one, so index 0 is now the cyan solid.
    patches.erase(patches.begin()); // no 0/0/0/0
    auto reference = evaltest::loadReference(dir, "aim.txt", cgatsOf(patches, true));
    evaltest::Target target(static_cast<int>(patches.size()), 1, 1);
    fillTarget(target, patches);
    MeasurementStatistics stats;
    stats.compute(reference.get(), &target.record, reference.get());
    EXPECT_FALSE(stats.mediaRelativeComputed);
    EXPECT_TRUE(stats.relativeDeltaE.empty());
    // Here -1 means "not computed", which keeps it apart from a real difference of 0.
    EXPECT_DOUBLE_EQ(stats.avgRelativeDeltaE, -1.0);
    EXPECT_DOUBLE_EQ(stats.maxRelativeGreyDeltaCh, -1.0);
    for (double v : stats.allDeltaE)
        EXPECT_FALSE(std::isnan(v));
}

TEST(MeasurementStatistics, EmptyAndMissingInputs)
{
    TempDir dir;
    auto empty = std::make_unique<ReferenceFile>();
    empty->hasLab = empty->hasCmyk = true;
    empty->rowLength = 4;
    evaltest::Target target(4, 1, 1);
    MeasurementStatistics stats;
    stats.compute(empty.get(), &target.record, empty.get());
    EXPECT_TRUE(stats.allDeltaE.empty());
    EXPECT_DOUBLE_EQ(stats.avgDeltaE, -1.0);
    EXPECT_DOUBLE_EQ(stats.avgRelativeDeltaE, -1.0);
    // Unlike the averages, this maximum is 0 and not -1 when there are no patches, so 0 alone
    // doesn't prove a perfect match.
    EXPECT_DOUBLE_EQ(stats.maxDeltaE, 0.0);
    EXPECT_DOUBLE_EQ(stats.avgGreyDeltaE, -1.0);
    MeasurementStatistics none;
    // A null reference or a null record must leave the results empty instead of crashing.
    none.compute(nullptr, &target.record, nullptr);
    none.compute(empty.get(), nullptr, nullptr);
    EXPECT_TRUE(none.allDeltaE.empty());
}

// A reference shorter than the chart: the verdict maps stay keyed by each patch's own index.
TEST(MeasurementStatistics, PerPatchValuesAreKeyedByPatchIndex)
{
    TempDir dir;
    std::vector<Patch> patches = syntheticChart();
    patches.resize(6);
    auto reference = evaltest::loadReference(dir, "aim.txt", cgatsOf(patches, true));
    evaltest::Target target(8, 1, 1); // two patches more than the reference has rows
    fillTarget(target, patches);
    MeasurementStatistics stats;
    stats.compute(reference.get(), &target.record, reference.get());
    EXPECT_EQ(stats.allDeltaE.size(), 6u);
    // Patch 7 has no reference row and therefore no entry at all, not a zero that could pass for a
    // perfect match.
    EXPECT_EQ(stats.evaluatedDeltaEByPatch.count(7), 0u);
    EXPECT_DOUBLE_EQ(stats.evaluatedDeltaEByPatch.at(5), stats.allDeltaE[5]);
}

// Column-first layouts: later pages are addressed page by page.
TEST(MeasurementStatistics, ColumnFirstPagesAreAddressedPerPage)
{
    // Three columns, two rows and two pages: six patches a page, twelve in all. Rows 0 and 1
    // belong to page 1, rows 2 and 3 to page 2. Index 8 is the third patch of page 2;
    // column-first, two patches fill the first column, so it lands in row 2, column 1. Index 12 is
    // past the end in either layout.
    evaltest::Target target(3, 2, 2);
    const ZudiruvData* second = measuredPatch(target.record, 6, true); // first patch of page 2
    EXPECT_EQ(second, &target.patch(2, 0));
    EXPECT_EQ(measuredPatch(target.record, 7, true), &target.patch(3, 0));
    EXPECT_EQ(measuredPatch(target.record, 8, true), &target.patch(2, 1));
    EXPECT_EQ(measuredPatch(target.record, 12, true), nullptr);
    EXPECT_EQ(measuredPatch(target.record, 12, false), nullptr);
}
