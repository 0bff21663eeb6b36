// The auto-positioning lines recognizer: its templates, the identification of the five points, the
// corners, generated lines charts (line up and down, tilted, blurred, grey) alone and through
// auto-positioning from the image, and the failure roads.
#include "RecognitionFixture.h"
#include "vision/ImageFiles.h"
#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"
#include "vision/aplines/ApLinesRecognizer.h"

#include "kandrel/camera.h"
#include "kandrel/target.h"

#include <json/json.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>

using namespace kandrel::vision;
using tessora::test::GeneratedChart;
using tessora::test::ReadWhole;
using tessora::test::RecognitionFixture;
using tessora::test::ScratchFolder;

namespace {

// Distance in pixels between a found point and the generator's [x, y] pair, which may hold
// fractions.
double Distance(cv::Point a, const Json::Value& truth)
{
    return std::hypot(a.x - truth[0].asDouble(), a.y - truth[1].asDouble());
}

// Directory order is unspecified, so the names are sorted; their numbered APR_ prefixes then put
// them in a fixed sequence that tests can compare or index. The folder must exist, or the iterator
// throws.
std::vector<std::string> DebugImages(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Chart puts an image and a matching target in place, and Recognize runs the recognizer on
// whatever image then lies in the input folder. A test can therefore overwrite the image between
// the two calls to provoke a failure.
class ApLinesTest : public RecognitionFixture {
protected:

    // A generated lines chart in the input folder, and a target whose recognition copy matches it
    // (the job's columns are the image's rows).
    Json::Value Chart(const std::string& arguments, int rows = 6, int cols = 8)
    {
        // The resolution of the arguments wins over the first; the affine is the truth's.
        const double none[6] = {};
        Json::Value truth = GeneratedChart(work.path, "lines", rows, cols, arguments, 0.25, none, *target, &*device);
        ZudiruvImageSection& s = target->ImageSection;
        // The target must carry the image's own resolution, because the size of a mark in pixels
        // follows from it: with 0.25 mm per pixel a 3 mm mark is 12 pixels.
        s.resolution = truth["resolution"].asDouble();
        for (int i = 0; i < 6; ++i)
            s.affineTrans[i] = truth["affineTrans"][i].asDouble();
        target->Use_AutoPositioning_Lines = 1;
        return truth;
    }

    // Runs the recognizer once with a new record and returns its result, 1 for success and 0 for
    // failure. The out parameters are passed through untouched, so a caller can fill them
    // beforehand to see what the call resets.
    int Recognize(ApPoints& points, ApCorners& corners, std::string& error, bool debug = false)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
        auto copy = std::make_unique<ZudiruvTarget>();
        // The recognizer works on a converted copy, in which the job's rows and columns are
        // matched to the image, and not on the target itself.
        MakeRecognitionCopy(*target, *copy);
        ApLinesRecognizer recognizer;
        const int result = recognizeApLines(recognizer, *copy, bytes.data(), bytes.size(), points, corners,
                                            work / "Output/image", error, debug);
        // The record is left as the caller made it.
        EXPECT_EQ(recognizer.resolution, -1.0);
        EXPECT_EQ(recognizer.markSizePx, -1.0);
        EXPECT_TRUE(recognizer.outputFolder.empty());
        EXPECT_EQ(recognizer.evaluationFile, nullptr);
        return result;
    }
};

} // namespace

