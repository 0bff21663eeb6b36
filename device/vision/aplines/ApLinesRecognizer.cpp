// One run of the auto-positioning lines recognizer: from the encoded image to the five points and
// the four target corners, with its evaluation lines and debug images.
#include "vision/aplines/ApLinesRecognizer.h"

#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <exception>

namespace kandrel::vision {

namespace {

using Clock = std::chrono::steady_clock;

// The duration is cut to whole milliseconds before printing, so 12.7 ms reads "12.000000".
std::string Milliseconds(Clock::time_point since)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    return Printf("%f", static_cast<double>(ms));
}

void DrawCircles(cv::Mat& canvas, const ApCandidates& points, const cv::Scalar& colour)
{
    for (const cv::Point& p : points)
        cv::circle(canvas, p, 3, colour, 2, cv::LINE_8);
}

void WriteCandidatesImage(ApLinesRecognizer& r, const cv::Mat& image, const ApCandidates& points,
                          const cv::Scalar& colour, const char* name)
{
    // Drawn on a clone, because the same image serves for the further drawings.
    cv::Mat canvas = image.clone();
    DrawCircles(canvas, points, colour);
    r.writeDebugImage(canvas, name);
}

// The matching works on marks of about this many pixels: a finer image is searched reduced and each
// match then placed exactly by matching at full resolution around it. At 0.08 mm per pixel the
// masked central templates are 203 pixels square, and a full-resolution search of a 12-megapixel
// image takes seconds.
constexpr double kSearchMarkPixels = 10.0;

// `reduced` stays empty while the scale is 1, so the scale has to be checked before it is used.
struct Search {
    cv::Mat grey;
    cv::Mat reduced;
    double scale = 1.0; // reduced pixels per image pixel; 1 when the image is searched as it is
};

// The centres of the `count` best matches of a template (made by `make` for a mark size).
template <typename Make>
std::vector<cv::Point> BestCentres(const Search& search, double markSizePx, int count, Make make)
{
    // The full-size template is needed on both roads: for the direct search, and for the exact
    // placing after a reduced one.
    const ApTemplate full = make(markSizePx);
    // The exact comparison holds because the scale either keeps its initial 1.0 or is set to a
    // value below 0.75.
    if (search.scale == 1.0) {
        std::vector<cv::Point> found = matchTemplateBest(search.grey, full.image, count, full.mask);
        // A match is the template's top left position; adding the template's centre gives the
        // mark's centre.
        for (cv::Point& p : found)
            p += full.centre;
        return found;
    }
    const ApTemplate small = make(markSizePx * search.scale);
    std::vector<cv::Point> found = matchTemplateBest(search.reduced, small.image, count, small.mask);
    // Two reduced pixels of slack, expressed in image pixels, plus two more: a scale of 0.25 gives
    // 8 + 2 = 10.
    const int reach = static_cast<int>(std::ceil(2.0 / search.scale)) + 2;
    const cv::Rect bounds(0, 0, search.grey.cols, search.grey.rows);
    for (cv::Point& p : found) {
        // The half pixels are there because whole coordinates name pixel centres. At a scale of
        // 0.25 reduced pixel 10 covers image pixels 40 to 43, and 10.5 / 0.25 - 0.5 gives their
        // middle, 41.5.
        const cv::Point2d centre = (cv::Point2d(p + small.centre) + cv::Point2d(0.5, 0.5)) / search.scale
            - cv::Point2d(0.5, 0.5);
        const cv::Point guess(static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y)));
        const cv::Rect window = cv::Rect(guess - full.centre - cv::Point(reach, reach),
                                         full.image.size() + cv::Size(2 * reach, 2 * reach))
            & bounds;
        // Near the border the clipped window can be smaller than the template, which then cannot
        // be matched inside it, so the scaled-up estimate is kept.
        if (window.width < full.image.cols || window.height < full.image.rows) {
            p = guess;
            continue;
        }
        // The match is relative to the window, hence the window's corner is added as well as the
        // template's centre.
        p = matchTemplateBest(search.grey(window), full.image, 1, full.mask).front() + window.tl() + full.centre;
    }
    return found;
}

