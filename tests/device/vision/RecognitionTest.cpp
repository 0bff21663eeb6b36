// Chart recognition: the patch-grid recognizer on generated charts with known centres, its
// stages' edge cases, the driver's page options and the image/table mapping.
#include "RecognitionFixture.h"
#include "vision/ImageFiles.h"
#include "vision/TargetRecognition.h"
#include "vision/patchgrid/PatchGridRecognizer.h"

#include "kandrel/camera.h"
#include "kandrel/target.h"

#include <json/json.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>

using namespace kandrel::vision;
using tessora::test::Box;
using tessora::test::kChartAffine;
using tessora::test::LinkTestDevice;
using tessora::test::MakeImages;
using tessora::test::ReadWhole;
using tessora::test::RecognitionFixture;
using tessora::test::ScratchFolder;

namespace {

// Chart writes an image and sets up a matching target; a recognition run then reads that image,
// writes the centres file and the evaluation log below Output/image, and fills the target's
// positions and their valid flag. ExpectCentres holds the file, the image's colours and the stored
// positions against each other and against the drawn centres. The remaining tests call single
// stages with hand-made points whose results can be worked out on paper: grouping, refining,
// merging, honeycomb filling, page entries and coordinate mapping. Folder and target last for a
// whole test, so a second run in it starts from what the first one left, and several checks depend
// on that.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class RecognitionTest : public RecognitionFixture {
protected:
    // Checks patch_centers.txt and the stored positions against the truth.
    void ExpectCentres(const Json::Value& truth, double tolerance)
    {
        const std::vector<std::string> lines = Lines(ReadWhole(work / "Output/image/patch_centers.txt"));
        const Json::Value& centres = truth["centres"];
        // One header line and one line per patch. The loop reads lines[k + 1], so a wrong count
        // must stop here; a fatal assertion leaves only this helper, and the calling test goes on.
        ASSERT_EQ(lines.size(), centres.size() + 1);
        // Lines splits at the line feed alone, so the carriage return is still part of the text.
        EXPECT_EQ(lines[0], "Patch_no, Pos_x, Pos_y, R,G,B \r");
        // IMREAD_COLOR gives three channels for grey files too, which the Vec3b access below
        // needs.
        const cv::Mat image = cv::imread(work / "Input/image.jpg", cv::IMREAD_COLOR);
        for (Json::ArrayIndex k = 0; k < centres.size(); ++k) {
            int number = 0, x = 0, y = 0, red = 0, green = 0, blue = 0;
            ASSERT_EQ(std::sscanf(lines[k + 1].c_str(), "%d,%d,%d,%d,%d,%d", &number, &x, &y, &red, &green, &blue), 6);
            EXPECT_EQ(number, static_cast<int>(k + 1));
            EXPECT_LE(std::hypot(x - centres[k][0].asDouble(), y - centres[k][1].asDouble()), tolerance)
                << "patch " << k + 1 << " at " << x << "," << y << " truth " << centres[k][0].asDouble() << "," << centres[k][1].asDouble();
            // OpenCV takes the row first, hence (y, x), and stores blue, green, red, hence index 2
            // for red.
            const cv::Vec3b bgr = image.at<cv::Vec3b>(y, x);
            EXPECT_EQ(red, bgr[2]);
            EXPECT_EQ(blue, bgr[0]);
            // Worked out from the pixel in the file, not from the drawn centre, so file and stored
            // positions must agree exactly and not just within the tolerance. The chart's affine
            // swaps the axes: pixel (10, 20) gives x = 4 * 20 + 120 = 200 and y = 4 * 10 + 60 =
            // 100.
            const ZudiruvPatchPosition p = target->Patch_Positions[k];
            EXPECT_EQ(p.x, static_cast<int>(static_cast<float>(kChartAffine[0] * x + kChartAffine[1] * y + kChartAffine[2]) + 0.5f));
            EXPECT_EQ(p.y, static_cast<int>(static_cast<float>(kChartAffine[3] * x + kChartAffine[4] * y + kChartAffine[5]) + 0.5f));
        }
        EXPECT_EQ(target->Positions_Valid, 1);
    }

};

} // namespace