// Pins the template geometry for three mark sizes. With s the rounded mark and t a third of it,
// the expected gap is 3s + 2t by s + 2t and the central square has the side 5s + t: for 12 pixels
// that is 44 x 20 and 64, for 37.5 it is 140 x 64 and 203.
TEST(ApMarkTemplates, SizesAndCentreOffsets)
{
    // 3 mm at 0.25 mm per pixel: s 12, t 4; at 0.08: 37.5 -> s 38 (halves away from zero), t 13.
    const struct {
        double markPx;
        cv::Size gap;
        cv::Point horizontalCentre;
        int central;
        cv::Point centreA;
        cv::Point centreB;
    } rows[] = {
        {12.0, {44, 20}, {22, 10}, 64, {22, 42}, {42, 22}},
        {37.5, {140, 64}, {70, 32}, 203, {70, 133}, {133, 70}},
        {2.5, {11, 5}, {5, 2}, 16, {5, 10}, {10, 5}},
    };
    // The 2.5 row is the smallest case: s rounds to 3 and t to 1, giving 11 x 5 and 16, and the
    // odd sizes put the centres at the lower whole pixel, 5 and 2 for the gap.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.markPx);
        const ApTemplate h = makeHorizontalGapTemplate(row.markPx);
        const ApTemplate v = makeVerticalGapTemplate(row.markPx);
        EXPECT_EQ(h.image.size(), row.gap);
        EXPECT_EQ(h.centre, row.horizontalCentre);
        // The vertical gap is the horizontal one with its axes exchanged, centre included.
        EXPECT_EQ(v.image.size(), cv::Size(row.gap.height, row.gap.width));
        EXPECT_EQ(v.centre, cv::Point(row.horizontalCentre.y, row.horizontalCentre.x));
        // Gap templates have no mask, so all their pixels count in the match, the white margins
        // included.
        EXPECT_TRUE(h.mask.empty());
        // The gap's centre is white, the marks on both sides black.
        EXPECT_EQ(h.image.at<std::uint8_t>(h.centre), 255);
        EXPECT_EQ(h.image.at<std::uint8_t>(h.centre.y, 0), 0);
        EXPECT_EQ(h.image.at<std::uint8_t>(h.centre.y, h.image.cols - 1), 0);
        // The corner belongs to the white margin above the mark, while the marks themselves run to
        // the left and right edges.
        EXPECT_EQ(h.image.at<std::uint8_t>(0, 0), 255);
        EXPECT_EQ(v.image.at<std::uint8_t>(v.image.rows - 1, v.centre.x), 0);

        const auto central = makeCentralApTemplates(row.markPx);
        EXPECT_EQ(central[0].image.size(), cv::Size(row.central, row.central));
        EXPECT_EQ(central[0].centre, row.centreA);
        EXPECT_EQ(central[1].centre, row.centreB);
        // The same rounding as in the template is needed here, so that the probes below hit the
        // arms: 37.5 gives 38.
        const int s = static_cast<int>(std::lround(row.markPx));
        for (const ApTemplate& t : central) {
            EXPECT_EQ(t.image.at<std::uint8_t>(t.centre), 255) << "white centre cell";
            EXPECT_EQ(t.mask.size(), t.image.size());
        }
        // A: long arms to the right and upwards, short ones to the left and downwards; B mirrored.
        const ApTemplate& a = central[0];
        // For 12 pixels the centre of A is (22, 42): 36 to the right is column 58 and 36 up is row
        // 6, both still inside the 64-pixel square and on the long arms.
        EXPECT_EQ(a.image.at<std::uint8_t>(a.centre.y, a.centre.x + 3 * s), 0);
        EXPECT_EQ(a.image.at<std::uint8_t>(a.centre.y - 3 * s, a.centre.x), 0);
        // One mark below the centre, row 54, is still on the short arm; the last row, 63, is
        // already past its end.
        EXPECT_EQ(a.image.at<std::uint8_t>(a.centre.y + s, a.centre.x), 0);
        EXPECT_EQ(a.image.at<std::uint8_t>(a.image.rows - 1, a.centre.x), 255) << "the short arm ends";
        // A zero in the mask takes this area out of the match, so what is printed between the two
        // long arms cannot spoil the score.
        EXPECT_EQ(a.mask.at<std::uint8_t>(a.centre.y - 2 * s, a.centre.x + 2 * s), 0) << "between the long arms";
        EXPECT_EQ(a.mask.at<std::uint8_t>(a.centre), 255);
        const ApTemplate& b = central[1];
        // B has its long arms to the left and downwards, so the same distances are probed with the
        // signs turned, and its masked area lies below and to the left.
        EXPECT_EQ(b.image.at<std::uint8_t>(b.centre.y, b.centre.x - 3 * s), 0);
        EXPECT_EQ(b.image.at<std::uint8_t>(b.centre.y + 3 * s, b.centre.x), 0);
        EXPECT_EQ(b.mask.at<std::uint8_t>(b.centre.y + 2 * s, b.centre.x - 2 * s), 0);
    }
}

