// How close the patch-grid recognizer places centres across camera resolutions, tilts, blur and
// grey images: every centre of a generated chart within 0.25 mm and 2 pixels of where it was drawn.
// The default run covers each resolution and tilt once (blur and grey alternating); run with
// TESSORA_FULL_ACCURACY_TABLE=1 in the environment and --gtest_filter='Full/*', the program runs
// every combination of the table.
#include "RecognitionFixture.h"

#include "kandrel/camera.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

using tessora::test::ReadWhole;
using tessora::test::RecognitionFixture;

namespace {

struct AccuracyCase {
    double resolution; // mm per pixel
    double tilt;       // degrees
    bool blurred;
    bool grey;
};

std::string CaseName(const ::testing::TestParamInfo<AccuracyCase>& info)
{
    const AccuracyCase& c = info.param;
    std::ostringstream name;
    name << "mm" << static_cast<int>(std::lround(c.resolution * 1000)) << "_tilt" << (c.tilt < 0 ? "m" : "")
         << static_cast<int>(std::abs(c.tilt)) << (c.blurred ? "_blurred" : "_sharp") << (c.grey ? "_grey" : "_colour");
    return name.str();
}

const double kResolutions[] = {0.05, 0.1, 0.175, 0.25, 0.5};
const double kTilts[] = {0, 2, -2, 5, -5};

std::vector<AccuracyCase> RepresentativeCases()
{
    std::vector<AccuracyCase> cases;
    int k = 0;
    for (const double r : kResolutions)
        for (const double t : kTilts) {
            cases.push_back({r, t, k % 2 == 1, k % 4 >= 2});
            ++k;
        }
    return cases;
}

// Every combination, when TESSORA_FULL_ACCURACY_TABLE is set; else none, so that the default run
// lists no cases it would only skip.
std::vector<AccuracyCase> AllCases()
{
    std::vector<AccuracyCase> cases;
    if (!std::getenv("TESSORA_FULL_ACCURACY_TABLE"))
        return cases;
    for (const double r : kResolutions)
        for (const double t : kTilts)
            for (const bool blurred : {false, true})
                for (const bool grey : {false, true})
                    cases.push_back({r, t, blurred, grey});
    return cases;
}

class AccuracyFixture : public RecognitionFixture {
protected:
    // Checks every written centre against the drawn one and returns the largest distance in pixels.
    // The file holds whole pixels, which alone put a centre up to 0.71 pixels (0.35 mm at 0.5 mm
    // a pixel) off: the pixel written must hold a point within 0.25 mm and 2 pixels of the drawn
    // centre, and the pixel itself lie so close wherever the tolerance is a pixel or more.
    double WorstError(const Json::Value& truth, double resolution)
    {
        std::istringstream lines(ReadWhole(work / "Output/image/patch_centers.txt"));
        std::string line;
        std::getline(lines, line);
        const Json::Value& centres = truth["centres"];
        const double tolerance = std::min(0.25 / resolution, 2.0);
        double worst = 0;
        for (Json::ArrayIndex k = 0; k < centres.size(); ++k) {
            EXPECT_TRUE(std::getline(lines, line)) << "patch " << k + 1;
            int number = 0, x = 0, y = 0;
            EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d,%d", &number, &x, &y), 3);
            const double tx = centres[k][0].asDouble();
            const double ty = centres[k][1].asDouble();
            const double error = std::hypot(x - tx, y - ty);
            const double outsidePixel = std::hypot(std::max(0.0, std::abs(x - tx) - 0.5), std::max(0.0, std::abs(y - ty) - 0.5));
            EXPECT_LE(outsidePixel, tolerance) << "patch " << k + 1 << " at " << x << "," << y << " drawn at " << tx << "," << ty;
            if (tolerance >= 1.0) {
                EXPECT_LE(error, tolerance) << "patch " << k + 1 << " at " << x << "," << y << " drawn at " << tx << "," << ty;
            }
            worst = std::max(worst, error);
        }
        RecordProperty("worst_px", std::to_string(worst));
        RecordProperty("worst_mm", std::to_string(worst * resolution));
        return worst;
    }
};

// The chart of the report this test came from: 12 x 10 patches of 8 mm with 2 mm gaps at 0.1 mm a
// pixel, where the reduced search alone drifted a millimetre across the chart.
TEST_F(AccuracyFixture, LargeChartAtFineResolutionKeepsItsCentresAcrossTheChart)
{
    const Json::Value truth = Chart("--gap 2 --seed 4", 10, 12, 0.1);
    target->Separator_Size_X_mm = target->Separator_Size_Y_mm = 2.0;
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
    EXPECT_LE(WorstError(truth, 0.1), 2.0);
    EXPECT_NE(Evaluation().find("   - Largest departure of a measured centre from the grid: "), std::string::npos);
}

class RecognitionAccuracy : public AccuracyFixture, public ::testing::WithParamInterface<AccuracyCase> {
protected:
    void Run()
    {
        const AccuracyCase& c = GetParam();
        // 8 mm patches and 1.5 mm separators; at 0.5 mm per pixel that is beneath the smallest
        // quadrilateral the search takes (25 pixels square), so the chart there has 14 mm patches
        // and 2 mm separators.
        const double patch = std::max(8.0, 28 * c.resolution);
        const double gap = std::max(1.5, 4 * c.resolution);
        std::ostringstream arguments;
        arguments << "--patch " << patch << " --gap " << gap << " --tilt " << c.tilt << " --margin 12 --seed "
                  << 7 + static_cast<int>(c.tilt) << (c.blurred ? " --blur 1.5" : "") << (c.grey ? " --grey" : "");
        const Json::Value truth = Chart(arguments.str(), kRows, kColumns, c.resolution);
        target->Patch_Size_X_mm = target->Patch_Size_Y_mm = patch;
        target->Separator_Size_X_mm = target->Separator_Size_Y_mm = gap;
        ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();

        const double worst = WorstError(truth, c.resolution);
        std::printf("accuracy %s: worst %.2f px, %.3f mm\n", CaseName({GetParam(), 0}).c_str(), worst,
                    worst * c.resolution);
    }