void Reset(ApLinesRecognizer& r)
{
    // Returns the recognizer to its state between runs, with -1 meaning no value. The mark size in
    // millimetres is left alone, as the next run derives its pixel size from it.
    r.resolution = r.markSizePx = r.horizontalSpan = r.verticalSpan = -1.0;
    r.outputFolder.clear();
    r.debugImages = false;
    r.debugImageCounter = 0;
    r.closeEvaluationFile();
}

} // namespace

// Needs a three-channel BGR image and a positive markSizePx, which recognizeApLines sets
// beforehand. The full image is converted to grey once and shared by all the searches.
void findApPointCandidates(ApLinesRecognizer& r, const cv::Mat& image, ApCandidates& central,
                           ApCandidates& horizontal, ApCandidates& vertical)
{
    Search search;
    cv::cvtColor(image, search.grey, cv::COLOR_BGR2GRAY);
    const double scale = kSearchMarkPixels / r.markSizePx;
    // A mark of 40 pixels gives 0.25 and a reduced search; one of 12 pixels gives 0.83, where the
    // saving is small, and the image is searched as it is.
    if (scale < 0.75) {
        search.scale = scale;
        // Area averaging keeps fine detail from turning into false patterns when the image
        // shrinks.
        cv::resize(search.grey, search.reduced, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    central.clear();
    // Each of the two central templates contributes its single best match, so `central` holds two
    // candidates, in template order.
    for (int k = 0; k < 2; ++k)
        central.push_back(BestCentres(search, r.markSizePx, 1, [k](double mark) {
            return makeCentralApTemplates(mark)[static_cast<std::size_t>(k)];
        }).front());
    // Four candidates are kept for each gap direction, and identifyApPoints chooses among them.
    horizontal = BestCentres(search, r.markSizePx, 4, makeHorizontalGapTemplate);
    vertical = BestCentres(search, r.markSizePx, 4, makeVerticalGapTemplate);
}

bool findApPoints(ApLinesRecognizer& r, const cv::Mat& image, ApPoints& points)
{
    // Set first, so that a return for missing candidates leaves no old points with the caller.
    points.fill(cv::Point(-1, -1));
    r.log("- Start auto-positioning points candidates research");
    auto start = Clock::now();
    ApCandidates central, horizontal, vertical;
    findApPointCandidates(r, image, central, horizontal, vertical);
    r.log("- End auto-positioning points candidates reasearch (Time: " + Milliseconds(start) + " ms)\n");
    if (r.debugImages) {
        WriteCandidatesImage(r, image, central, {0, 255, 0}, "ap_center");
        WriteCandidatesImage(r, image, horizontal, {0, 0, 255}, "ap_horizontal");
        WriteCandidatesImage(r, image, vertical, {255, 0, 0}, "ap_vertical");
    }
    if (central.empty() || horizontal.empty() || vertical.empty()) {
        r.log("Missing auto-positioning points candidates!");
        return false;
    }
    r.log("- Start auto-positioning points identification from candidates");
    start = Clock::now();
    const bool identified = identifyApPoints(r, central, horizontal, vertical, points);
    r.log("- End auto-positioning points identification (Time: " + Milliseconds(start) + " ms)\n");
    // The picture joins point 0 to points 2 and 4, so a wrong assignment shows up as skewed lines.
    if (identified && r.debugImages) {
        cv::Mat canvas = image.clone();
        cv::line(canvas, points[0], points[2], {0, 255, 0}, 2, cv::LINE_8);
        cv::line(canvas, points[0], points[4], {0, 255, 0}, 2, cv::LINE_8);
        DrawCircles(canvas, {points.begin(), points.end()}, {255, 0, 255});
        r.writeDebugImage(canvas, "ap_lines_points");
    }
    return identified;
}

// The run's values live in `r` while it lasts, so one recognizer serves one run at a time. The
// result is 1 with points and corners filled, or 0 with all of them at (-1, -1). A search that
// merely finds no points sets no `error` here; the evaluation log tells of it.
int recognizeApLines(ApLinesRecognizer& r, const ZudiruvTarget& copy, const std::uint8_t* bytes, std::size_t count,
                     ApPoints& points, ApCorners& corners, std::string outputFolder, std::string& error, bool debug)
{
    const auto start = Clock::now();
    points.fill(cv::Point(-1, -1));
    corners.fill(cv::Point(-1, -1));
    // Comes before anything in `r` changes and before the divisions by the resolution.
    if (!HasPixelGeometry(copy)) {
        // Without sizes and a resolution there is no mark size and no span to look for.
        error = kNoPixelGeometry;
        return 0;
    }
    r.resolution = copy.ImageSection.resolution;
    // The resolution is in millimetres per pixel: a mark of 4 mm at 0.08 is 50 pixels wide.
    r.markSizePx = r.markSize / r.resolution;
    // Each patch counts with one separator. Ten patches of 8 mm with separators of 1 mm at 0.1 mm
    // per pixel span 10 * (80 + 10) = 900 pixels. The copy's X and Y are already exchanged, so its
    // X runs along the image's width.
    r.horizontalSpan = copy.Patches_X * (copy.Patch_Size_X_mm / r.resolution + copy.Separator_Size_X_mm / r.resolution);
    r.verticalSpan = copy.Patches_Y * (copy.Patch_Size_Y_mm / r.resolution + copy.Separator_Size_Y_mm / r.resolution);
    // The folder has to be set before startRun, which creates it and opens the evaluation file in
    // it.
    r.outputFolder = std::move(outputFolder);
    r.debugImages = debug;

    // A camera image stored as one channel is taken as grey BGR, as the other recognizers take it.
    cv::Mat image;
    if (!r.startRun(copy, bytes, count, image, error)) {
        Reset(r);
        return 0;
    }
    r.log("Evaluation Auto-Positioning Lines Recognition:\n");

    int result = 0;
    // OpenCV reports its errors as cv::Exception, which derives from std::exception; the catch
    // turns them into a failed run, so that the clean-up at the end still happens.
    try {
        if (findApPoints(r, image, points)) {
            corners = apPointsToTargetCorners(points);
            if (r.debugImages) {
                cv::Mat canvas = image.clone();
                // The modulo closes the outline by joining corner 3 to corner 0.
                for (std::size_t i = 0; i < 4; ++i)
                    cv::line(canvas, corners[i], corners[(i + 1) % 4], {125, 125, 125}, 2, cv::LINE_8);
                const cv::Scalar colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}};
                for (std::size_t i = 0; i < 4; ++i)
                    cv::circle(canvas, corners[i], 3, colours[i], 2, cv::LINE_8);
                r.writeDebugImage(canvas, "target_corners");
            }
            r.log("- Auto-Positioning Lines Recognition: SUCCESS\n");
            // The result becomes 1 only after this call, so an exception while writing makes the
            // run fail and clears the points, even though the success line is already in the log.
            writeApLinesResults(r, points, corners);
            result = 1;
        } else {
            // The search may have set some points before giving up, so they are cleared again.
            points.fill(cv::Point(-1, -1));
            corners.fill(cv::Point(-1, -1));
            r.log("- Auto-Positioning Lines Recognition: FAIL\n");
        }
    } catch (const std::exception& e) {
        error = e.what();
        points.fill(cv::Point(-1, -1));
        corners.fill(cv::Point(-1, -1));
        // The asterisk tells a run ended by an exception from one that found no points.
        r.log("- Auto-Positioning Lines Recognition: FAIL*\n");
    }
    r.log("- End auto-positioning lines recognition (Time: " + Milliseconds(start) + " ms)\n");
    // Must follow the last log line, because it closes the evaluation file.
    Reset(r);
    return result;
}

} // namespace kandrel::vision