TEST(ApMarkTemplates, BestMatchesAreDistinctAndAlwaysAsMany)
{
    const ApTemplate h = makeHorizontalGapTemplate(12.0);
    // The background is light grey and not white, so the two pasted copies are the only exact
    // matches in the image.
    cv::Mat grey(200, 300, CV_8UC1, cv::Scalar(230));
    h.image.copyTo(grey(cv::Rect(40, 30, h.image.cols, h.image.rows)));
    h.image.copyTo(grey(cv::Rect(200, 120, h.image.cols, h.image.rows)));
    const std::vector<cv::Point> best = matchTemplateBest(grey, h.image, 4, cv::Mat());
    ASSERT_EQ(best.size(), 4u) << "no threshold: as many as asked for";
    // Matches are given by the template's top left corner, not its centre. Both copies fit equally
    // well, so either may come first.
    EXPECT_TRUE((best[0] == cv::Point(40, 30) && best[1] == cv::Point(200, 120))
                || (best[0] == cv::Point(200, 120) && best[1] == cv::Point(40, 30)));
    // The third and fourth places are poor matches that fill up the requested number; they must
    // not return a copy that was already taken.
    EXPECT_NE(best[2], best[0]);
    EXPECT_NE(best[3], best[1]);

    // A black image under the masked template scores nothing rather than failing.
    const auto central = makeCentralApTemplates(12.0);
    const cv::Mat black(100, 100, CV_8UC1, cv::Scalar(0));
    // No place in a uniform image is better than another, yet one position still comes back.
    EXPECT_EQ(matchTemplateBest(black, central[0].image, 1, central[0].mask).size(), 1u);
}

