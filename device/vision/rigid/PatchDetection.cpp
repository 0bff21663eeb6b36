// Patch detection of the rigid recognizer: the denoised image traced at several edge thresholds,
// contours that look like one patch kept, patches off the common orientation dropped, and the
// repeated detections of one patch merged.
#include "vision/rigid/RigidTargetRecognizer.h"

#include "vision/VisionText.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <climits>
#include <cmath>

namespace kandrel::vision {

namespace {

using Clock = std::chrono::steady_clock;
using Contours = std::vector<std::vector<cv::Point>>;

double Milliseconds(Clock::time_point start)
{
    // The integer division drops fractions, so 12.9 ms is logged as 12.
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()
                               / 1000000);
}

int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

cv::Point2d Rotated(cv::Point2d v, double degrees)
{
    // With y pointing down, a positive angle turns (1,0) towards (0,1), clockwise on screen.
    const double t = degrees * CV_PI / 180.0;
    return {v.x * std::cos(t) - v.y * std::sin(t), v.y * std::cos(t) + v.x * std::sin(t)};
}

cv::Point Rounded(cv::Point2d p)
{
    return {RoundEven(p.x), RoundEven(p.y)};
}

// Each vertex moved towards the polygon's rounded centre, to 65 % of its distance.
std::vector<cv::Point> Shrunk(const std::vector<cv::Point>& polygon)
{
    // The polygon must have a non-zero area, as m00 is a divisor. For a centre at x = 50, a vertex
    // at 70 moves to 50 + 13 = 63.
    const cv::Moments m = cv::moments(polygon, false);
    const cv::Point c(RoundEven(m.m10 / m.m00), RoundEven(m.m01 / m.m00));
    std::vector<cv::Point> out;
    for (const cv::Point& p : polygon)
        out.emplace_back(c.x + RoundEven((p.x - c.x) * 0.65), c.y + RoundEven((p.y - c.y) * 0.65));
    return out;
}

void DrawOutlines(cv::Mat& canvas, const RigidPatchList& patches, cv::Scalar colour)
{
    for (const RigidPatch& p : patches)
        cv::drawContours(canvas, Contours{p.corners}, -1, colour, 1, cv::LINE_8);
}

} // namespace

// Averages the diagonals axisX + axisY over the patches and turns the mean by 45 degrees each way
// to get the two common directions. With axisX (1,0) and axisY (0,-1) the mean is (0.5,-0.5),
// which gives about (0.71,0) and (0,-0.71). The results are not unit vectors, so use them for
// angles only.
void meanPatchAxes(const RigidPatchList& patches, cv::Point2d& referenceHorizontal, cv::Point2d& referenceVertical)
{
    if (patches.empty()) {
        // No patches means no direction; returning zero vectors avoids dividing by zero.
        referenceHorizontal = referenceVertical = {0, 0};
        return;
    }
    cv::Point2d sum(0, 0);
    for (const RigidPatch& p : patches)
        sum += p.axisX + p.axisY;
    const cv::Point2d mean = sum / (2.0 * static_cast<double>(patches.size()));
    referenceHorizontal = Rotated(mean, 45);
    referenceVertical = Rotated(mean, -45);
}

// Measures the candidates against their own mean direction in a single pass, so outliers also pull
// the reference a little. One axis more than 25 degrees off is enough for rejection.
void filterPatchesByOrientation(const RigidPatchList& candidates, RigidPatchList& kept, RigidPatchList& rejected)
{
    kept.clear();
    rejected.clear();
    cv::Point2d horizontal;
    cv::Point2d vertical;
    meanPatchAxes(candidates, horizontal, vertical);
    for (const RigidPatch& p : candidates) {
        if (angleBetweenVectors(horizontal, p.axisX) > 25.0 || angleBetweenVectors(vertical, p.axisY) > 25.0)
            rejected.push_back(p);
        else
            kept.push_back(p);
    }
}

// Grades a pair: -1 for separate outlines, 0 when only the rims meet, 1 for a conflicting partial
// overlap, 2 for two detections of one patch. Each core, the outline shrunk to 65 %, is measured
// against the full outline of the other. For 40-pixel squares a shift of 5 gives 2, a shift of 10
// covers 23 of 26 core pixels (0.88) and gives 1, and a shift of 35 gives 0.
int comparePatchOverlap(const RigidPatch& a, const RigidPatch& b)
{
    if (!convexPolygonsOverlap(a.corners, b.corners))
        return -1;
    const std::vector<cv::Point> sa = Shrunk(a.corners);
    const std::vector<cv::Point> sb = Shrunk(b.corners);
    const double ra = polygonIntersectionArea(sa, b.corners) / cv::contourArea(sa, false);
    const double rb = polygonIntersectionArea(sb, a.corners) / cv::contourArea(sb, false);
    if (ra <= 0 && rb <= 0)
        return 0;
    // Both shares must be high. A small outline inside a much larger one has its own core fully
    // covered but covers little of the other, so the pair counts as a conflict.
    if (ra >= 0.95 && rb >= 0.95)
        return 2;
    return 1;
}

