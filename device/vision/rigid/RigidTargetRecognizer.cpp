// The rigid recognizer's record, its recognition area, its patch centres file and one run from the
// encoded image to centres and corners.
#include "vision/rigid/RigidTargetRecognizer.h"

#include "util/Utf8Files.h"
#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>

namespace kandrel::vision {

namespace {

// The detection works on patches of this many pixels at most: a larger image is searched reduced,
// since its smoothing diameter grows with the patch size (half a patch, up to 50 pixels on a
// 12-megapixel image).
constexpr double kSearchPatchPixels = 32.0;

int RoundAway(double v)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int>(std::lround(v));
}

cv::Vec3b PixelAt(const cv::Mat& image, cv::Point p)
{
    // A centre outside the image reads as black, so its row can still be written.
    if (p.x < 0 || p.y < 0 || p.x >= image.cols || p.y >= image.rows)
        return {0, 0, 0};
    return image.at<cv::Vec3b>(p.y, p.x);
}

} // namespace

RigidTargetRecognizer::RigidTargetRecognizer()
{
    debugImagePrefix = "RTR";
}

// Converts the target's millimetre sizes to pixels by dividing by the resolution, in millimetres
// per pixel. Resolution and patch height must not be zero, which is why recognize checks the
// target first. It runs a second time with a coarser resolution when the image is reduced.
void RigidTargetRecognizer::setGeometry(const ZudiruvTarget& t)
{
    resolution = t.ImageSection.resolution;
    patchWidth = t.Patch_Size_X_mm / resolution;
    patchHeight = t.Patch_Size_Y_mm / resolution;
    separatorWidth = t.Separator_Size_X_mm / resolution;
    separatorHeight = t.Separator_Size_Y_mm / resolution;
    patchArea = patchWidth * patchHeight;
    patchPerimeter = 2 * patchWidth + 2 * patchHeight;
    patchAspect = patchWidth / patchHeight;
    columns = t.Patches_X;
    rows = t.Patches_Y;
    // A row of n patches has n - 1 separators: 4 patches of 32 pixels and separators of 8 give 3 *
    // 8 + 4 * 32 = 152.
    gridWidth = (columns - 1) * separatorWidth + columns * patchWidth;
    gridHeight = (rows - 1) * separatorHeight + rows * patchHeight;
}

// Puts the per-run state back to unset, with -1 for sizes, and closes the evaluation file.
// recognize calls it on each exit after setGeometry. savePatchCenters is a setting of the caller
// and is left alone.
void RigidTargetRecognizer::resetGeometry()
{
    resolution = patchWidth = patchHeight = separatorWidth = separatorHeight = -1.0;
    patchArea = patchPerimeter = patchAspect = gridWidth = gridHeight = -1.0;
    columns = rows = -1;
    recognitionArea.clear();
    ignoreLeft = ignoreTop = ignoreRight = ignoreBottom = 0;
    outputFolder.clear();
    debugImages = false;
    debugImageCounter = 0;
    closeEvaluationFile();
}

// Builds the polygon that patch centres must lie in, from the known frame corners or else from the
// image edges with a margin. The corners run top left, bottom left, bottom right, top right, to
// match the inward moves below.
std::vector<cv::Point> RigidTargetRecognizer::computeRecognitionArea(const cv::Mat& image, const ZudiruvTarget& t,
                                                                     const ZudiruvImageSection& s) const
{
    const float* f = s.frameCorners;
    // One unknown coordinate is enough to discard the frame and fall back to the image edges. The
    // exact comparison works because -1 is stored without rounding.
    const bool known = std::none_of(f, f + 8, [](float v) { return v == -1.0f; });
    std::array<cv::Point2d, 4> area;
    if (known) {
        area = orderCorners(std::array<cv::Point2d, 4>{cv::Point2d(f[0], f[1]), cv::Point2d(f[2], f[3]),
                                                       cv::Point2d(f[4], f[5]), cv::Point2d(f[6], f[7])});
    } else {
        const double m = areaMargin / resolution;
        const double w = image.cols;
        const double h = image.rows;
        area = {cv::Point2d(m, m), cv::Point2d(m, h - m), cv::Point2d(w - m, h - m), cv::Point2d(w - m, m)};
    }
    // The area limits centres, not outlines, so it shrinks by half a patch less an allowance. With
    // 8 mm patches, 0.25 mm per pixel and an allowance of 1 mm, each side moves in by 16 - 4 = 12
    // pixels.
    const double dx = (t.Patch_Size_X_mm / resolution) * 0.5 - insetAllowance / resolution;
    const double dy = (t.Patch_Size_Y_mm / resolution) * 0.5 - insetAllowance / resolution;
    const cv::Point2d moves[4] = {{dx, dy}, {dx, -dy}, {-dx, -dy}, {-dx, dy}};
    std::vector<cv::Point> out;
    for (int i = 0; i < 4; ++i)
        out.emplace_back(RoundAway(area[static_cast<std::size_t>(i)].x + moves[i].x),
                         RoundAway(area[static_cast<std::size_t>(i)].y + moves[i].y));
    return out;
}