TEST_F(RecognitionTest, TiltedBlurredChartWithGapsAndStraysIsRecognised)
{
    const Json::Value truth = Chart("--tilt 3 --blur 1 --missing 3 --lowcontrast 1 --strays 2 --seed 5", 10, 12);
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
    // The tolerance is in pixels; at the default 0.25 mm per pixel, 2 pixels are 0.5 mm.
    ExpectCentres(truth, 2.0);
    const std::string log = Evaluation();
    EXPECT_NE(log.find("\t- Found patches: "), std::string::npos);
    EXPECT_NE(log.find("   - Remove last row \r\n"), std::string::npos) << "the stray row goes";
    EXPECT_NE(log.find("   - Row index: 0, Found: "), std::string::npos);
    EXPECT_NE(log.find("   * Total time (Initialization + Recognition): "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(work / "Output/image/_60_Final_Patches_Centers.jpg"));
    EXPECT_TRUE(std::filesystem::exists(work / "Input/chart_info.txt"));
}

TEST_F(RecognitionTest, SmallGreyAndTurnedChartsAreRecognised)
{
    for (const char* arguments : {"--tilt -2 --seed 2", "--grey --tilt 1 --seed 3"}) {
        SCOPED_TRACE(arguments);
        const Json::Value truth = Chart(arguments, 4, 6);
        ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
        ExpectCentres(truth, 2.0);
    }
}

TEST_F(RecognitionTest, HoneycombCentresSnapOntoTheirCells)
{
    const Json::Value truth = Chart("--honeycomb --tilt 0.5 --blur 1 --missing 1 --seed 3", 6, 8);
    // The image's x runs along the job's Y: the copy's patch width is the job's Y size.
    target->Patch_Size_Y_mm = truth["patchMm"][0].asDouble();
    target->Patch_Size_X_mm = truth["patchMm"][1].asDouble();
    // With 2 the run takes the honeycomb path, as the log line checked below confirms.
    target->Use_AutoRecognition = 2;
    std::snprintf(target->Ignore_TargetLines, sizeof target->Ignore_TargetLines, "P1F0");
    // The recognizer takes its cell template from the working folder, so the test has to put it
    // there.
    std::filesystem::copy_file(TESSORA_SOURCE_DIR "/device/vision/data/pattern_small.png", work / "pattern_small.png");
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
    ExpectCentres(truth, 2.0);
    EXPECT_NE(Evaluation().find("   * Honeycomb recognition: "), std::string::npos);

    // Without the template no cell is found: the run fails and leaves no centres.
    std::filesystem::remove(work / "pattern_small.png");
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    EXPECT_NE(Evaluation().find("   * Honeycomb recognition FAILED!"), std::string::npos);
    // The successful run above wrote this file, so its absence shows that the failing run removed
    // the old one and did not merely write none.
    EXPECT_FALSE(std::filesystem::exists(work / "Output/image/patch_centers.txt"));
}

TEST(Honeycomb, HexagonTestAndRowPieces)
{
    const cv::Point p(100, 100);
    // Places neighbours 24 pixels from p at the given angles, rounded to whole pixels. The angles
    // are therefore slightly off, as on a real image: 60 degrees gives (112, 121), which is about
    // 60.3 degrees.
    auto ring = [&](std::vector<int> degrees) {
        std::vector<cv::Point> points;
        for (int d : degrees)
            points.emplace_back(static_cast<int>(std::lround(p.x + 24 * std::cos(d * M_PI / 180))),
                                static_cast<int>(std::lround(p.y + 24 * std::sin(d * M_PI / 180))));
        return points;
    };
    EXPECT_TRUE(isHexagonalNeighbourhood(p, ring({0, 60, 120, 180, 240, 300})));
    // The same six neighbours in another order; the answer must not depend on how they are listed.
    EXPECT_TRUE(isHexagonalNeighbourhood(p, ring({120, 0, 300, 60, 240, 180})));
    EXPECT_FALSE(isHexagonalNeighbourhood(p, ring({0, 60, 120, 180, 180, 300}))) << "a gap of 120 degrees";
    // Five neighbours are too few; the place at 300 degrees is empty.
    EXPECT_FALSE(isHexagonalNeighbourhood(p, ring({0, 60, 120, 180, 240})));

    // The midpoints are (1, 1.5) and (11, 2.5). Rounding halves to even turns both y values into
    // 2, where rounding up would give 2 and 3.
    EXPECT_EQ(mergeRowPredictions({{0, 0}, {10, 0}}, {{2, 3}, {12, 5}}), (std::vector<cv::Point>{{1, 2}, {11, 2}}))
        << "midpoints, halves to even";
    // Predictions of different length are not averaged: here the first list comes back as it is,
    // though it is the shorter one. The empty first list below gives way to the second.
    EXPECT_EQ(mergeRowPredictions({{0, 0}}, {{2, 3}, {12, 5}}), (std::vector<cv::Point>{{0, 0}}));
    EXPECT_EQ(mergeRowPredictions({}, {{2, 3}}), (std::vector<cv::Point>{{2, 3}}));

    // Two level rows, the second further down the image, give a normal that points up, towards
    // smaller y.
    const cv::Point2d normal = honeycombRowNormal({{{0, 10}, {100, 10}}, {{0, 40}, {100, 40}}});
    EXPECT_NEAR(normal.x, 0.0, 1e-12);
    EXPECT_NEAR(normal.y, -1.0, 1e-12);
    // [F0, empty, F2]: the middle row one pitch up from F0 and down from F2, each shifted half a cell.
    const PointRows filled = fillEmptyHoneycombRows({{{20, 100}, {44, 100}}, {}, {{20, 60}, {44, 60}}}, normal, 20, 12);
    ASSERT_EQ(filled.size(), 3u);
    // 100 - 20 and 60 + 20 both give y = 80, and the shift of 12 gives x = 20 - 12 = 8 and 44 - 12
    // = 32, so both predictions agree and their midpoints are exact.
    EXPECT_EQ(filled[1], (std::vector<cv::Point>{{8, 80}, {32, 80}})) << "the half shift points from last to first";
}

TEST_F(RecognitionTest, HoneycombRowsFillTheirGaps)
{
    Chart("--seed 4", 4, 6);
    const std::vector<std::uint8_t> bytes = [&] {
        std::vector<std::uint8_t> b;
        readFileBytes((work / "Input/image.jpg").c_str(), b);
        return b;
    }();
    // The recognizer is built on a recognition copy, not on the job's target, so the copy has to
    // be made first.
    auto copy = std::make_unique<ZudiruvTarget>();
    MakeRecognitionCopy(*target, *copy);
    PatchGridRecognizer recognizer(*copy, bytes, work.path, {0, 0, 0, 0});
    const double t = 23.6;
    // 2.4 spacings apart: one point between; 2.6: two.
    for (const auto& [gap, inserted] : std::vector<std::pair<double, std::size_t>>{{2.4, 1}, {2.6, 2}}) {
        SCOPED_TRACE(gap);
        // Rounding to whole pixels keeps the two cases on their sides of 2.5 spacings: 2.4 gives
        // 57 pixels, or 2.42 spacings, and 2.6 gives 61 pixels, or 2.58.
        const int second = 100 + static_cast<int>(std::lround(gap * t));
        const std::vector<cv::Point> row = recognizer.fillHoneycombRow({{100, 50}, {second, 50}}, t);
        // The row is also extended beyond both given points, so their places in it are not known
        // beforehand and have to be looked up.
        const auto first = std::find(row.begin(), row.end(), cv::Point(100, 50));
        const auto last = std::find(row.begin(), row.end(), cv::Point(second, 50));
        // Both points must have been kept unchanged; without them the difference of the iterators
        // below would count something else.
        ASSERT_NE(first, row.end());
        ASSERT_NE(last, row.end());
        EXPECT_EQ(static_cast<std::size_t>(last - first - 1), inserted);
        // One more spacing from either end would leave the image, so the row has no room for a
        // further point.
        EXPECT_LT(row.front().x - t, 0.0) << "extended to the left edge";
        EXPECT_GT(row.back().x + t, recognizer.image.cols) << "and to the right one";
    }
    // One long row kept: 0.95 of it is no row, so nothing is completed.
    EXPECT_TRUE(recognizer.completeHoneycomb({{100, 50}, {124, 50}, {148, 50}}, work.path).empty());
    // The two points lie 24 apart, but that distance is not taken over: with no hexagon around a
    // point the estimate is 23.6.
    EXPECT_DOUBLE_EQ(recognizer.estimateHoneycombSpacing({{0, 0}, {24, 0}}), 23.6) << "no regular neighbourhood";
}

TEST_F(RecognitionTest, FineImagesAreSearchedReducedAndKeepTheirAccuracy)
{
    // 0.08 mm per pixel: 100-pixel patches, searched at a third of the size.
    const Json::Value truth = Chart("--tilt 1.5 --blur 1 --missing 2 --seed 8", 6, 8, 0.08);
    ASSERT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 1) << Evaluation();
    // In pixels this is 0.4 / 0.08 = 5, wider than the 2 pixels of the other charts.
    ExpectCentres(truth, 0.4 / 0.08); // 0.4 mm: the reduced search scatters by a reduced pixel
}