// Averages corner k over the group, which works because the corners of each patch were put in the
// same order before. The group must not be empty, since its size is the divisor. Corner x values
// of 100, 101 and 101 give 302 / 3, rounded to 101.
RigidPatch mergePatches(const RigidPatchList& group)
{
    std::vector<cv::Point> corners;
    const double n = static_cast<double>(group.size());
    for (std::size_t k = 0; k < 4; ++k) {
        long long x = 0;
        long long y = 0;
        for (const RigidPatch& p : group) {
            x += p.corners[k].x;
            y += p.corners[k].y;
        }
        corners.emplace_back(RoundEven(static_cast<double>(x) / n), RoundEven(static_cast<double>(y) / n));
    }
    return RigidPatch::fromCorners(corners);
}

// Works in three steps: grade the nearby pairs, merge groups of duplicates, then sort the rest by
// flag. A flag means that the original patch does not survive as it is, either because it
// conflicts with another or because a merged patch replaces it. Merged patches come first in kept,
// so input order is not preserved.
void RigidTargetRecognizer::filterOverlappingPatches(const RigidPatchList& patches, RigidPatchList& kept,
                                                     RigidPatchList& removed) const
{
    kept.clear();
    removed.clear();
    // Twice the diagonal from one patch to the next. With 30-pixel patches and 10-pixel separators
    // it is about 113 pixels; pairs further apart skip the costly polygon comparison.
    const double radius = 2 * std::sqrt((patchHeight + separatorHeight) * (patchHeight + separatorHeight)
                                        + (patchWidth + separatorWidth) * (patchWidth + separatorWidth));
    const std::size_t n = patches.size();
    std::vector<std::vector<std::size_t>> duplicates(n);
    std::vector<bool> flagged(n, false);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const cv::Point2d d = patches[i].centroid - patches[j].centroid;
            if (std::hypot(d.x, d.y) > radius)
                continue;
            const int r = comparePatchOverlap(patches[i], patches[j]);
            if (r == 2) {
                // A duplicate is listed under the lower index only, so the merge loop meets it
                // once, from its first member.
                duplicates[i].push_back(j);
            } else if (r == 1) {
                // Nothing tells which of two conflicting patches is right, so both are dropped,
                // even if one has duplicates elsewhere.
                flagged[i] = true;
                flagged[j] = true;
            }
        }
    for (std::size_t i = 0; i < n; ++i) {
        // A flag set here means that the patch is in conflict or already belongs to an earlier
        // group.
        if (duplicates[i].empty() || flagged[i])
            continue;
        RigidPatchList group{patches[i]};
        for (std::size_t j : duplicates[i])
            if (!flagged[j]) {
                flagged[j] = true;
                group.push_back(patches[j]);
            }
        // Flagging the leader too sends it to removed below; otherwise it would be kept beside its
        // merged replacement.
        flagged[i] = true;
        kept.push_back(mergePatches(group));
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (flagged[i])
            removed.push_back(patches[i]);
        else
            kept.push_back(patches[i]);
    }
}