// Lists the centres with the colour found at each. The centres must already be in the pixels of
// the image passed in, or the colours come from the wrong places.
bool RigidTargetRecognizer::writePatchCenters(const cv::Mat& image, const PointList& centres, std::string& error) const
{
    std::FILE* file = OpenFileUtf8(JoinPath(outputFolder, "patch_centers.txt").c_str(), "wb");
    if (!file) {
        error = "Error: Cannot open the patch_centers file.";
        return false;
    }
    std::string text = "Patch_no, Pos_x, Pos_y, R,G,B \n";
    int number = 1;
    // The file runs column by column from the bottom row up, while centres are stored row by row
    // from the top. With 4 columns and 3 rows, patches 1 to 4 are the indices 8, 4, 0 and 9.
    for (int c = 0; c < columns; ++c)
        for (int r = rows - 1; r >= 0; --r) {
            const std::size_t index = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns)
                + static_cast<std::size_t>(c);
            if (index >= centres.size())
                continue;
            const cv::Point p = centres[index];
            const cv::Vec3b bgr = PixelAt(image, p);
            // OpenCV stores blue first, so the channels are swapped to match the R,G,B header.
            text += Printf("%i,%i,%i,%i,%i,%i\n", number++, p.x, p.y, bgr[2], bgr[1], bgr[0]);
        }
    const bool wrote = WriteCrLf(file, text);
    // fclose comes first in the condition so that the file is closed even after a failed write.
    // Buffered data can also fail at this point, so its result counts.
    if (std::fclose(file) != 0 || !wrote) {
        error = "Error: Cannot open the patch_centers file.";
        return false;
    }
    return true;
}