TEST(PatchSorting, FoundCentresMoveOntoTheirRowAndColumnLines)
{
    // A 3 x 4 grid of 40-pixel pitch with one centre off by 3 pixels each way.
    std::vector<cv::Point> centres;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            centres.emplace_back(100 + 40 * c, 200 + 40 * r);
    CandidateList patches;
    for (const cv::Point& p : centres)
        patches.push_back(Box(p.x - 10, p.y - 10, 20, 20));
    // Centres are added row by row, four to a row, so index 5 is row 1, column 1, at (140, 240).
    // The quadrilateral and its centre are moved together, since they describe the same patch.
    patches[5] = Box(140 + 3 - 10, 240 + 3 - 10, 20, 20);
    centres[5] += cv::Point(3, 3);
    PointRows rows = groupIntoRows(centres, 20);
    PointRows columns = groupIntoColumns(centres, 20);
    refineFoundCentres(rows, columns, patches);
    ASSERT_EQ(rows.size(), 3u);
    // Least-squares lines lead to these numbers: a column of three whose middle point is 3 pixels
    // off passes 1 pixel to the side there, and the row of four passes about 0.9 pixels too low,
    // which rounds to 1.
    EXPECT_EQ(rows[1][1], cv::Point(141, 241)) << "the crossing of the lines, which the outlier pulls a little";
    // Rows and columns hold the same patches, so a moved centre has to change in both.
    EXPECT_EQ(columns[1][1], rows[1][1]);
    EXPECT_EQ(rows[0][0], cv::Point(100, 200));
    // Lines of fewer than three centres leave each centre where it was found.
    PointRows pair = {{{10, 10}, {50, 12}}};
    PointRows single = {{{10, 10}}, {{50, 12}}};
    // The two boxes are centred on the two points, (10, 10) and (50, 12). The row has two centres
    // and each column one, so neither direction has enough for a line.
    refineFoundCentres(pair, single, {Box(0, 0, 20, 20), Box(40, 2, 20, 20)});
    EXPECT_EQ(pair[0], (std::vector<cv::Point>{{10, 10}, {50, 12}}));
}