// Reduces a contour to a polygon and names the first test it fails. The polygon is handed back on
// rejection as well, because detectPatches draws it in the colour of the result.
PatchCandidateResult RigidTargetRecognizer::classifyPatchContour(const std::vector<cv::Point>& contour,
                                                                 std::vector<cv::Point>& approximation) const
{
    // The tolerance is 4.5 % of the contour length: an outline of 160 pixels may deviate by 7.2
    // pixels, enough to absorb rounded corners and ragged edges.
    cv::approxPolyDP(contour, approximation, 0.045 * cv::arcLength(contour, true), true);
    if (approximation.size() != 4 || !cv::isContourConvex(approximation))
        return PatchCandidateResult::NotConvexQuadrilateral;
    // The side and angle tests below rely on this order: sides 0-3 and 1-2 are the widths, 0-1 and
    // 2-3 the heights.
    approximation = orderQuadrilateralCorners(approximation);
    const cv::Moments m = cv::moments(approximation, false);
    if (m.m00 == 0)
        return PatchCandidateResult::NotConvexQuadrilateral;
    const cv::Point2f centre(static_cast<float>(RoundEven(m.m10 / m.m00)), static_cast<float>(RoundEven(m.m01 / m.m00)));
    // A negative value means outside; a centre exactly on the border gives 0 and passes.
    if (cv::pointPolygonTest(recognitionArea, centre, false) < 0)
        return PatchCandidateResult::OutsideRecognitionArea;
    const double p = cv::arcLength(approximation, true);
    // Lengths may differ by 25 %, and the area limits are the squares of those factors (0.75² and
    // 1.25²). A 32 x 32 patch allows a perimeter of 96 to 160 and an area of 576 to 1600.
    if (!(p >= 0.75 * patchPerimeter && p <= 1.25 * patchPerimeter))
        return PatchCandidateResult::PerimeterOutOfRange;
    const double a = cv::contourArea(approximation, false);
    if (!(a >= 0.5625 * patchArea && a <= 1.5625 * patchArea))
        return PatchCandidateResult::AreaOutOfRange;
    auto length = [](cv::Point u, cv::Point v) { return std::hypot(static_cast<double>(u.x - v.x), static_cast<double>(u.y - v.y)); };
    const auto& q = approximation;
    const double ratio = (length(q[0], q[3]) + length(q[1], q[2])) / (length(q[0], q[1]) + length(q[2], q[3]));
    if (!(ratio >= 0.75 * patchAspect && ratio <= 1.25 * patchAspect))
        return PatchCandidateResult::AspectRatioOutOfRange;
    for (int i = 1; i <= 4; ++i) {
        const double angle = angleAtCenter(q[static_cast<std::size_t>(i - 1)], q[static_cast<std::size_t>(i % 4)],
                                           q[static_cast<std::size_t>((i + 1) % 4)]);
        if (angle < 60.0 || angle > 120.0)
            return PatchCandidateResult::CornerAngleOutOfRange;
    }
    return PatchCandidateResult::Accepted;
}

// Repeats the search for each pair of edge thresholds, since a patch with weak contrast may show
// up at one pair and not at another. Orientation is filtered within a pass, while duplicates from
// different passes gather in one list and are merged at the end.
void RigidTargetRecognizer::detectPatches(const cv::Mat& denoised, RigidPatchList& patches)
{
    patches.clear();
    // Indexed by the numeric value of the classification result, so a new result needs a colour
    // here as well.
    static const cv::Scalar kResultColours[7] = {{0, 0, 255},   {0, 255, 255}, {255, 255, 0}, {255, 128, 0},
                                                 {255, 0, 0},   {255, 0, 127}, {0, 255, 0}};
    // A fifth of the smaller patch side, made odd so that the kernel has a centre pixel: 32 gives
    // 6, then 7. A very small patch gives 0, then 1.
    int k = static_cast<int>(std::min(patchWidth, patchHeight) / 5);
    if (k % 2 == 0)
        ++k;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
    RigidPatchList all;
    for (const auto& [low, high] : cannyThresholds) {
        cv::Mat edges;
        cv::Canny(denoised, edges, low, high, 3, false);
        debugImage(edges, "edges");
        // Closing bridges small gaps in the edges, so that a patch outline becomes a closed
        // contour.
        cv::morphologyEx(edges, edges, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                         cv::morphologyDefaultBorderValue());
        debugImage(edges, "processed_edges");
        Contours contours;
        // The tree mode returns inner and outer contours, so one outline can give two candidates
        // in a single pass; the overlap filter merges them later.
        cv::findContours(edges, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
        if (debugImages) {
            cv::Mat drawn = cv::Mat::zeros(edges.size(), CV_8UC1);
            cv::drawContours(drawn, contours, -1, cv::Scalar(255), 1, cv::LINE_8, cv::noArray(), INT_MAX);
            writeDebugImage(drawn, "contours");
        }
        cv::Mat selection = debugImages ? cv::Mat::zeros(denoised.size(), CV_8UC3) : cv::Mat();
        RigidPatchList candidates;
        for (const auto& contour : contours) {
            std::vector<cv::Point> approximation;
            const PatchCandidateResult result = classifyPatchContour(contour, approximation);
            if (debugImages && !approximation.empty())
                cv::drawContours(selection, Contours{approximation}, -1, kResultColours[static_cast<int>(result)], 2,
                                 cv::LINE_8, cv::noArray(), INT_MAX);
            if (result == PatchCandidateResult::Accepted)
                candidates.push_back(RigidPatch::fromCorners(approximation));
        }
        debugImage(selection, "contours_selection");
        RigidPatchList kept;
        RigidPatchList rejected;
        filterPatchesByOrientation(candidates, kept, rejected);
        if (debugImages) {
            cv::Mat drawn = cv::Mat::zeros(denoised.size(), CV_8UC3);
            DrawOutlines(drawn, kept, {0, 255, 0});
            DrawOutlines(drawn, rejected, {0, 0, 255});
            writeDebugImage(drawn, "filtering_orientation");
        }
        // Passes are joined without a check for repeats, which filterOverlappingPatches expects
        // and resolves.
        all.insert(all.end(), kept.begin(), kept.end());
    }
    RigidPatchList removed;
    filterOverlappingPatches(all, patches, removed);
    if (debugImages) {
        cv::Mat drawn = cv::Mat::zeros(denoised.size(), CV_8UC3);
        DrawOutlines(drawn, patches, {0, 255, 0});
        DrawOutlines(drawn, removed, {0, 0, 255});
        writeDebugImage(drawn, "filtering_overlapping");
    }
}

void RigidTargetRecognizer::drawPatches(cv::Mat& canvas, const RigidPatchList& patches, bool drawCorners, bool drawAxes,
                                        bool drawLinks, bool drawLabels) const
{
    const cv::Scalar cornerColours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}};
    for (const RigidPatch& p : patches) {
        cv::drawContours(canvas, Contours{p.corners}, -1, cv::Scalar(0, 0, 0), 2, cv::LINE_8);
        if (drawCorners)
            for (std::size_t k = 0; k < p.corners.size() && k < 4; ++k)
                cv::circle(canvas, p.corners[k], 2, cornerColours[k], cv::FILLED, cv::LINE_8);
        if (drawLinks)
            for (std::size_t side = 0; side < 4; ++side) {
                // Neighbours are indices into this same list, so it must be passed in the order
                // they were set for. Negative or too large values mean there is no link to draw.
                const int n = p.neighbours[side];
                if (n < 0 || static_cast<std::size_t>(n) >= patches.size())
                    continue;
                const cv::Scalar colour = side % 2 == 0 ? cv::Scalar(255, 0, 255) : cv::Scalar(255, 255, 0);
                cv::line(canvas, Rounded(patches[static_cast<std::size_t>(n)].centroid), Rounded(p.centroid), colour, 2,
                         cv::LINE_8);
            }
        if (drawAxes) {
            // The axes are scaled to half a patch, so the drawn line ends near the patch's edge.
            cv::line(canvas, Rounded(p.centroid), Rounded(p.centroid + 0.5 * patchWidth * p.axisX), {0, 0, 255}, 2,
                     cv::LINE_8);
            cv::line(canvas, Rounded(p.centroid), Rounded(p.centroid + 0.5 * patchHeight * p.axisY), {255, 0, 0}, 2,
                     cv::LINE_8);
        }
        cv::circle(canvas, Rounded(p.centroid), 2, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
        if (drawLabels)
            cv::putText(canvas, Printf("(%i, %i)", p.row, p.column),
                        Rounded(p.centroid - 25.0 * p.axisX + (patchHeight / 5) * p.axisY), cv::FONT_HERSHEY_SIMPLEX,
                        0.35, cv::Scalar(200, 200, 0), 1, cv::LINE_8, false);
    }
}