// Runs one recognition and returns 1 on success, otherwise 0. The error text is set for bad
// geometry, an exception or an unwritable centres file; a target that is simply not found leaves
// it unchanged. Run settings are kept in members, so one object must not serve two runs at once.
int RigidTargetRecognizer::recognize(const ZudiruvTarget& target, const std::uint8_t* bytes, std::size_t count,
                                     PointList& centres, TargetCorners& corners, std::string folder,
                                     std::string& error, bool debug, std::array<int, 4> ignore)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    centres.clear();
    corners.fill(cv::Point(-1, -1));
    if (!HasPixelGeometry(target)) {
        // Sizes that give no pixel geometry would make every later division meaningless.
        error = kNoPixelGeometry;
        return 0;
    }
    setGeometry(target);
    ignoreLeft = ignore[0];
    ignoreTop = ignore[1];
    ignoreRight = ignore[2];
    ignoreBottom = ignore[3];
    outputFolder = folder;
    debugImages = debug;

    cv::Mat image;
    if (!startRun(target, bytes, count, image, error)) {
        resetGeometry();
        return 0;
    }

    // Large images are searched reduced (all pixel geometry follows the resolution), and the
    // results mapped back to the camera image's pixels.
    const double scale = kSearchPatchPixels / std::min(patchWidth, patchHeight);
    // Reducing pays off only for a clear gain: the smaller patch side must exceed 32 / 0.75, about
    // 42.7 pixels. A 64-pixel side gives a scale of 0.5, while a 40-pixel side is searched at full
    // size.
    const bool reduce = scale < 0.75;
    cv::Mat work = image;
    if (reduce) {
        cv::resize(image, work, cv::Size(), scale, scale, cv::INTER_AREA);
        ZudiruvTarget scaled = target;
        // Fewer pixels cover the same target, so each stands for more millimetres: 0.125 at scale
        // 0.5 becomes 0.25, and a 64-pixel patch becomes 32. The copy leaves the caller's target
        // untouched.
        scaled.ImageSection.resolution = resolution / scale;
        // The half-pixel shift scales about pixel centres: 100 at scale 0.5 becomes 100.5 * 0.5 -
        // 0.5 = 49.75. The value -1 stays as it is, because computeRecognitionArea reads it as
        // unknown.
        for (float& v : scaled.ImageSection.frameCorners)
            if (v != -1.0f)
                v = static_cast<float>((v + 0.5) * scale - 0.5);
        setGeometry(scaled);
        recognitionArea = computeRecognitionArea(work, scaled, scaled.ImageSection);
    } else {
        recognitionArea = computeRecognitionArea(work, target, target.ImageSection);
    }
    // The inverse of the scaling above, rounded to whole pixels: 50 at scale 0.5 becomes 50.5 /
    // 0.5 - 0.5 = 100.5, then 101.
    auto toImage = [&](cv::Point p) {
        return reduce ? cv::Point(RoundAway((p.x + 0.5) / scale - 0.5), RoundAway((p.y + 0.5) / scale - 0.5)) : p;
    };

    if (debugImages) {
        cv::Mat canvas = work.clone();
        cv::drawContours(canvas, std::vector<std::vector<cv::Point>>{recognitionArea}, -1, cv::Scalar(125, 125, 125), 2,
                         cv::LINE_8, cv::noArray(), INT_MAX);
        const cv::Scalar colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}};
        for (int i = 0; i < 4; ++i)
            cv::circle(canvas, recognitionArea[static_cast<std::size_t>(i)], 3, colours[i], 2, cv::LINE_8);
        writeDebugImage(canvas, "recognition_area");
    }
    log("Evaluation Rigid Target Recognition:\n");
    int result = 0;
    try {
        if (locateTarget(work, centres, corners)) {
            // Mapping back must come before writePatchCenters, which samples the full-size image.
            for (cv::Point& p : centres)
                p = toImage(p);
            for (cv::Point& p : corners)
                p = toImage(p);
            if (savePatchCenters && !writePatchCenters(image, centres, error)) {
                resetGeometry();
                return 0;
            }
            log("- Rigid Target Recognition: SUCCESS\n");
            result = 1;
        } else {
            centres.clear();
            corners.fill(cv::Point(-1, -1));
            log("- Rigid Target Recognition: FAIL\n");
        }
    } catch (const std::exception& e) {
        // OpenCV errors and the invalid_argument from locateCorner both derive from
        // std::exception. The outputs are cleared again because the search may have filled them in
        // part.
        error = e.what();
        centres.clear();
        corners.fill(cv::Point(-1, -1));
        log("- Rigid Target Recognition: FAIL*\n");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1000000;
    log(Printf("- End Rigid Target Recognition (Time: %f ms)\n", static_cast<double>(ms)));
    // Stays after the last log call, because it closes the evaluation file and clears the output
    // folder.
    resetGeometry();
    return result;
}

// Uses a new recognizer for each call, so no state passes between runs. The centres and corners
// are local and are dropped on return; the caller gets the success flag, the error text and the
// files written to the output folder.
bool RunRigidRecognizer(const ZudiruvTarget& copy, const std::vector<std::uint8_t>& imageBytes,
                        const std::string& outputFolder, bool debugImages, std::array<int, 4> margins,
                        std::string& error)
{
    RigidTargetRecognizer recognizer;
    recognizer.savePatchCenters = true;
    PointList centres;
    TargetCorners corners;
    return recognizer.recognize(copy, imageBytes.data(), imageBytes.size(), centres, corners, outputFolder, error,
                                debugImages, margins)
        == 1;
}

} // namespace kandrel::vision