TEST(PatchSorting, MeasuredCentresReplaceCentroidsAndReportHowFarTheGridMisses)
{
    // A 3 x 4 grid of 40-pixel pitch whose quadrilateral 5 lies 3 pixels off each way.
    std::vector<cv::Point> centres;
    CandidateList patches;
    std::vector<std::optional<cv::Point2d>> measured;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            centres.emplace_back(100 + 40 * c, 200 + 40 * r);
            patches.push_back(Box(centres.back().x - 10, centres.back().y - 10, 20, 20));
            // The offset is small enough that a measured centre still rounds to its grid point:
            // (140.2, 239.8) becomes (140, 240).
            measured.emplace_back(cv::Point2d(centres.back()) + cv::Point2d(0.2, -0.2));
        }
    // Only the quadrilateral and its centroid move. The measured centre of patch 5 was stored in
    // the loop above and stays at (140.2, 239.8), so the result tells which of the two was used.
    patches[5] = Box(140 + 3 - 10, 240 + 3 - 10, 20, 20);
    centres[5] += cv::Point(3, 3);
    measured[3].reset(); // an unmeasured patch keeps its centroid
    // Refining changes rows and columns in place, so each run groups the centres afresh. The
    // lambda captures by reference and therefore sees the later change to measured[5].
    auto run = [&](PointRows& rows) {
        PointRows columns = groupIntoColumns(centres, 20);
        rows = groupIntoRows(centres, 20);
        return refineFoundCentres(rows, columns, patches, measured);
    };
    PointRows rows;
    // The returned value is the departure from the fitted lines. The offset shared by the measured
    // centres moves the lines along with them and hardly counts; only patch 3, back on its
    // centroid, disturbs the fit a little.
    EXPECT_LT(run(rows), 0.2);
    EXPECT_EQ(rows[1][1], cv::Point(140, 240)) << "the measured centre, not the quadrilateral's";
    // A measured centre the lines through the others cannot reach is reported.
    measured[5] = cv::Point2d(146, 246);
    // (146, 246) lies 6 pixels off the grid each way. The point pulls its own lines only part of
    // the way, by about a third in a least-squares fit, so some 4 pixels remain in each direction.
    EXPECT_GT(run(rows), 3.0);
}

