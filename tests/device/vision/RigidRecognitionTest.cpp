// The rigid recognizer on generated charts with known centres and corners, through the driver as
// the fall-back of the patch grid, and the edge cases of its stages.
#include "RecognitionFixture.h"
#include "vision/ImageFiles.h"
#include "vision/TargetRecognition.h"
#include "vision/rigid/RigidTargetRecognizer.h"

#include "kandrel/camera.h"
#include "kandrel/target.h"

#include <json/json.h>

#include <cmath>

using namespace kandrel::vision;
using tessora::test::Box;
using tessora::test::MakeImages;
using tessora::test::ReadWhole;
using tessora::test::RecognitionFixture;

namespace {

class RigidTest : public RecognitionFixture {
protected:
    // One run of the rigid recognizer on the chart; its centres in the order of patch_centers.txt.
    int Run(std::array<int, 4> ignore, bool save, PointList& centres, TargetCorners& corners, std::string& error)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
        auto copy = std::make_unique<ZudiruvTarget>();
        MakeRecognitionCopy(*target, *copy);
        RigidTargetRecognizer recognizer;
        recognizer.savePatchCenters = save;
        return recognizer.recognize(*copy, bytes.data(), bytes.size(), centres, corners, work / "Output/image", error,
                                    false, ignore);
    }

    void ExpectGeometry(const Json::Value& truth, const PointList& centres, const TargetCorners& corners)
    {
        const int rows = truth["rows"].asInt();
        const int cols = truth["cols"].asInt();
        ASSERT_EQ(centres.size(), static_cast<std::size_t>(rows * cols));
        // Truth runs column by column from the bottom row; the recognizer's list is row-major.
        for (int k = 0; k < rows * cols; ++k) {
            const int column = k / rows;
            const int row = rows - 1 - k % rows;
            const cv::Point c = centres[static_cast<std::size_t>(row * cols + column)];
            EXPECT_LE(std::hypot(c.x - truth["centres"][k][0].asDouble(), c.y - truth["centres"][k][1].asDouble()), 2.0)
                << "row " << row << " column " << column;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::hypot(corners[static_cast<std::size_t>(k)].x - truth["corners"][k][0].asDouble(),
                                 corners[static_cast<std::size_t>(k)].y - truth["corners"][k][1].asDouble()),
                      3.0)
                << "corner " << k;
    }

};

} // namespace

TEST_F(RigidTest, TiltedChartsGiveTheirCornersAndCentres)
{
    for (const char* tilt : {"5", "-5"}) {
        SCOPED_TRACE(tilt);
        const Json::Value truth = Chart(std::string("--tilt ") + tilt + " --blur 1 --missing 2 --seed 11", 6, 8);
        PointList centres;
        TargetCorners corners;
        std::string error;
        ASSERT_EQ(Run({0, 0, 0, 0}, true, centres, corners, error), 1) << error << Evaluation();
        ExpectGeometry(truth, centres, corners);
        const std::string log = Evaluation();
        EXPECT_NE(log.find("Evaluation Rigid Target Recognition:\r\n\r\n"), std::string::npos);
        EXPECT_NE(log.find("- Rigid Target Recognition: SUCCESS\r\n\r\n"), std::string::npos);
        EXPECT_NE(log.find("- End Rigid Target Recognition (Time: "), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(work / "Output/image/patch_centers.txt"));
        std::filesystem::remove_all(work / "Output");
    }
}