    static constexpr int kRows = 4;
    static constexpr int kColumns = 5;
};

class RecognitionAccuracyTable : public RecognitionAccuracy {};

TEST_P(RecognitionAccuracy, CentresLieWithinAQuarterMillimetreOfTheDrawnOnes)
{
    Run();
}

TEST_P(RecognitionAccuracyTable, CentresLieWithinAQuarterMillimetreOfTheDrawnOnes)
{
    Run();
}

// A chart where the search misses a patch (grey, sharp, 0.5 mm a pixel, turned 2 degrees): the
// grid fills it in by whole-pixel pitch arithmetic, which put it 1.5 pixels off; its own edges
// must place it like the found ones.
class FilledInAccuracy : public RecognitionAccuracy {};

TEST_P(FilledInAccuracy, FilledInCentresAreMeasuredLikeFoundOnes)
{
    Run();
    // The missed patch was really filled in and moved, not found this time.
    const std::string evaluation = Evaluation();
    const std::string label = "   - Largest correction of a filled-in centre: ";
    const std::size_t at = evaluation.find(label);
    ASSERT_NE(at, std::string::npos) << evaluation;
    EXPECT_GT(std::stod(evaluation.substr(at + label.size())), 0.5) << evaluation;
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecognitionAccuracyTable);

INSTANTIATE_TEST_SUITE_P(Representative, RecognitionAccuracy, ::testing::ValuesIn(RepresentativeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(MissedPatch, FilledInAccuracy, ::testing::Values(AccuracyCase{0.5, 2, false, true}), CaseName);
INSTANTIATE_TEST_SUITE_P(Full, RecognitionAccuracyTable, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