// Feeds hand-made candidates to the identification, so that each rule is met or broken by itself.
// An external point has to lie about one span from the central point, an internal one between the
// two on the same line, the lines have to be nearly perpendicular, and both gaps have to be about
// equally far from their ends.
TEST(ApPointIdentification, AnglesDistancesAndOrder)
{
    ApLinesRecognizer r;
    r.markSizePx = 2.5;
    // Both spans equal the distance of eh and ev from c, which makes these two the external
    // points.
    r.horizontalSpan = r.verticalSpan = 1000.0;
    const cv::Point c(100, 1100);
    const cv::Point eh(1100, 1100);
    const cv::Point ih(1060, 1100); // 40 from its external point
    const cv::Point ev(100, 100);
    const cv::Point iv(100, 145); // 45 from its external point
    // Gives a point 1000 pixels from c at an angle counted upwards from the horizontal line. The
    // sine is subtracted because image rows grow downwards.
    auto at = [&](double degrees) {
        const double a = degrees * M_PI / 180.0;
        return cv::Point(c.x + static_cast<int>(std::lround(1000 * std::cos(a))),
                         c.y - static_cast<int>(std::lround(1000 * std::sin(a))));
    };
    struct Case {
        const char* what;
        double mark;
        std::vector<cv::Point> central, horizontal, vertical;
        bool identified;
        const char* lastLine;
    };
    // A central candidate far from all others: the first case lists it before c, so a failed
    // attempt must lead on to the next candidate and not end the search.
    const cv::Point far(5000, 5000);
    // The internal points lie 40 and 45 from their external ones, a difference of 5. With marks of
    // 2.5 the limit is 5 and still passes, with 2.49 it is 4.98 and fails. In the 87 degree case,
    // 87.05 rounds to the offset (51, 999), about 87.08 degrees, so pixel rounding does not push
    // it below 87; having a single vertical candidate, it then fails for want of an internal
    // point.
    const std::vector<Case> cases = {
        {"consistent", 2.5, {far, c}, {cv::Point(10, 10), ih, eh}, {iv, ev}, true, ""},
        {"difference 5 = 2 x 2.5", 2.5, {c}, {ih, eh}, {iv, ev}, true, ""},
        {"difference 5 > 2 x 2.49", 2.49, {c}, {ih, eh}, {iv, ev}, false,
         "- Inconsistent distance between external and internal auto-positioning points"},
        {"86 degrees", 2.5, {c}, {ih, eh}, {at(86.0), at(86.0) + cv::Point(0, 20)}, false,
         "- Non perpendicular auto-positioning lines"},
        {"87 degrees", 2.5, {c}, {ih, eh}, {at(87.05)}, false,
         "- No internal vertical auto-positioning points found"},
        {"no external horizontal", 2.5, {c}, {ih}, {iv, ev}, false,
         "- No external horizontal auto-positioning points found"},
        {"no external vertical", 2.5, {c}, {ih, eh}, {iv}, false,
         "- No external vertical auto-positioning points found"},
        {"internal off the line", 2.5, {c}, {ih + cv::Point(0, 30), eh}, {iv, ev}, false,
         "- No internal horizontal auto-positioning points found"},
    };
    ScratchFolder work;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        r.markSizePx = k.mark;
        r.outputFolder = work.path;
        // Each case starts without a log, so that a line found below cannot stem from the case
        // before.
        std::filesystem::remove(work / "evaluation.txt");
        std::string error;
        ASSERT_TRUE(r.openEvaluationFile(error));
        ApPoints points;
        points.fill(cv::Point(-1, -1));
        EXPECT_EQ(identifyApPoints(r, k.central, k.horizontal, k.vertical, points), k.identified);
        // The file is closed before it is read, so that buffered lines are on disk.
        r.closeEvaluationFile();
        const std::string log = ReadWhole(work / "evaluation.txt");
        if (k.identified) {
            EXPECT_EQ(points[0], c);
            EXPECT_EQ(points[1], ih);
            EXPECT_EQ(points[2], eh);
            EXPECT_EQ(points[3], iv);
            EXPECT_EQ(points[4], ev);
        } else {
            // The reason of a failure is visible only in the log, since the function itself
            // returns just false.
            EXPECT_NE(log.find(std::string(k.lastLine) + "\r\n"), std::string::npos) << log;
            if (std::string(k.what) == "87 degrees") {
                EXPECT_EQ(log.find("Non perpendicular"), std::string::npos) << "87 degrees pass the angle test";
            }
        }
    }
    r.outputFolder.clear();
    // A gap candidate on the crossing itself lies at the end of the line, not between: passed over.
    ApPoints points;
    r.markSizePx = 2.5;
    EXPECT_TRUE(identifyApPoints(r, {c}, {c, ih, eh}, {c, iv, ev}, points));
    EXPECT_EQ(points[1], ih);
    EXPECT_EQ(points[3], iv);
    // An external point on the central point (a target smaller than two marks) has no direction:
    // the run's exception road.
    r.horizontalSpan = 1.0;
    EXPECT_THROW(identifyApPoints(r, {c}, {c, eh}, {iv, ev}, points), std::invalid_argument);
}