// Runs smoothing, patch detection and target estimation in that order and logs the time of each.
// It needs the pixel geometry and the recognition area to be set, which recognize does before the
// call.
bool RigidTargetRecognizer::locateTarget(const cv::Mat& image, PointList& centres, TargetCorners& corners)
{
    centres.clear();
    // (-1,-1) marks a corner that was not found, so a failed run leaves no positions from an
    // earlier one.
    corners.fill(cv::Point(-1, -1));
    log("- Start image pre-processing");
    auto start = Clock::now();
    // Half of the smaller patch side: a 32-pixel patch gives a diameter of 16. The filter's cost
    // grows with the square of this value.
    const int d = static_cast<int>(std::min(patchWidth, patchHeight) * 0.5);
    cv::Mat denoised;
    // The bilateral filter smooths inside the patches but keeps their borders sharp for the edge
    // detector. It cannot work in place, hence the separate output.
    cv::bilateralFilter(image, denoised, d, 20.0, static_cast<double>(d), cv::BORDER_DEFAULT);
    log(Printf("- End image pre-processing (Time: %f ms)\n", Milliseconds(start)));
    debugImage(denoised, "denoised_target_image");
    log("- Start patches detection");
    start = Clock::now();
    RigidPatchList patches;
    detectPatches(denoised, patches);
    log(Printf("- End patches detection (Time: %f ms)\n", Milliseconds(start)));
    if (debugImages) {
        cv::Mat canvas = denoised.clone();
        drawPatches(canvas, patches, true, true, true, false);
        writeDebugImage(canvas, "found_patches");
    }
    log("- Start target recognition from found patches");
    start = Clock::now();
    const bool result = estimateTarget(denoised, patches, centres, corners);
    log(Printf("- End target recognition from found patches (Time: %f ms)\n", Milliseconds(start)));
    return result;
}

} // namespace kandrel::vision