TEST_F(RigidTest, MissingBottomRowsPassWithTheirIgnoreLines)
{
    // The image's two bottom rows carry no patch; the page says two bottom lines may be missing.
    const Json::Value truth = Chart("--tilt 2 --blank-rows 4,5 --seed 12", 6, 8);
    PointList centres;
    TargetCorners corners;
    std::string error;
    ASSERT_EQ(Run({0, 0, 0, 2}, false, centres, corners, error), 1) << Evaluation();
    ExpectGeometry(truth, centres, corners);
    EXPECT_NE(Evaluation().find("- Compensating border rows with ignore lines"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(work / "Output/image/patch_centers.txt")) << "centres not asked for";
    // Without the ignore lines the gap is not explained.
    EXPECT_EQ(Run({0, 0, 0, 0}, false, centres, corners, error), 0);
    EXPECT_NE(Evaluation().find("- No patches found on border rows"), std::string::npos);
    EXPECT_TRUE(centres.empty());
    EXPECT_EQ(corners[0], cv::Point(-1, -1));
}

TEST_F(RigidTest, OnePatchOrNoImageIsNotATarget)
{
    Chart("--seed 13", 1, 1);
    PointList centres;
    TargetCorners corners;
    std::string error;
    EXPECT_EQ(Run({0, 0, 0, 0}, true, centres, corners, error), 0);
    EXPECT_NE(Evaluation().find("- Insufficient number of found patches"), std::string::npos);
    EXPECT_NE(Evaluation().find("- Rigid Target Recognition: FAIL\r\n"), std::string::npos);

    RigidTargetRecognizer recognizer;
    const std::uint8_t garbage[] = {0xFF, 0xD8, 0xFF, 0x00, 0x01};
    EXPECT_EQ(recognizer.recognize(*target, garbage, sizeof garbage, centres, corners, work / "Other", error, false,
                                   {0, 0, 0, 0}),
              0);
    EXPECT_EQ(error, "Error: Empty input image.");
    EXPECT_FALSE(std::filesystem::exists(work / "Other"));
    // No rows, or no resolution: no geometry to look for.
    for (auto change : {+[](ZudiruvTarget& t) { t.Patches_Y = 0; }, +[](ZudiruvTarget& t) { t.ImageSection.resolution = 0; }}) {
        auto broken = std::make_unique<ZudiruvTarget>(*target);
        change(*broken);
        EXPECT_EQ(recognizer.recognize(*broken, garbage, sizeof garbage, centres, corners, work / "Other", error, false,
                                       {0, 0, 0, 0}),
                  0);
        EXPECT_EQ(error, "Error: The target has no patches or the image no resolution.");
    }
}

TEST_F(RigidTest, DriverFallsBackToTheRigidRunWhenTheGridFails)
{
    // A whole inner row is blank: the patch grid misses a row, the rigid fit does not need it.
    const Json::Value truth = Chart("--tilt 1 --blank-rows 2 --seed 14", 6, 8);
    device->linkSettings.s_bLogCommands = 1;
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
    EXPECT_TRUE(std::filesystem::exists(work / "Output/image/RTR_00_recognition_area.jpg"));
    EXPECT_EQ(target->Positions_Valid, 1);
    const std::string centres = ReadWhole(work / "Output/image/patch_centers.txt");
    EXPECT_EQ(std::count(centres.begin(), centres.end(), '\n'), 1 + 6 * 8);
    // With the fall-back switched off for the page the same image is not recognised.
    std::snprintf(target->Ignore_TargetLines, sizeof target->Ignore_TargetLines, "P12L0T0R0B0,P1L0T0R0B0F0");
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    EXPECT_EQ(target->Positions_Valid, 0);
}

TEST(RigidStages, OverlapOfTwoPatches)
{
    const RigidPatch a = RigidPatch::fromCorners(Box(0, 0, 40, 40));
    const struct {
        std::vector<cv::Point> other;
        int expected;
    } cases[] = {
        {Box(100, 0, 40, 40), -1}, // apart
        {Box(38, 0, 40, 40), 0},   // outlines overlap by two pixels, cores apart
        {Box(20, 0, 40, 40), 1},   // half over each other
        {Box(1, 1, 40, 40), 2},    // the same patch twice
    };
    for (const auto& c : cases)
        EXPECT_EQ(comparePatchOverlap(a, RigidPatch::fromCorners(c.other)), c.expected) << c.other[0];
    const RigidPatch merged = mergePatches({a, RigidPatch::fromCorners(Box(2, 2, 40, 40)), RigidPatch::fromCorners(Box(1, 1, 40, 40))});
    EXPECT_EQ(merged.corners, Box(1, 1, 40, 40));
}

TEST(RigidStages, CandidateClasses)
{
    RigidTargetRecognizer r;
    r.patchWidth = r.patchHeight = 40;
    r.patchArea = 1600;
    r.patchPerimeter = 160;
    r.patchAspect = 1;
    r.recognitionArea = Box(0, 0, 500, 500);
    const struct {
        std::vector<cv::Point> contour;
        PatchCandidateResult expected;
    } cases[] = {
        {Box(100, 100, 40, 40), PatchCandidateResult::Accepted},
        {{{100, 100}, {90, 140}, {120, 170}, {150, 140}, {140, 100}}, PatchCandidateResult::NotConvexQuadrilateral},
        {Box(600, 100, 40, 40), PatchCandidateResult::OutsideRecognitionArea},
        {Box(480, 100, 40, 40), PatchCandidateResult::Accepted}, // centre exactly on the boundary
        {Box(100, 100, 70, 70), PatchCandidateResult::PerimeterOutOfRange},
        {Box(100, 100, 30, 30), PatchCandidateResult::Accepted}, // perimeter and area exactly at their lower limits
        {Box(100, 100, 62, 14), PatchCandidateResult::AreaOutOfRange},
        {Box(100, 100, 60, 22), PatchCandidateResult::AspectRatioOutOfRange},
        {{{100, 100}, {75, 140}, {115, 140}, {140, 100}}, PatchCandidateResult::CornerAngleOutOfRange},
    };
    for (const auto& c : cases) {
        std::vector<cv::Point> approximation;
        EXPECT_EQ(r.classifyPatchContour(c.contour, approximation), c.expected) << c.contour[0] << c.contour[2];
    }
}

TEST(RigidStages, LatticeAndEdgeFits)
{
    std::vector<int> lines;
    std::vector<int> nearest;
    // The lattice starts a pitch before the smallest coordinate and moves right; of equal costs
    // the first offset wins.
    fitLineLattice({52, 101, 149, 201}, 5, 50, lines, nearest);
    EXPECT_EQ(lines, (std::vector<int>{2, 52, 102, 152, 202}));
    EXPECT_EQ(nearest, (std::vector<int>{1, 2, 3, 4}));
    fitLineLattice({70}, 1, -1, lines, nearest);
    EXPECT_EQ(lines.size(), 1u);

    cv::Vec4f line;
    PointList points;
    for (int x = 0; x < 20; ++x)
        points.emplace_back(x, 10 + (x == 7 ? 5 : 0));
    ASSERT_TRUE(fitEdgeLine(points, line, 1.0, 10));
    EXPECT_NEAR(std::abs(line[0]), 1.0, 1e-6);
    EXPECT_NEAR(line[3], 10.0, 1e-4) << "the stray point is not an inlier";
    EXPECT_FALSE(fitEdgeLine(points, line, 1.0, 20));
    EXPECT_FALSE(fitEdgeLine({{1, 1}}, line, 1.0, 2));
    EXPECT_FALSE(fitEdgeLine(points, line, -1.0, 2));

    cv::Point2d h;
    cv::Point2d v;
    RigidPatchList alone = {RigidPatch::fromCorners(Box(0, 0, 10, 10)), RigidPatch::fromCorners(Box(100, 100, 10, 10))};
    EXPECT_FALSE(estimateTargetAxes(alone, h, v));
    alone[0].neighbours[2] = 1; // right neighbour
    ASSERT_TRUE(estimateTargetAxes(alone, h, v));
    EXPECT_NEAR(v.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(v.y, -std::sqrt(0.5), 1e-9) << "vertical is horizontal turned a quarter up";
}

TEST_F(RigidTest, AutoPositioningFromTheImageStoresTheCornersAsTablePositions)
{
    const Json::Value truth = Chart("--tilt 3 --blur 1 --missing 1 --seed 15", 6, 8);
    device->table.s_nXYTablePositionOffsetX = 7;
    device->table.s_nXYTablePositionOffsetY = 11;
    // Lines asked for but not found (no lines printed): the patch grid decides, as without lines.
    for (int lines : {0, 1}) {
        SCOPED_TRACE(lines);
        target->Use_AutoPositioning_Lines = lines;
        target->Pos_Number = 0;
        ASSERT_EQ(Zudiruv_AutoPositioning_UseImage_d(&*device, target.get()), 1);
        EXPECT_EQ(target->Autopos_Result_Code, 6);
        EXPECT_STREQ(target->Autopos_Result_Text, "Target corners detected on image");
        EXPECT_EQ(target->Pos_Number, 1);
        // 3 pixels of the image are 12 table units.
        ExpectCornersStoredAsTablePositions(truth, 12.0);
        EXPECT_FALSE(std::filesystem::exists(work / "Output/image/patch_centers.txt"));
    }

    // An image without a target: outcome 0, the corners stay.
    const int kept = target->Corner_X[0];
    { std::ofstream(work / "Input/image.jpg", std::ios::binary) << "\xFF\xD8\xFF garbage"; }
    EXPECT_EQ(Zudiruv_AutoPositioning_UseImage_d(&*device, target.get()), 0);
    EXPECT_EQ(target->Autopos_Result_Code, 0);
    EXPECT_STREQ(target->Autopos_Result_Text, "Autopositioning failed");
    EXPECT_EQ(target->Corner_X[0], kept);
}