TEST_F(RecognitionTest, UnrecognisableInputGivesZeroAndClearsThePositionFlag)
{
    Chart("--seed 4", 4, 6);
    // Set beforehand, so the 0 checked below must have been written by the failing run.
    target->Positions_Valid = 1;
    // A centres file of an earlier run goes first: the program counts its lines.
    std::filesystem::create_directories(work / "Output/image");
    { std::ofstream(work / "Output/image/patch_centers.txt") << "Patch_no, Pos_x, Pos_y, R,G,B \n1,2,3,4,5,6\n"; }
    // Patches of 2 pixels cannot be found.
    target->ImageSection.resolution = 4.0;
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    EXPECT_EQ(target->Positions_Valid, 0);
    EXPECT_FALSE(std::filesystem::exists(work / "Output/image/patch_centers.txt"));

    // With the resolution restored, the next failure comes from the image: the file starts with
    // the marker bytes of a JPEG but holds no picture.
    target->ImageSection.resolution = 0.25;
    { std::ofstream(work / "Input/image.jpg", std::ios::binary) << "\xFF\xD8\xFF garbage"; }
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);

    // Cleared so that the code checked below belongs to the missing image and not to the runs
    // before.
    device->run.nLastError = 0;
    std::filesystem::remove(work / "Input/image.jpg");
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    EXPECT_EQ(device->run.nLastError, 0x1102);
}

TEST_F(RecognitionTest, NotAllRowsFoundIsLogged)
{
    Chart("--seed 6", 4, 6);
    target->Patches_Y = 8; // the copy expects eight image columns, the image has six
    std::snprintf(target->Ignore_TargetLines, sizeof target->Ignore_TargetLines, "P1F0");
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    // The image's columns run along the job's Y, so a Patches_Y that is too large shows up as
    // missing columns, not rows.
    EXPECT_NE(Evaluation().find("   - Not all columns found \r\n"), std::string::npos) << Evaluation();
}

TEST_F(RecognitionTest, IgnoredTopRowsAreCompensatedAndEmptyGridsRefused)
{
    // The two top rows of the image are blank; the page's "R" (the image's top) allows two.
    Chart("--blank-rows 0,1 --seed 7", 6, 8);
    std::snprintf(target->Ignore_TargetLines, sizeof target->Ignore_TargetLines, "P1R2F0");
    // The return value is left unchecked; what counts here is that the log reports the two blank
    // rows.
    Zudiruv_RecognizeTarget_d(&*device, target.get());
    EXPECT_NE(Evaluation().find("   - Compensating 2 top rows\r\n"), std::string::npos) << Evaluation();

    // No rows: nothing to recognise.
    target->Patches_X = 0;
    // Set to 1 again, so that the refusal itself has to clear the flag.
    target->Positions_Valid = 1;
    EXPECT_EQ(Zudiruv_RecognizeTarget_d(&*device, target.get()), 0);
    EXPECT_EQ(target->Positions_Valid, 0);
}

