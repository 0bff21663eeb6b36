// The patch search: each HSV channel thresholded adaptively and in intensity bands, the edges
// traced, reduced to convex quadrilaterals, and those that look like one patch (or a strip of
// merged patches, cut apart) kept as candidates.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include "vision/geometry/ContourGeometry.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <utility>

namespace kandrel::vision {

namespace {

// In pixels of the image being searched. The test against it is inclusive, so a 25 by 25 pixel
// square, exactly 625, is still dropped.
constexpr double kMinQuadrilateralArea = 625.0;
// Caps the filter diameter in pixels, because the cost of a bilateral filter grows with the square
// of its diameter.
constexpr int kMaxSmoothing = 50;

using Contours = std::vector<std::vector<cv::Point>>;

// Drops the fraction towards zero, so -1.5 becomes -1. Callers that want rounding add 0.5 first,
// which rounds halves up for values that are not negative.
int Trunc(double v)
{
    return static_cast<int>(v);
}

// Round to nearest with halves away from zero.
int RoundAway(double v)
{
    return static_cast<int>(std::round(v));
}

// Half the smaller patch side in pixels, rounded and capped. A 10 mm patch at 0.25 mm per pixel
// gives 10 * 0.5 / 0.25 + 0.5 = 20.5, so 20. If the result is 0, OpenCV derives the diameter from
// the spatial sigma instead.
int SmoothingDiameter(const ZudiruvTarget& t, double resolution)
{
    const double smaller = std::min(t.Patch_Size_X_mm, t.Patch_Size_Y_mm);
    return std::min(Trunc(smaller * 0.5 / resolution + 0.5), kMaxSmoothing);
}

cv::Mat Smoothed(const cv::Mat& channel, const ZudiruvTarget& t, double resolution)
{
    cv::Mat out;
    // The bilateral filter evens out noise inside a patch while keeping its borders sharp for the
    // edge search. It cannot work in place, hence the separate output.
    cv::bilateralFilter(channel, out, SmoothingDiameter(t, resolution), 5.0, 5.0, cv::BORDER_REFLECT_101);
    return out;
}

cv::Mat Morphology(const cv::Mat& in, int operation, cv::Size size)
{
    cv::Mat out;
    // With the default border value, pixels outside the image affect neither erosion nor dilation,
    // so patches near the image border are not eaten away from outside.
    cv::morphologyEx(in, out, operation, cv::getStructuringElement(cv::MORPH_RECT, size), cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    return out;
}

// Closing the Canny lines bridges small breaks, without which a patch outline could fall apart
// into open pieces. The hierarchy of the contour tree is not requested, so outer and inner
// outlines come back in one flat list and the same patch may appear twice, slightly different in
// size.
Contours Edges(const cv::Mat& binary, cv::Size closing)
{
    cv::Mat edges;
    cv::Canny(binary, edges, 50, 200, 3, false);
    edges = Morphology(edges, cv::MORPH_CLOSE, closing);
    Contours contours;
    cv::findContours(edges, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    return contours;
}

// The 95 % piece about its truncated centroid.
Quadrilateral Shrunk(const Quadrilateral& piece)
{
    const cv::Moments m = cv::moments(piece);
    // A piece without area has no centroid to divide out, so it is returned unchanged.
    if (m.m00 == 0)
        return piece;
    const cv::Point c(Trunc(m.m10 / m.m00), Trunc(m.m01 / m.m00));
    Quadrilateral out;
    // Each corner moves 5 % of its distance towards the centroid: with c.x = 100, a corner at x =
    // 120 goes to 119. The area falls to about 0.95 * 0.95 = 0.9025 of the piece, and this smaller
    // shape is what isSinglePatch later measures.
    for (const cv::Point& p : piece)
        out.emplace_back(static_cast<int>(std::nearbyint(c.x + (p.x - c.x) * 0.95)),
                         static_cast<int>(std::nearbyint(c.y + (p.y - c.y) * 0.95)));
    return out;
}

// `length` is the sum of both long sides, hence the division by two pitches. A strip of n patches
// has only n - 1 gaps, so the quotient falls a little short of n and must be rounded, not
// truncated. Patches of 40 with gaps of 4 make a strip of three 128 long: 256 / 88 = 2.91, which
// gives 3. This holds while the gap is narrower than the patch; an exact half rounds down.
int StripCount(double length, double pitch)
{
    const double g = length / (2 * pitch);
    int n = Trunc(g);
    if (g - n > 0.5)
        ++n;
    return n;
}

// The patches of a strip of one row or one column, or 0 when the quadrilateral is no such strip: both
// ends a patch wide across the strip, 2 to `most` patches along it (from the two long sides summed),
// and the area and perimeter of that many patches with their gaps.
int StripPatches(const Quadrilateral& q, std::pair<double, double> ends, double sides, double across, double patch,
                 double separator, int most)
{
    // Both ends must lie within 25 % of one patch size. A block two patches thick fails here, so
    // only single rows or single columns go on.
    for (const double end : {ends.first, ends.second})
        if (!(end > 0.75 * across && end < 1.25 * across))
            return 0;
    const int n = StripCount(sides, separator + patch);
    if (n < 2 || n > most)
        return 0;
    // The expected length has one gap fewer than patches: three patches of 40 with gaps of 4 give
    // 2 * 4 + 3 * 40 = 128.
    const double length = (n - 1) * separator + n * patch;
    const double area = cv::contourArea(q);
    const double perimeter = cv::arcLength(q, true);
    const double nominal = 2 * across + 2 * length;
    // The area limits are the squares of the 25 % side limits, 0.75 * 0.75 = 0.5625 and 1.25 *
    // 1.25 = 1.5625. The perimeter, being a length, keeps the plain 25 %.
    if (!(area > 0.5625 * length * across && area < 1.5625 * length * across && perimeter > 0.75 * nominal
          && perimeter < 1.25 * nominal))
        return 0;
    return n;
}

} // namespace

// Gives slope and intercept of y = m x + c, or nothing when both points share an x, as a vertical
// line has no finite slope. For (0, 10) and (10, 15) the slope is -5 / -10 = 0.5 and the intercept
// -100 / -10 = 10. Callers must handle the empty result.
std::optional<std::pair<double, double>> lineThroughPoints(cv::Point p, cv::Point q)
{
    if (p.x == q.x)
        return std::nullopt;
    const double m = static_cast<double>(p.y - q.y) / (p.x - q.x);
    const double c = static_cast<double>(q.y * p.x - p.y * q.x) / (p.x - q.x);
    return std::pair{m, c};
}

CandidateList extractQuadrilaterals(const Contours& contours)
{
    CandidateList out;
    for (const auto& contour : contours) {
        std::vector<cv::Point> hull;
        // Taking the hull first irons out notches in the outline, so a patch with a ragged edge
        // can still reduce to four corners.
        cv::convexHull(contour, hull, false, true);
        std::vector<cv::Point> approximation;
        // The tolerance follows the size of the shape: a hull with a perimeter of 400 pixels may
        // deviate by up to 12 pixels from the simplified polygon.
        cv::approxPolyDP(hull, approximation, 0.03 * cv::arcLength(hull, true), true);
        if (approximation.size() != 4 || !cv::isContourConvex(approximation))
            continue;
        if (cv::contourArea(approximation) <= kMinQuadrilateralArea)
            continue;
        // The fixed corner order TL, BL, BR, TR is a precondition of the code below, which reads
        // q[0] to q[3] by position as the sides of a patch or strip.
        out.push_back(orderQuadrilateralCorners(approximation));
    }
    return out;
}

// Accepts a shape whose corners are close to right angles and which stands roughly upright. A
// cosine below 0.34 keeps each angle between about 70 and 110 degrees. One side must lie within
// about 15 degrees of the horizontal (sine below 0.26) and one must be steeper than about 48
// degrees (sine above 0.74). A square turned by 20 degrees has a smallest sine of 0.34 and is
// rejected.
bool isRectangularQuadrilateral(const Quadrilateral& q)
{
    // The start values lie outside the range of the sines measured below, so the first corner
    // replaces both limits.
    double maxCos = 0;
    double minSin = 2;
    double maxSin = -1;
    // Corners BL, BR, TR, TL with the next and previous corner of the cycle TL, BL, BR, TR.
    for (int i = 1; i <= 4; ++i) {
        const cv::Point p = q[i % 4];
        const cv::Point n = q[(i + 1) % 4];
        const cv::Point b = q[(i + 3) % 4];
        const cv::Point2d u(n - p);
        const cv::Point2d v(b - p);
        const double lengths = std::sqrt(u.dot(u) * v.dot(v));
        // A side of zero length counts as cosine 1, which makes the final test reject the
        // degenerate shape.
        const double cosine = lengths > 0 ? std::abs(u.dot(v)) / lengths : 1.0;
        const double edge = std::sqrt(v.dot(v));
        // v runs to the previous corner, so the four passes measure each side of the quadrilateral
        // once.
        const double sine = edge > 0 ? std::abs(v.y) / edge : 0.0;
        maxCos = std::max(maxCos, cosine);
        minSin = std::min(minSin, sine);
        maxSin = std::max(maxSin, sine);
    }
    return maxCos < 0.34 && minSin < 0.26 && maxSin > 0.74;
}

// Compares with the nominal patch in three ways, since the side ratio alone says nothing about
// size. For a nominal 40 by 40 pixel patch, the area must lie between 900 and 2500, the perimeter
// between 120 and 200 and the ratio between 0.75 and 1.25, with the limits themselves excluded. A
// shape with no height yields an infinite or undefined ratio and fails.
bool PatchGridRecognizer::isSinglePatch(const Quadrilateral& q) const
{
    const double ratio = sideRatio(q);
    const double area = cv::contourArea(q);
    const double perimeter = cv::arcLength(q, true);
    return ratio > 0.75 * patchAspect && ratio < 1.25 * patchAspect && area > 0.5625 * patchArea
        && area < 1.5625 * patchArea && perimeter > 0.75 * patchPerimeter && perimeter < 1.25 * patchPerimeter;
}

// The ends are the left and right sides, compared with the patch height; the long sides are bottom
// and top. An empty list means the shape is no row strip, which classifyQuadrilaterals takes as
// the cue to try a column.
CandidateList PatchGridRecognizer::splitRowStrip(const Quadrilateral& q) const
{
    const int n = StripPatches(q, {pointDistance(q[0], q[1]), pointDistance(q[3], q[2])},
        pointDistance(q[1], q[2]) + pointDistance(q[0], q[3]), patchHeight, patchWidth, separatorWidth, target.Patches_X);
    return n > 0 ? cutRowStrip(q, n) : CandidateList{};
}

// The same test turned by 90 degrees: the ends are now top and bottom, compared with the patch
// width, and the patch count is limited by the rows of the target.
CandidateList PatchGridRecognizer::splitColumnStrip(const Quadrilateral& q) const
{
    const int n = StripPatches(q, {pointDistance(q[0], q[3]), pointDistance(q[1], q[2])},
        pointDistance(q[3], q[2]) + pointDistance(q[0], q[1]), patchWidth, patchHeight, separatorHeight, target.Patches_Y);
    return n > 0 ? cutColumnStrip(q, n) : CandidateList{};
}

// Walks from the left corners to the right, cutting n patches and skipping a separator after each.
// Upper and lower edge have their own step and line, so a tilted or slightly tapered strip is cut
// along its real edges. A top edge from x = 100 to 228 with n = 3 and a separator of 4 gives a
// step of (128 - 8) / 3 = 40 and pieces at 100 to 140, 144 to 184 and 188 to 228, before
// shrinking.
CandidateList PatchGridRecognizer::cutRowStrip(const Quadrilateral& q, int n) const
{
    const auto top = lineThroughPoints(q[3], q[0]);
    const auto bottom = lineThroughPoints(q[2], q[1]);
    // An edge whose ends share an x has no usable line, so the strip yields no pieces.
    if (!top || !bottom)
        return {};
    auto yOn = [](const std::pair<double, double>& line, int x) { return Trunc(line.first * x + line.second); };
    const double gaps = (n - 1) * separatorWidth;
    const double topStep = (q[3].x - q[0].x - gaps) / n;
    const double bottomStep = (q[2].x - q[1].x - gaps) / n;
    cv::Point upper = q[0];
    cv::Point lower = q[1];
    CandidateList pieces;
    for (int i = 0; i < n; ++i) {
        const int upperX = Trunc(upper.x + topStep);
        const int lowerX = Trunc(lower.x + bottomStep);
        const cv::Point newUpper(upperX, yOn(*top, upperX));
        const cv::Point newLower(lowerX, yOn(*bottom, lowerX));
        pieces.push_back(Shrunk({upper, lower, newLower, newUpper}));
        // The next piece starts one separator further on, and its y is read from the edge line
        // again so that the corner stays on the edge.
        upper.x = Trunc(newUpper.x + separatorWidth);
        upper.y = yOn(*top, upper.x);
        lower.x = Trunc(newLower.x + separatorWidth);
        lower.y = yOn(*bottom, lower.x);
    }
    return pieces;
}

// The counterpart of cutRowStrip, stepping down the left and right sides. These sides are often
// exactly vertical, which leaves lineThroughPoints without a result; that is the normal case here
// and does not stop the cut.
CandidateList PatchGridRecognizer::cutColumnStrip(const Quadrilateral& q, int n) const
{
    const auto left = lineThroughPoints(q[1], q[0]);
    const auto right = lineThroughPoints(q[2], q[3]);
    // Solves the line for x at a given y. Without a line, or with slope 0, which cannot be divided
    // by, the current x is kept. With slope 20 and intercept -1950, y = 90 gives 2040 / 20 = 102.
    auto xOn = [](const std::optional<std::pair<double, double>>& line, int y, int x) {
        return line && line->first != 0 ? Trunc((y - line->second) / line->first) : x;
    };
    const double gaps = (n - 1) * separatorHeight;
    const double leftStep = (q[1].y - q[0].y - gaps) / n;
    const double rightStep = (q[2].y - q[3].y - gaps) / n;
    cv::Point l = q[0];
    cv::Point r = q[3];
    CandidateList pieces;
    for (int i = 0; i < n; ++i) {
        const int ly = Trunc(l.y + leftStep);
        const int ry = Trunc(r.y + rightStep);
        const cv::Point newL(xOn(left, ly, l.x), ly);
        const cv::Point newR(xOn(right, ry, r.x), ry);
        pieces.push_back(Shrunk({l, newL, newR, r}));
        l.y = Trunc(newL.y + separatorHeight);
        l.x = xOn(left, l.y, l.x);
        r.y = Trunc(newR.y + separatorHeight);
        r.x = xOn(right, r.y, r.x);
    }
    return pieces;
}

CandidateList PatchGridRecognizer::candidatesOfContours(const Contours& contours, char phase, const char* tag,
                                                        const std::string& folder, const std::string& name) const
{
    const cv::Scalar blue(255, 0, 0);
    // Phase, stage and tag build the debug file name: phase '1', stage 0, tag AT and channel H
    // give _10_AT_Contours_H.
    const std::string prefix = std::string("_") + phase;
    const std::string middle = std::string("_") + tag + "_";
    // Each stage asks for a fresh canvas, so the drawings of one stage do not show up in the next.
    // With debug images off the canvas is empty and nothing is written.
    writeContoursDebugImage(debugCanvas(), folder, prefix + "0" + middle + "Contours_" + name, contours, blue);
    const CandidateList quadrilaterals = extractQuadrilaterals(contours);
    writeContoursDebugImage(debugCanvas(), folder, prefix + "1" + middle + "Quadrilaterals_" + name, quadrilaterals, blue);
    CandidateList candidates = classifyQuadrilaterals(quadrilaterals);
    writeContoursDebugImage(debugCanvas(), folder, prefix + "2" + middle + "Pre_Patches_" + name, candidates, blue);
    return candidates;
}

CandidateList PatchGridRecognizer::classifyQuadrilaterals(const CandidateList& quadrilaterals) const
{
    CandidateList out;
    for (const Quadrilateral& q : quadrilaterals) {
        if (!isRectangularQuadrilateral(q))
            continue;
        // The single patch test comes first, so a shape that passes it is never cut up.
        if (isSinglePatch(q)) {
            out.push_back(q);
            continue;
        }
        CandidateList pieces = splitRowStrip(q);
        // A column is tried only if the row gave nothing, so one shape is never cut both ways.
        if (pieces.empty())
            pieces = splitColumnStrip(q);
        // Each piece must pass the single patch test by itself, so a strip may contribute only
        // some of its pieces.
        for (const Quadrilateral& piece : pieces)
            if (isSinglePatch(piece))
                out.push_back(piece);
    }
    return out;
}

CandidateList PatchGridRecognizer::adaptiveThresholdPhase(const cv::Mat& smooth, const std::string& folder,
                                                          const std::string& name) const
{
    const int a = Trunc(target.Patch_Size_X_mm / resolution + 0.5);
    const int b = Trunc(target.Patch_Size_Y_mm / resolution + 0.5);
    // The block covers about 0.8 of the smaller patch side. For a side of 40 pixels, d = 40 * 0.8
    // * 0.5 + 0.5 = 16.5, k stays 16 because an exact half is not rounded up, and the block is 31.
    // The form 2k - 1 keeps it odd, as adaptiveThreshold requires.
    const double d = std::min(a, b) * 0.8 * 0.5 + 0.5;
    int k = Trunc(d);
    if (d - k > 0.5)
        ++k;
    const int block = std::max(3, 2 * k - 1); // smaller blocks are not accepted by the threshold
    cv::Mat binary;
    // With an offset of 0, a pixel turns white only if it is brighter than the weighted mean of
    // its surroundings.
    cv::adaptiveThreshold(smooth, binary, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, block, 0);
    // Closing fills small dark holes first, then opening removes small white specks. Reversed, the
    // opening could widen those holes before they are filled.
    binary = Morphology(Morphology(binary, cv::MORPH_CLOSE, {5, 5}), cv::MORPH_OPEN, {5, 5});
    return candidatesOfContours(Edges(binary, {3, 3}), '1', "AT", folder, name);
}

CandidateList PatchGridRecognizer::iterativeThresholdPhase(const cv::Mat& smooth, const std::string& folder,
                                                           const std::string& name) const
{
    cv::Mat equalised;
    // Local equalisation spreads weak contrast, so that patches close in tone are more likely to
    // fall into different bands.
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(smooth, equalised);
    double lo = 0;
    double hi = 0;
    cv::minMaxLoc(equalised, &lo, &hi);
    // An odd closing size of about a quarter of the patch: 40 pixels give 40 * 0.25 * 0.5 + 0.5 =
    // 5.5, rounded to 6, so 11. The lower limit of 1 keeps the structuring element valid.
    const int kw = std::max(1, 2 * RoundAway(target.Patch_Size_X_mm * 0.25 / resolution * 0.5 + 0.5) - 1);
    const int kh = std::max(1, 2 * RoundAway(target.Patch_Size_Y_mm * 0.25 / resolution * 0.5 + 0.5) - 1);
    int step = Trunc((hi - lo) * 0.25 + 0.5);
    // An almost flat channel would give a step of 0, and the loop below would never end.
    if (step == 0)
        step = 1;
    const double half = step * 0.5;
    const cv::Scalar blue(255, 0, 0);
    CandidateList found;
    // Bands are centred on v and reach half a step to each side. With lo = 10 and hi = 210 the
    // step is 50, so v takes 10, 60, 110, 160 and 210, and the bands are 0 to 35, 35 to 85, 85 to
    // 135, 135 to 185 and 185 to 235.
    for (int v = Trunc(lo); hi >= v; v += step) {
        const int lower = std::max(0, Trunc(v - half));
        const int upper = std::min(255, Trunc(v + half));
        cv::Mat band;
        // Together the three thresholds turn pixels white that are above `lower` and not above
        // `upper`. A value on a shared limit therefore belongs to the lower band only. Values 0
        // and 1 stay black in any band because of the last threshold.
        cv::threshold(equalised, band, lower, 255, cv::THRESH_TOZERO);
        cv::threshold(band, band, upper, 255, cv::THRESH_TOZERO_INV);
        cv::threshold(band, band, 1, 255, cv::THRESH_BINARY);
        const std::string suffix = name + "_Thr_" + std::to_string(lower) + "_to_" + std::to_string(upper);
        found = mergeCandidateLists(std::move(found), candidatesOfContours(Edges(band, {kw, kh}), '2', "IT", folder, suffix));
    }
    writeContoursDebugImage(debugCanvas(), folder, "_23_IT_Pre_Patches_" + name + "_All", found, blue);
    return found;
}

// Runs both threshold phases on the H, S and V channels, filters each phase, then merges and
// filters the two results. It works purely on this object's image and pixel sizes, which lets
// searchPatches call it on a reduced copy; the corners returned are in that image's pixels.
CandidateList PatchGridRecognizer::recognizePatches(const std::string& folder) const
{
    using C = PatchGridRecognizer::Clock;
    const auto start = C::now();
    const int expected = target.Patches_Y * target.Patches_X;
    auto percent = [&](const CandidateList& l) {
        // The check avoids a division by zero for a target without patches. 95 of 96 patches give
        // 98.96 + 0.5, shown as 99 %.
        return expected > 0 ? Trunc(static_cast<double>(l.size()) / expected * 100 + 0.5) : 0;
    };
    auto foundLine = [&](const CandidateList& l) {
        appendEvaluationLine(Printf("\t- Found patches: %zu out of %i (%i %%) \n", l.size(), expected, percent(l)), folder);
    };
    const cv::Scalar blue(255, 0, 0);
    appendEvaluationLine("   * Patches Recognition Start \n\n", folder);
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    appendEvaluationLine(std::string("      - Target recognition performed in the ") + "HSV" + " color space\n\n", folder);
    std::vector<cv::Mat> channels;
    cv::split(hsv, channels);
    const char* names[] = {"H", "S", "V"};
    // Both phases start from the same smoothing of a channel: filtered once, on first use.
    std::vector<cv::Mat> smoothed(channels.size());
    // The adaptive phase runs first and so pays for the smoothing; its logged channel times
    // include it, those of the iterative phase do not. The returned reference stays valid because
    // the vector is never resized.
    auto smoothedChannel = [&](std::size_t i) -> const cv::Mat& {
        if (smoothed[i].empty())
            smoothed[i] = Smoothed(channels[i], target, resolution);
        return smoothed[i];
    };

    // Shared frame of both phases: `run` is the member function applied to each channel, and the
    // last three arguments name the debug images. Only the filtered candidates leave the phase.
    auto phase = [&](const char* title, auto run, const char* all, const char* filtered, const char* centres) {
        appendEvaluationLine(std::string("      - ") + title + " Threshold Phase Start \n", folder);
        const auto phaseStart = C::now();
        CandidateList merged;
        for (int i = 0; i < 3; ++i) {
            const auto channelStart = C::now();
            CandidateList found = (this->*run)(smoothedChannel(static_cast<std::size_t>(i)), folder, names[i]);
            appendEvaluationLine(Printf("         # Channel %s contours recognition: %f ms\n", names[i],
                                        MillisecondsSince(channelStart)),
                                 folder);
            merged = mergeCandidateLists(std::move(merged), std::move(found));
        }
        writeContoursDebugImage(debugCanvas(), folder, all, merged, blue);
        const auto filterStart = C::now();
        CandidateList kept = filterPatches(merged);
        appendEvaluationLine(Printf("         # Patches filtering: %f ms\n", MillisecondsSince(filterStart)), folder);
        foundLine(kept);
        writeContoursDebugImage(debugCanvas(), folder, filtered, kept, blue);
        // The check spares the full image copy when no debug image is wanted.
        if (debugImages) {
            cv::Mat canvas = image.clone();
            drawPatchCentres(canvas, kept);
            writeContoursDebugImage(canvas, folder, centres, kept, blue);
        }
        appendEvaluationLine(Printf("      - %s Threshold Phase End: %f ms\n\n", title, MillisecondsSince(phaseStart)),
                             folder);
        return kept;
    };
    CandidateList adaptive = phase("Adaptive", &PatchGridRecognizer::adaptiveThresholdPhase, "_13_AT_Pre_Patches_All_Ch_",
                                   "_14_AT_Filtered_", "_15_AT_Final_Centers");
    CandidateList iterative = phase("Iterative", &PatchGridRecognizer::iterativeThresholdPhase,
                                    "_24_IT_Pre_Patches_All_Ch_", "_25_IT_Filtered_", "_26_IT_Final_Centers_");

    appendEvaluationLine("      - Union AT, IT Phase Start \n", folder);
    const auto unionStart = C::now();
    // Both phases may have found the same patch, so the union is filtered again although each list
    // was already filtered.
    const CandidateList united = mergeCandidateLists(std::move(adaptive), std::move(iterative));
    writeContoursDebugImage(debugCanvas(), folder, "_30_AT_IT_Merge_", united, blue);
    const auto filterStart = C::now();
    CandidateList result = filterPatches(united);
    appendEvaluationLine(Printf("         # Patches filtering: %f ms\n", MillisecondsSince(filterStart)), folder);
    foundLine(result);
    writeContoursDebugImage(debugCanvas(), folder, "_31_AT_IT_Filtered", result, blue);
    appendEvaluationLine(Printf("      - Union AT, IT Phase End: %f ms\n\n", MillisecondsSince(unionStart)), folder);
    appendEvaluationLine(Printf("   * Patches Recognition End: %f ms\n\n", MillisecondsSince(start)), folder);
    return result;
}

} // namespace kandrel::vision