TEST(ApPointIdentification, CornersFromThePoints)
{
    // Line up: central point bottom left; |E - I| 40 and 44 give g = 21.
    {
        const ApPoints p = {cv::Point(100, 500), cv::Point(360, 500), cv::Point(400, 500), cv::Point(100, 244),
                            cv::Point(100, 200)};
        // g is a quarter of the summed distances, (40 + 44) / 4 = 21. With the line up, each point
        // moves by g to the right and upwards into the target: the central (100, 500) becomes
        // (121, 479). The fourth corner completes the parallelogram, Ev' + Eh' - C' = (421, 179).
        const ApCorners k = apPointsToTargetCorners(p);
        EXPECT_EQ(k[0], cv::Point(121, 179)); // Ev'
        EXPECT_EQ(k[1], cv::Point(121, 479)); // C'
        EXPECT_EQ(k[2], cv::Point(421, 479)); // Eh'
        EXPECT_EQ(k[3], cv::Point(421, 179)); // F'
    }
    // Line down: central point top right; g = (41 + 40) / 4 = 20.25; halves round to even.
    {
        const ApPoints p = {cv::Point(500, 100), cv::Point(240, 100), cv::Point(200, 100), cv::Point(500, 359),
                            cv::Point(500, 400)};
        // With the line down the shift goes to the left and downwards, so the central (500, 100)
        // becomes (479.75, 120.25), rounded to (480, 120). The corners keep the order top left,
        // bottom left, bottom right, top right, so the central point's corner moves from index 1
        // to index 3.
        const ApCorners k = apPointsToTargetCorners(p);
        EXPECT_EQ(k[0], cv::Point(180, 120)); // Eh': 179.75, 120.25
        EXPECT_EQ(k[1], cv::Point(180, 420)); // F'
        EXPECT_EQ(k[2], cv::Point(480, 420)); // Ev'
        EXPECT_EQ(k[3], cv::Point(480, 120)); // C'
    }
    {
        // g = 2.5 exactly: 102.5 -> 102 and 97.5 -> 98.
        const ApPoints p = {cv::Point(100, 100), cv::Point(195, 100), cv::Point(200, 100), cv::Point(100, 5),
                            cv::Point(100, 0)};
        const ApCorners k = apPointsToTargetCorners(p);
        // Both coordinates are exact halves and go to the even neighbour, which rounding away from
        // zero would turn into 103.
        EXPECT_EQ(k[1], cv::Point(102, 98));
    }
}

TEST_F(ApLinesTest, LinesChartsGiveTheirCorners)
{
    // Corners within 3 pixels of the truth, points within 2, over line direction, tilt and blur.
    // A finer image is searched reduced and its matches placed at full resolution.
    const char* charts[] = {"", "--tilt 2", "--tilt -2 --blur 1.5", "--down", "--down --tilt 2 --blur 1",
                            "--down --tilt -1.5", "--tilt 1 --blur 2 --seed 4",
                            "--resolution 0.08 --tilt 1.5 --blur 1", "--resolution 0.1 --down --tilt -2"};
    for (const char* arguments : charts) {
        SCOPED_TRACE(arguments);
        const Json::Value truth = Chart(arguments);
        ApPoints points;
        ApCorners corners;
        std::string error;
        ASSERT_EQ(Recognize(points, corners, error), 1) << Evaluation();
        EXPECT_EQ(error, "");
        // Finer images: the same tolerances in millimetres (0.4 and 0.25 mm).
        const double resolution = truth["resolution"].asDouble();
        // At 0.25 mm per pixel 0.4 mm is 1.6 pixels, so the floor of 3 applies; at 0.08 it is 5
        // pixels and at 0.1 it is 4.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(Distance(corners[static_cast<std::size_t>(i)], truth["corners"][i]),
                      std::max(3.0, 0.4 / resolution))
                << "corner " << i;
        // The points run central, internal and external horizontal, internal and external
        // vertical. Their limit is 2 pixels at 0.25 mm, 2.5 at 0.1 and 3.125 at 0.08.
        for (int i = 0; i < 5; ++i)
            EXPECT_LE(Distance(points[static_cast<std::size_t>(i)], truth["points"][i]),
                      std::max(2.0, 0.25 / resolution))
                << "point " << i;
    }
}