TEST(RecognitionDriver, PageEntriesMatchOnlyTheirOwnPage)
{
    auto target = std::make_unique<ZudiruvTarget>();
    // Page 12 stands first on purpose: a search for "P1" that did not look at the following digit
    // would stop there and return its zeros for page 1.
    std::snprintf(target->Ignore_TargetLines, sizeof target->Ignore_TargetLines, "P12L0T0R0B0,P1L1T0R3B12F0");
    // -1 appears nowhere in the entries, so a margin that was not written would show.
    int l = -1, t = -1, r = -1, b = -1;
    target->Current_Page = 1;
    EXPECT_NE(readPageRecognitionMargins(*target, &l, &t, &r, &b), 0);
    // L1, T0, R3 and B12 in the order left, top, right, bottom; the 12 shows that numbers of two
    // digits are read whole.
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({1, 0, 3, 12}));
    EXPECT_EQ(PageRecognitionEntry(*target), "P1L1T0R3B12F0");
    target->Current_Page = 12;
    // The result is 0 for an entry whose margins are all zero, as here, and also for a page
    // without an entry, as for page 2 below, so it does not tell the two apart.
    EXPECT_EQ(readPageRecognitionMargins(*target, &l, &t, &r, &b), 0);
    target->Current_Page = 2;
    EXPECT_EQ(PageRecognitionEntry(*target), "");
    EXPECT_EQ(readPageRecognitionMargins(*target, &l, &t, &r, &b), 0);
}

TEST(RecognitionDriver, CentresFileReading)
{
    // Positions through the affine, X = trunc(float(sum) + 0.5); a non-numeric line ends the reading
    // with failure; all expected positions must be read; blank lines are passed over.
    const double affine[6] = {0.0, 2.5, 100.0, 2.5, 0.0, 50.0};
    const struct {
        const char* text;
        int expected;
        bool read;
    } cases[] = {
        {"Patch_no, Pos_x, Pos_y, R,G,B \r\n1,10,20,0,0,0\r\n2,11,21,0,0,0\r\n", 2, true},
        {"header\n1,10,20,0,0,0\n\n2,11,21,0,0,0\n", 2, true},
        {"header\n1,10,20,0,0,0\n2,abc,21,0,0,0\n", 2, false},
        {"header\n1,10,20,0,0,0\n", 2, false},
        {"", 1, false},
    };
    ScratchFolder work;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        { std::ofstream(work / "centres.txt", std::ios::binary) << k.text; }
        // Zeroed anew for each case, so positions of an earlier file cannot satisfy the checks.
        ZudiruvPatchPosition positions[2] = {};
        EXPECT_EQ(ReadPatchCentres(work / "centres.txt", affine, positions, k.expected), k.read);
        // Positions are compared only after a successful read; nothing is laid down here about
        // what a failed one leaves in the array.
        if (k.read) {
            EXPECT_EQ(positions[0].x, 150); // 2.5 * 20 + 100
            EXPECT_EQ(positions[0].y, 75);  // 2.5 * 10 + 50
            EXPECT_EQ(positions[1].x, 153); // 152.5 rounds up
            EXPECT_EQ(positions[1].y, 78);  // 77.5 rounds up
        }
    }
    ZudiruvPatchPosition none[1] = {};
    EXPECT_FALSE(ReadPatchCentres(work / "missing.txt", affine, none, 1));
}

TEST(RecognitionDriver, ImageToTableAndBack)
{
    LinkTestDevice device;
    // Nearly a swap of the axes with a slight skew. The determinant, 0.01 * -0.02 - 3.97 * 4.02,
    // is about -15.96, so the way back exists.
    const double affine[6] = {0.01, 3.97, 120.5, 4.02, -0.02, 61.25};
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1234.5f, 987.25f}, {3999, 2999}}) {
        const float point[2] = {x, y};
        float table[2];
        float back[2];
        ASSERT_EQ(Zudiruv_CoordinatesImageToDevice_d(&*device, point, affine, table), 1);
        ASSERT_EQ(Zudiruv_CoordinatesDeviceToImage_d(&*device, table, affine, back), 1);
        // Points pass through single-precision floats, so the tolerance grows with the coordinate:
        // 0.001 up to 1, about 4 at 3999.
        EXPECT_NEAR(back[0], x, 1e-3 * std::max(1.0f, x));
        EXPECT_NEAR(back[1], y, 1e-3 * std::max(1.0f, y));
    }
    // The second row is twice the first: 1 * 4 - 2 * 2 = 0, so there is no inverse and the call
    // must return 0.
    const double flat[6] = {1, 2, 0, 2, 4, 0};
    const float point[2] = {1, 1};
    float out[2];
    EXPECT_EQ(Zudiruv_CoordinatesDeviceToImage_d(&*device, point, flat, out), 0) << "determinant 0";
    EXPECT_EQ(Zudiruv_CoordinatesImageToDevice_d(&*device, point, flat, nullptr), 0);
}

