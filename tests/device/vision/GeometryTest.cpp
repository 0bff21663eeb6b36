// Geometry helpers, the JPEG writer and the recognition files.
#include "VisionTestSupport.h"
#include "../link/LinkTestDevice.h"
#include "vision/RecognitionFiles.h"
#include "vision/geometry/ContourGeometry.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <functional>

using namespace kandrel::vision;
using tessora::test::ReadWhole;
using tessora::test::RunTool;
using tessora::test::ScratchFolder;

namespace {

// Runs `work` and returns the message of the std::invalid_argument it throws, or an empty string
// if it throws nothing. Any other exception passes through and fails the test, so a matching
// message proves both the type and the text.
std::string Thrown(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

// Corners run top left, bottom left, bottom right, top right with y pointing down, the same order
// orderQuadrilateralCorners returns. `size` is the edge length, so the outline touches size + 1
// pixels per side.
std::vector<cv::Point> Square(int x, int y, int size)
{
    return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
}

} // namespace

TEST(ContourGeometry, NearestValueIndexTiesGoToTheLargerEntry)
{
    const std::vector<int> list = {10, 20};
    // 15 is equally far from 10 and 20 and takes index 1, while 14 is nearer to 10. Values outside
    // the list, such as 5 and 25, take the nearest end.
    for (auto [value, index] : {std::pair{15, 1}, {14, 0}, {5, 0}, {25, 1}, {20, 1}, {10, 0}})
        EXPECT_EQ(nearestValueIndex(list, value), index) << value;
    EXPECT_EQ(Thrown([] { nearestValueIndex({}, 1); }), "empty input vector");
}

TEST(ContourGeometry, Angles)
{
    // The vertex is the second argument; the arms run from it to the other two points.
    EXPECT_DOUBLE_EQ(angleAtCenter({10, 0}, {0, 0}, {0, 5}), 90.0);
    EXPECT_DOUBLE_EQ(directedAngle({1, 0}, {0, 1}), 90.0);
    // Swapping the vectors gives 360 - 90 = 270, so the order of the arguments matters here,
    // unlike for an angle that stops at 180.
    EXPECT_DOUBLE_EQ(directedAngle({0, 1}, {1, 0}), 270.0);
    // Parallel vectors whose cosine rounds past 1 still give an angle, not NaN.
    for (double scale : {3.0, 7.0, 1e-3, 1e6}) {
        const double angle = angleBetweenVectors({0.1, 0.7}, {0.1 * scale, 0.7 * scale});
        EXPECT_FALSE(std::isnan(angle)) << scale;
        // Near a cosine of 1 a rounding error of about 1e-16 already becomes roughly 1e-6 degrees,
        // so an exact comparison with 0 could fail.
        EXPECT_NEAR(angle, 0.0, 1e-5) << scale;
    }
    EXPECT_DOUBLE_EQ(angleBetweenVectors({1, 0}, {-3, 0}), 180.0);
    // A centre equal to one of the extremes leaves an arm of length zero, which has no direction.
    EXPECT_EQ(Thrown([] { angleAtCenter({1, 1}, {1, 1}, {2, 2}); }), "angle extremes must be different from the center");
    EXPECT_EQ(Thrown([] { angleBetweenVectors({0, 0}, {1, 0}); }), "zero vectors provided in input");
    EXPECT_EQ(Thrown([] { directedAngle({1, 0}, {0, 0}); }), "zero vectors provided in input");
}

TEST(ContourGeometry, QuadrilateralCornerOrder)
{
    // The input runs top left, top right, bottom right, bottom left; the result keeps the first
    // corner and reverses the direction. The sides are slightly skewed, so the order cannot rely
    // on equal coordinates.
    const std::vector<cv::Point> ordered = orderQuadrilateralCorners({{10, 10}, {20, 12}, {21, 30}, {9, 28}});
    EXPECT_EQ(ordered, (std::vector<cv::Point>{{10, 10}, {9, 28}, {21, 30}, {20, 12}}));
    // Both too few and too many points are rejected: three here, five in the next check.
    EXPECT_EQ(Thrown([] { orderQuadrilateralCorners({{0, 0}, {1, 0}, {1, 1}}); }), "the input contour is not a quadrilateral");
    EXPECT_EQ(Thrown([] { orderQuadrilateralCorners(std::vector<cv::Point>(5)); }),
              "the input contour is not a quadrilateral");
    EXPECT_EQ(Thrown([] { quadrilateralAxes({{0, 0}}); }), "the input patch is not a quadrilateral");
}

TEST(ContourGeometry, PolygonOverlapAndArea)
{
    EXPECT_FALSE(convexPolygonsOverlap(Square(0, 0, 10), Square(10, 0, 10))) << "sharing an edge is touching";
    // Moved one pixel closer than the touching pair above, the squares share a strip one unit wide
    // and count as overlapping.
    EXPECT_TRUE(convexPolygonsOverlap(Square(0, 0, 10), Square(9, 0, 10)));
    EXPECT_EQ(Thrown([] { convexPolygonsOverlap({{0, 0}, {1, 1}}, Square(0, 0, 3)); }),
              "input polygons must have at least three vertices");
    // A 10 x 10 square filled with its border covers 11 x 11 pixels.
    EXPECT_FLOAT_EQ(polygonIntersectionArea(Square(0, 0, 10), Square(0, 0, 10)), 121.0f);
    EXPECT_FLOAT_EQ(polygonIntersectionArea(Square(0, 0, 10), Square(50, 50, 10)), 0.0f);
}

TEST(ContourGeometry, RigidPatchFromCorners)
{
    // The square spans x 10 to 50 and y 20 to 60, so its centre is (30, 40).
    const RigidPatch patch = RigidPatch::fromCorners(orderQuadrilateralCorners(Square(10, 20, 40)));
    EXPECT_DOUBLE_EQ(patch.centroid.x, 30.0);
    EXPECT_DOUBLE_EQ(patch.centroid.y, 40.0);
    EXPECT_EQ(patch.axisX, cv::Point2d(1, 0));
    EXPECT_EQ(patch.axisY, cv::Point2d(0, -1)) << "bottom edge to top edge: up the image";
    // Corners alone say nothing about a place in the grid, so row and column stay at -1.
    EXPECT_EQ(patch.row, -1);
    EXPECT_EQ(patch.column, -1);
}

TEST(JpegWriter, WritesAJpegThatJpeginfoAcceptsAndNothingIntoAMissingFolder)
{
    ScratchFolder folder;
    // cv::Mat takes rows before columns: this is 60 high and 80 wide, which jpeginfo reports as 80
    // x 60.
    cv::Mat image(60, 80, CV_8UC3, cv::Scalar(30, 120, 200));
    ASSERT_EQ(writeJpegImage(image, folder / "a.jpg"), 0);
    int status = -1;
    const std::string check = RunTool("jpeginfo -c " + (folder / "a.jpg"), &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find(" OK"), std::string::npos) << check;
    EXPECT_NE(check.find("80 x   60"), std::string::npos) << check;
    // The writer returns -1 and does not create the missing folder.
    EXPECT_EQ(writeJpegImage(image, folder / "missing/a.jpg"), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    // An empty image is refused with the same -1, even though the folder exists.
    EXPECT_EQ(writeJpegImage(cv::Mat(), folder / "b.jpg"), -1);
}

TEST(RecognitionFiles, DebugImageNamesCountFromZeroAndGrowToThreeDigits)
{
    ScratchFolder folder;
    RecognitionOutput out;
    // The folder ends in a slash here, and the files must still land directly inside it.
    out.outputFolder = folder.path + "/";
    out.debugImagePrefix = "RTR";
    const cv::Mat image(8, 8, CV_8UC1, cv::Scalar(128));
    out.writeDebugImage(image, "x");
    out.writeDebugImage(image, "y");
    // Jumps the counter to show that two digits are a minimum width: 0 becomes "00", while 100 is
    // written in full.
    out.debugImageCounter = 100;
    out.writeDebugImage(image, "x");
    // Without a prefix the underscore after it goes too, giving "101_z.jpg".
    out.debugImagePrefix.clear();
    out.writeDebugImage(image, "z");
    for (const char* name : {"RTR_00_x.jpg", "RTR_01_y.jpg", "RTR_100_x.jpg", "101_z.jpg"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    // The counter stands at 102 after the "z" image; the write into the missing folder takes it to
    // 103.
    out.outputFolder = folder / "missing";
    out.writeDebugImage(image, "w");
    EXPECT_EQ(out.debugImageCounter, 103) << "a failed write still advances the counter";
}

TEST(RecognitionFiles, EvaluationAppendsWithCrLfAndChartInfoUsesTheRecognitionCopy)
{
    ScratchFolder folder;
    RecognitionOutput out;
    out.outputFolder = folder.path;
    // Starts with old text to show that a successful open clears the error.
    std::string error = "old";
    ASSERT_TRUE(out.openEvaluationFile(error));
    EXPECT_EQ(error, "");
    // The percent signs must reach the file unchanged, so the text may not be used as a format
    // string. `true` ends the line with CR LF.
    out.writeEvaluationLine("Rigid %s 100%", true);
    // A line feed inside the text also becomes CR LF, but `false` adds no line end, so "again"
    // follows the "b" directly.
    out.writeEvaluationLine("a\nb", false);
    out.closeEvaluationFile();
    // Opening a second time must keep the earlier content and append to it.
    ASSERT_TRUE(out.openEvaluationFile(error));
    out.writeEvaluationLine("again", true);
    out.closeEvaluationFile();
    EXPECT_EQ(ReadWhole(folder / "evaluation.txt"), "Rigid %s 100%\r\na\r\nbagain\r\n");

    out.outputFolder = folder / "missing";
    EXPECT_FALSE(out.openEvaluationFile(error));
    EXPECT_EQ(error, "Error: Cannot open the evaluation file.");

    auto target = std::make_unique<ZudiruvTarget>();
    target->Patches_X = 12;
    target->Patches_Y = 7;
    target->Target_Size_X = 210.5;
    target->Patch_Size_X_mm = 6;
    ZudiruvImageSection& s = target->ImageSection;
    std::snprintf(s.inputFolder, sizeof s.inputFolder, "%s/", folder.path.c_str());
    // 0.125 lies exactly between two values of two decimals and appears as 0.12 in the file, not
    // 0.13.
    s.resolution = 0.125;
    for (float& c : s.frameCorners)
        c = -1.0f;
    // This folder is never created, yet the write succeeds: chart_info.txt goes to the input
    // folder, and the output folder is only named in its text.
    out.outputFolder = folder / "out";
    ASSERT_TRUE(out.writeChartInfo(*target, s, error));
    const std::string info = ReadWhole(folder / "chart_info.txt");
    // A result of 0 means the file begins with exactly this text, so the order of the entries, the
    // CR LF and the space after each colon all count.
    EXPECT_EQ(info.rfind("input directory: \r\n" + folder.path + "/\r\noutput directory: \r\n" + folder.path
                             + "/out\r\nfile name: \r\n" + folder.path + "/chart_info.txt\r\n"
                             + "number of patches X: \r\n12\r\nnumber of patches Y: \r\n7\r\n"
                             + "target size X (mm): \r\n210.50\r\n",
                         0),
              0u)
        << info;
    EXPECT_NE(info.find("resolution (mm/pixel): \r\n0.12\r\nframe corners (pixel): \r\ncorner point 0 x: -1.00\r\n"),
              std::string::npos);
    // The patch size label has no space after its colon, unlike the labels checked above.
    EXPECT_NE(info.find("corner point 3 y: -1.00\r\npatch size X (mm):\r\n6.00\r\n"), std::string::npos);
    // The separator size was not set by this test and is written as 0.00 rather than left out.
    EXPECT_NE(info.find("separator size Y (mm):\r\n0.00\r\n"), std::string::npos);
}

TEST(RecognitionFiles, JobFolderIsTheParentOfTheInputFolderElseTheJobsFolder)
{
    auto target = std::make_unique<ZudiruvTarget>();
    // With neither an input folder nor a job name, the name falls back to "DefaultJob" below the
    // given work folder.
    EXPECT_EQ(RecognitionJobFolder(*target, "/w"), "/w/RecognizedTargets/DefaultJob");
    std::snprintf(target->Job_Name, sizeof target->Job_Name, "job42");
    // The output folder goes through an extra "Chart" level, which the job folder above does not
    // have.
    EXPECT_EQ(RecognitionOutputFolder(*target, "/w"), "/w/Chart/RecognizedTargets/job42/Output/image");
    std::snprintf(target->ImageSection.inputFolder, sizeof target->ImageSection.inputFolder, "/w/Input/");
    // Once an input folder is set, both the job name and the "/other" argument are ignored. The
    // parent is formed by adding ".." to the text, so the path is not shortened to "/w".
    EXPECT_EQ(RecognitionJobFolder(*target, "/other"), "/w/Input/..");
}