TEST_F(ApLinesTest, CrossingFoundAsAGapIsPassedOver)
{
    // On this chart the crossing of the lines is among the best vertical gap matches, exactly on
    // the central point (line down: central B); the true gaps still give the corners.
    const Json::Value truth = Chart("--seed 5 --blur 0.7 --down --resolution 0.15", 8, 9);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
    cv::Mat image;
    std::string error;
    ASSERT_TRUE(DecodeBgrImage(bytes, image, error));
    ApLinesRecognizer recognizer;
    // The candidate search is called directly here, so the test has to set the mark size itself: 3
    // mm at 0.15 mm per pixel are 20 pixels.
    recognizer.markSizePx = 3.0 / 0.15;
    ApCandidates central, horizontal, vertical;
    findApPointCandidates(recognizer, image, central, horizontal, vertical);
    // There is one central candidate for each of the two central templates, in template order, so
    // index 1 is that of B.
    ASSERT_EQ(central.size(), 2u);
    // This checks the premise of the test: if the crossing were not among the vertical gaps, the
    // success below would prove nothing about passing it over.
    EXPECT_NE(std::find(vertical.begin(), vertical.end(), central[1]), vertical.end());

    ApPoints points;
    ApCorners corners;
    ASSERT_EQ(Recognize(points, corners, error), 1) << error << Evaluation();
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(Distance(corners[static_cast<std::size_t>(i)], truth["corners"][i]), 0.4 / 0.15) << "corner " << i;
}

TEST_F(ApLinesTest, EvaluationLinesAndDebugImagesOfASuccess)
{
    Chart("--tilt 2 --blur 1", 5, 7);
    ApPoints points;
    ApCorners corners;
    std::string error;
    ASSERT_EQ(Recognize(points, corners, error, true), 1);
    const std::string log = Evaluation();
    // The log is matched byte for byte, CR LF included. Entries that end in an open bracket or a
    // colon stop before a measured value, such as a time, that differs between runs.
    const std::string lines[] = {
        "Evaluation Auto-Positioning Lines Recognition:\r\n\r\n",
        "- Start auto-positioning points candidates research\r\n",
        "- End auto-positioning points candidates reasearch (Time: ",
        "- Start auto-positioning points identification from candidates\r\n",
        Printf("- Attempt using central auto-positioning point: X_c:%d Y_c:%d\r\n", points[0].x, points[0].y),
        "- End auto-positioning points identification (Time: ",
        "- Auto-Positioning Lines Recognition: SUCCESS\r\n\r\n",
        "- Recognition results:\r\n\r\n",
        Printf("\tAuto-Positioning point - central: X:%d Y:%d\r\n", points[0].x, points[0].y),
        Printf("\tAuto-Positioning point - vertical external: X:%d Y:%d\r\n", points[4].x, points[4].y),
        Printf("\tTarget corner - top left: X:%d Y:%d\r\n", corners[0].x, corners[0].y),
        Printf("\tTarget corner - top right: X:%d Y:%d\r\n", corners[3].x, corners[3].y),
        "\tTarget size X:",
        "- End auto-positioning lines recognition (Time: ",
    };
    // Each search starts after the previous hit, so the lines must appear in this order and not
    // merely somewhere in the log.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + line.size();
    }
    // Target size X is the image's width of the target: 7 pitches of 9.5 mm.
    double mm = 0, px = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("\tTarget size X:"), "\tTarget size X:%lf mm, %lf pixels", &mm, &px),
              2);
    // 7 x 9.5 gives 66.5 mm, and 0.75 mm is three pixels of 0.25 mm, the tolerance the corners
    // have elsewhere.
    EXPECT_NEAR(mm, 7 * 9.5, 0.75);
    // The same width in pixels, about 266; the small margin covers the rounding of the two printed
    // numbers.
    EXPECT_NEAR(px, mm / 0.25, 0.03);
    const std::vector<std::string> expected = {"APR_00_ap_center.jpg", "APR_01_ap_horizontal.jpg",
                                               "APR_02_ap_vertical.jpg", "APR_03_ap_lines_points.jpg",
                                               "APR_04_target_corners.jpg"};
    EXPECT_EQ(DebugImages(work / "Output/image"), expected);
    EXPECT_TRUE(std::filesystem::exists(work / "Input/chart_info.txt"));
}