TEST(PatchCandidates, MergingUnitesTheSamePatchToItsOuterCorners)
{
    const Quadrilateral a = {{10, 10}, {9, 40}, {40, 41}, {41, 9}};
    const Quadrilateral b = {{12, 8}, {11, 42}, {39, 39}, {42, 12}};
    const CandidateList merged = mergeCandidateLists({a, Box(100, 100, 30, 30)}, {b, Box(200, 0, 30, 30)});
    // Four quadrilaterals go in and a and b become one. The others keep their order, those of the
    // first list before those of the second.
    ASSERT_EQ(merged.size(), 3u);
    // Each corner takes the outermost x and y of the two. The top left gets the smaller of both,
    // min(10, 12) = 10 and min(10, 8) = 8; the bottom right gets the larger, 40 and 41.
    EXPECT_EQ(merged[0], (Quadrilateral{{10, 8}, {9, 42}, {40, 41}, {42, 9}}));
    EXPECT_EQ(merged[1], Box(100, 100, 30, 30));
    EXPECT_EQ(merged[2], Box(200, 0, 30, 30));
    // A centre exactly on the other's edge does not count.
    EXPECT_FALSE(isSamePatch(Box(0, 0, 10, 10), Box(5, 0, 10, 10)));
    EXPECT_TRUE(isSamePatch(Box(0, 0, 10, 10), Box(1, 1, 10, 10)));
}

TEST(PatchCandidates, RectangularityAndLines)
{
    EXPECT_TRUE(isRectangularQuadrilateral(Box(0, 0, 30, 30)));
    // A square turned by 30 degrees: right angles, but no edge near the horizontal.
    const double c = std::cos(M_PI / 6) * 30;
    const double s = std::sin(M_PI / 6) * 30;
    const Quadrilateral turned = {{100, 100}, {static_cast<int>(100 - s), static_cast<int>(100 + c)},
                                  {static_cast<int>(100 - s + c), static_cast<int>(100 + c + s)},
                                  {static_cast<int>(100 + c), static_cast<int>(100 + s)}};
    EXPECT_FALSE(isRectangularQuadrilateral(turned));
    // A vertical line has no slope, so no value comes back; callers must check before using the
    // pair.
    EXPECT_FALSE(lineThroughPoints({3, 1}, {3, 9}).has_value());
    const auto line = lineThroughPoints({0, 1}, {2, 5});
    ASSERT_TRUE(line.has_value());
    // The pair is slope and intercept: (5 - 1) / (2 - 0) = 2, and the line meets x = 0 at 1.
    EXPECT_DOUBLE_EQ(line->first, 2.0);
    EXPECT_DOUBLE_EQ(line->second, 1.0);
    const Line3 fitted = fitRegressionLine({{0, 1}, {1, 3}, {2, 5}}, 'x');
    // The fitted line comes as the coefficients of a x + b y + c = 0. The points lie on y = 2x +
    // 1, hence 2x - y + 1 = 0.
    EXPECT_DOUBLE_EQ(fitted[0], 2.0);
    EXPECT_DOUBLE_EQ(fitted[1], -1.0);
    EXPECT_DOUBLE_EQ(fitted[2], 1.0);
    // A single point with the letter 'z' gives the zero line, which is no line at all.
    EXPECT_EQ(fitRegressionLine({{0, 1}}, 'z'), Line3(0, 0, 0));
}

TEST(PatchCandidates, RowsFollowATiltedLineAndSortTopToBottom)
{
    // The upper row climbs from y = 10 to 52, more than the 30 passed in, so comparing each centre
    // with the first would split it. From one centre to the next the step is only 14. The input is
    // unordered; within a row the result runs from left to right.
    const PointRows rows = groupIntoRows({{100, 52}, {0, 10}, {40, 24}, {70, 38}, {0, 100}, {40, 100}}, 30);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<cv::Point>{{0, 10}, {40, 24}, {70, 38}, {100, 52}}));
    EXPECT_EQ(rows[1], (std::vector<cv::Point>{{0, 100}, {40, 100}}));
}