TEST_F(ApLinesTest, FailureRoads)
{
    // No lines on the chart: a plain FAIL with an empty error text, every coordinate -1.
    Chart("--no-lines --tilt 1");
    ApPoints points;
    ApCorners corners;
    // A text from an earlier call must be cleared, because an empty one is what tells this plain
    // failure from an exception.
    std::string error = "stale";
    EXPECT_EQ(Recognize(points, corners, error, true), 0);
    EXPECT_EQ(error, "");
    for (const cv::Point& p : corners)
        EXPECT_EQ(p, cv::Point(-1, -1));
    for (const cv::Point& p : points)
        EXPECT_EQ(p, cv::Point(-1, -1));
    std::string log = Evaluation();
    EXPECT_NE(log.find("- Auto-Positioning Lines Recognition: FAIL\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("- End auto-positioning lines recognition (Time: "), std::string::npos);
    // The images of the three candidate searches are written before the identification; those of
    // the points and corners need a result and are missing.
    const std::vector<std::string> noTarget = {"APR_00_ap_center.jpg", "APR_01_ap_horizontal.jpg",
                                               "APR_02_ap_vertical.jpg"};
    EXPECT_EQ(DebugImages(work / "Output/image"), noTarget);

    // An image smaller than the templates: the matcher's exception ends in the FAIL* line.
    cv::Mat tiny(20, 20, CV_8UC3, cv::Scalar(200, 200, 200));
    std::vector<std::uint8_t> encoded;
    // The PNG bytes go into a file named .jpg, which works because the decoder goes by the content
    // and not by the name.
    cv::imencode(".png", tiny, encoded);
    { std::ofstream(work / "Input/image.jpg", std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()),
                                                                      static_cast<std::streamsize>(encoded.size())); }
    EXPECT_EQ(Recognize(points, corners, error), 0);
    // The result is 0 as for a chart without lines; the non-empty text and the asterisk in the log
    // mark the exception.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(corners[2], cv::Point(-1, -1));
    log = Evaluation();
    EXPECT_NE(log.find("- Auto-Positioning Lines Recognition: FAIL*\r\n"), std::string::npos);

    // Bytes that are no image; an output folder that cannot be made; no resolution.
    { std::ofstream(work / "Input/image.jpg", std::ios::binary) << "\xFF\xD8\xFF not a picture"; }
    EXPECT_EQ(Recognize(points, corners, error), 0);
    EXPECT_EQ(error, "Error: Empty input image.");
    // Puts a readable chart back after the broken bytes, so that the next two failures can come
    // only from the folder and the resolution.
    Chart("");
    { std::ofstream(work / "blocker") << "a file"; }
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(readFileBytes((work / "Input/image.jpg").c_str(), bytes), 0);
    auto copy = std::make_unique<ZudiruvTarget>();
    MakeRecognitionCopy(*target, *copy);
    // Recognize always uses a usable output folder and a fresh copy, so these two cases call the
    // recognizer directly.
    ApLinesRecognizer recognizer;
    // "blocker" is a plain file, so no folder can be created beneath it.
    EXPECT_EQ(recognizeApLines(recognizer, *copy, bytes.data(), bytes.size(), points, corners, work / "blocker/out",
                               error, false),
              0);
    EXPECT_FALSE(error.empty());
    // Without a resolution, millimetres cannot be turned into pixels, so the call must end with
    // its own text instead of dividing by zero.
    copy->ImageSection.resolution = 0;
    EXPECT_EQ(recognizeApLines(recognizer, *copy, bytes.data(), bytes.size(), points, corners, work / "Output/image",
                               error, false),
              0);
    EXPECT_EQ(error, kNoPixelGeometry);
}

// The printed lines are black on white, so an image without colour must give the corners within
// the same 3 pixels.
TEST_F(ApLinesTest, GreyCameraImageIsRecognised)
{
    const Json::Value truth = Chart("--tilt 1 --grey");
    ApPoints points;
    ApCorners corners;
    std::string error;
    ASSERT_EQ(Recognize(points, corners, error), 1) << Evaluation();
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(Distance(corners[static_cast<std::size_t>(i)], truth["corners"][i]), 3.0) << "corner " << i;
}

TEST_F(ApLinesTest, AutoPositioningFromTheImageTakesTheLinesFirst)
{
    // The two offsets are different and not zero, so leaving them out or exchanging them would
    // change the stored table positions.
    device->table.s_nXYTablePositionOffsetX = 7;
    device->table.s_nXYTablePositionOffsetY = 11;
    device->linkSettings.s_bLogCommands = 1;
    for (const char* arguments : {"--tilt 2 --blur 1", "--down --tilt 2"}) {
        SCOPED_TRACE(arguments);
        // Log and images of the previous round are removed, since the checks below also assert
        // that certain entries are absent.
        std::filesystem::remove_all(work / "Output");
        const Json::Value truth = Chart(arguments);
        // Starts from 0 so that the 1 expected below must come from the call.
        target->Pos_Number = 0;
        ASSERT_EQ(Zudiruv_AutoPositioning_UseImage_d(&*device, target.get()), 1);
        // Code 5 stands for corners found through the lines; the patch grid road reports 6.
        EXPECT_EQ(target->Autopos_Result_Code, 5);
        EXPECT_STREQ(target->Autopos_Result_Text, "Autopositioning lines detected on image");
        EXPECT_EQ(target->Pos_Number, 1);
        // 3 pixels are 7.5 table units here.
        ExpectCornersStoredAsTablePositions(truth, 3.0 * target->ImageSection.affineTrans[1]);
        const std::vector<std::string> images = DebugImages(work / "Output/image");
        // Stops the test before images[4] is read if fewer files were written.
        ASSERT_GE(images.size(), 5u);
        EXPECT_EQ(images.front(), "APR_00_ap_center.jpg");
        EXPECT_EQ(images[4], "APR_04_target_corners.jpg");
        EXPECT_EQ(Evaluation().find("Rigid"), std::string::npos) << "no fall-back after the lines";
        // A file of patch centres would mean that the patch grid had been searched as well.
        EXPECT_FALSE(std::filesystem::exists(work / "Output/image/patch_centers.txt"));
    }
}

TEST_F(ApLinesTest, InvertedLinesOrNoLinesGoToThePatchGrid)
{
    // Inverted lines: straight to the rigid recognizer. No lines printed: the lines fail first.
    const struct {
        const char* arguments;
        int inverted;
        bool linesTried;
    } cases[] = {{"--tilt 1", 1, false}, {"--no-lines --tilt 1", 0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments);
        std::filesystem::remove_all(work / "Output");
        Chart(k.arguments);
        // With this flag set the lines recognizer is skipped although the chart has lines; in the
        // second case it runs and finds none.
        target->AutoposLinesInverted = k.inverted;
        // Both roads end in success, so only the result code, the text and the log tell which
        // recognizer found the corners.
        ASSERT_EQ(Zudiruv_AutoPositioning_UseImage_d(&*device, target.get()), 1) << Evaluation();
        EXPECT_EQ(target->Autopos_Result_Code, 6);
        EXPECT_STREQ(target->Autopos_Result_Text, "Target corners detected on image");
        const std::string log = Evaluation();
        // The comparison works both ways: the FAIL line must be present when the lines were tried
        // and absent when they were skipped.
        EXPECT_EQ(log.find("- Auto-Positioning Lines Recognition: FAIL\r\n") != std::string::npos, k.linesTried);
        EXPECT_NE(log.find("- Rigid Target Recognition: SUCCESS"), std::string::npos);
    }
}
