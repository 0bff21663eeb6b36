// Corner refinement of the rigid recognizer: near each fitted target corner the two outer edges of
// the grid are found as straight lines in an edge image and intersected; three corners are
// completed to a parallelogram, and corners that are not nearly square are refused.
#include "vision/rigid/RigidTargetRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <stdexcept>

namespace kandrel::vision {

namespace {

using Segment = std::pair<cv::Point, cv::Point>;

// With the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

cv::Point Offset(cv::Point p, cv::Point2d d)
{
    return {p.x + RoundEven(d.x), p.y + RoundEven(d.y)};
}

cv::Point2d Unit(cv::Point2d v)
{
    // A zero vector is returned unchanged, which avoids a division by zero when two corners
    // coincide.
    const double n = std::hypot(v.x, v.y);
    return n > 0 ? v / n : v;
}

double Length(cv::Point a, cv::Point b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// Distance of p from the line through a and b (a != b).
double LineDistance(cv::Point p, cv::Point a, cv::Point b)
{
    // The cross product divided by the length of a-b gives the distance. For a = (0,0), b = (4,0),
    // p = (2,3) it is |0 * 2 - 4 * 3| / 4 = 3.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
}

} // namespace

// Tries every pair of distinct points as a line, takes the one with the most points within
// threshold, and refits through those points. The search has no randomness, but its cost grows
// with the cube of the point count, so the input should stay short; the scans in refineCorners are
// at most about 95 pixels long.
bool fitEdgeLine(const PointList& points, cv::Vec4f& line, double threshold, int minInliers)
{
    if (points.size() < 2 || threshold < 0 || minInliers < 2)
        return false;
    int bestCount = 0;
    std::size_t bestK = 0;
    std::size_t bestJ = 0;
    for (std::size_t k = 0; k < points.size(); ++k)
        for (std::size_t j = k + 1; j < points.size(); ++j) {
            // Two equal points define no line and would make LineDistance divide by zero.
            if (points[k] == points[j])
                continue;
            int count = 0;
            for (const cv::Point& p : points)
                if (LineDistance(p, points[k], points[j]) <= threshold)
                    ++count;
            // The strict comparison keeps the earliest pair on a tie.
            if (count > bestCount) {
                bestCount = count;
                bestK = k;
                bestJ = j;
            }
        }
    // If all points coincide, bestCount is still 0 and the search ends here, before the indices
    // are used.
    if (bestCount < minInliers)
        return false;
    std::vector<cv::Point> inliers;
    for (const cv::Point& p : points)
        if (LineDistance(p, points[bestK], points[bestJ]) <= threshold)
            inliers.push_back(p);
    // The least-squares fit evens out the pixel rounding of the two chosen points. The line holds
    // a unit direction in elements 0 and 1 and a point on it in elements 2 and 3.
    cv::fitLine(inliers, line, cv::DIST_L2, 0, 0.01, 0.01);
    return true;
}

// For both sides that meet at a corner, walks from pixels of an inner scan segment out to the
// guide line, collects where the first edge is met, and fits a line. The corner is where the two
// lines cross; it is written only on success.
bool RigidTargetRecognizer::locateCorner(const cv::Mat& edges, Segment guide1, Segment scan1, Segment guide2,
                                         Segment scan2, cv::Point& corner) const
{
    const cv::Rect frame(0, 0, edges.cols, edges.rows);
    // One millimetre in pixels, since resolution is millimetres per pixel: at 0.25 it is 4.
    const double runGap = 1.0 / resolution;
    std::vector<cv::Vec4f> lines;
    for (const auto& [guide, scan] : {std::pair{guide1, scan1}, std::pair{guide2, scan2}}) {
        const cv::Point g1 = guide.first;
        const cv::Point g2 = guide.second;
        // A guide of zero length has no direction, and squared would be a zero divisor.
        if (g1 == g2)
            throw std::invalid_argument("line extremes must be different");
        const cv::Point2d along(g2 - g1);
        const double squared = along.dot(along);
        PointList points;
        // The iterator clips to the frame, so a segment that leaves the image yields fewer pixels
        // instead of reads outside it.
        cv::LineIterator scanPixels(frame, scan.first, scan.second, 8, false);
        for (int i = 0; i < scanPixels.count; ++i, ++scanPixels) {
            const cv::Point x = scanPixels.pos();
            // t is the position of x projected on the guide, taken as an endless line. For g1 =
            // (0,0), g2 = (10,0), x = (3,4), t is 30 / 100 = 0.3 and the foot is (3,0).
            const double t = cv::Point2d(x - g1).dot(along) / squared;
            const cv::Point foot(RoundEven(g1.x + t * along.x), RoundEven(g1.y + t * along.y));
            cv::LineIterator walk(frame, x, foot, 8, false);
            bool inRun = false;
            cv::Point first;
            cv::Point last;
            for (int j = 0; j < walk.count; ++j, ++walk) {
                const cv::Point p = walk.pos();
                if (edges.at<std::uint8_t>(p) != 255)
                    continue;
                if (!inRun) {
                    inRun = true;
                    first = last = p;
                } else if (Length(p, last) <= runGap) {
                    // Edge pixels up to runGap apart count as one run, so both flanks of a thin
                    // line give one midpoint. With a gap of 4, hits at 10, 11 and 14 give 12.
                    last = p;
                } else {
                    break;
                }
            }
            if (inRun)
                points.emplace_back((first.x + last.x) / 2, (first.y + last.y) / 2);
        }
        cv::Vec4f line;
        // Half of the scan length must agree on the line: 90 pixels need 45 points. Under 4 pixels
        // the minimum truncates to 1 or 0, which fitEdgeLine refuses.
        if (fitEdgeLine(points, line, 1.0, static_cast<int>(0.5 * Length(scan.first, scan.second))))
            lines.push_back(line);
    }
    if (lines.size() != 2)
        return false;
    const cv::Point2d d1(lines[0][0], lines[0][1]);
    const cv::Point2d d2(lines[1][0], lines[1][1]);
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A fitted
    // direction may point either way, turning 88 degrees into 92, so the accepted range is
    // symmetric about 90.
    const double angle = std::acos(std::clamp(d1.dot(d2) / (std::hypot(d1.x, d1.y) * std::hypot(d2.x, d2.y)), -1.0, 1.0))
        * 180.0 / CV_PI;
    if (angle < 80.0 || angle > 100.0)
        return false;
    const float vx1 = lines[0][0], vy1 = lines[0][1], x1 = lines[0][2], y1 = lines[0][3];
    const float vx2 = lines[1][0], vy2 = lines[1][1], x2 = lines[1][2], y2 = lines[1][3];
    const float d = vx1 * vy2 - vx2 * vy1;
    if (d == 0.0f)
        return false;
    // Each line is written as vy * x - vx * y = constant and the pair is solved by determinants.
    // The lines y = 20 with direction (1,0) and x = 30 with direction (0,1) give a = -20, b = 30,
    // d = 1 and the corner (30,20).
    const float a = vy1 * x1 - vx1 * y1;
    const float b = vy2 * x2 - vx2 * y2;
    corner = cv::Point(static_cast<int>((vx1 * b - vx2 * a) / d), static_cast<int>((vy1 * b - vy2 * a) / d));
    return true;
}

// Corners come in the order top left, bottom left, bottom right, top right. The output argument is
// written only once every check has passed.
bool RigidTargetRecognizer::refineCorners(const cv::Mat& image, const TargetCorners& corners, TargetCorners& refined)
{
    cv::Mat edges;
    cv::Canny(image, edges, 50, 100, 3, false);
    const cv::Point tl = corners[0];
    const cv::Point bl = corners[1];
    const cv::Point br = corners[2];
    const cv::Point tr = corners[3];
    // The two sides at the top left corner supply the directions for all four corners, so the
    // fitted target must be close to a rectangle.
    const cv::Point2d u = Unit(cv::Point2d(tr - tl));
    const cv::Point2d v = Unit(cv::Point2d(bl - tl));
    // Guides lie 1.5 mm outside the fitted corners and the inner points 1.25 mm inside, so the
    // real edge should fall between them. At 0.25 mm per pixel that is 6 and 5 pixels.
    const double o = 1.5 / resolution;
    const double in = 1.25 / resolution;
    const cv::Point oTL = Offset(tl, o * (-u - v));
    const cv::Point oBL = Offset(bl, o * (v - u));
    const cv::Point oBR = Offset(br, o * (u + v));
    const cv::Point oTR = Offset(tr, o * (u - v));
    const cv::Point iTL = Offset(tl, in * (u + v));
    const cv::Point iBL = Offset(bl, in * (u - v));
    const cv::Point iBR = Offset(br, in * (-u - v));
    const cv::Point iTR = Offset(tr, in * (v - u));
    // The scans stop at 95 pixels, or at the inner side length on a small grid.
    const double lh = std::min(95.0, Length(iTR, iTL));
    const double lv = std::min(95.0, Length(iBL, iTL));
    const double s = 2.0 / resolution;
    auto segment = [](cv::Point start, cv::Point2d towards) { return Segment{start, Offset(start, towards)}; };

    TargetCorners found;
    found.fill(cv::Point(-1, -1));
    int count = 0;
    // Each scan starts another 2 mm inwards, across the side it looks for. At 0.25 mm per pixel
    // aTL1 is 5 + 8 = 13 pixels below the top edge. The other corners repeat this with the signs
    // of u and v turned inwards.
    const cv::Point aTL1 = Offset(iTL, s * v);
    const cv::Point aTL2 = Offset(iTL, s * u);
    count += locateCorner(edges, {oTL, oTR}, segment(aTL1, lh * u), {oTL, oBL}, segment(aTL2, lv * v), found[0]);
    const cv::Point aBL1 = Offset(iBL, -s * v);
    const cv::Point aBL2 = Offset(iBL, s * u);
    count += locateCorner(edges, {oBL, oBR}, segment(aBL1, lh * u), {oBL, oTL}, segment(aBL2, -lv * v), found[1]);
    const cv::Point aBR1 = Offset(iBR, -s * v);
    const cv::Point aBR2 = Offset(iBR, -s * u);
    count += locateCorner(edges, {oBR, oBL}, segment(aBR1, -lh * u), {oBR, oTR}, segment(aBR2, -lv * v), found[2]);
    const cv::Point aTR1 = Offset(iTR, s * v);
    const cv::Point aTR2 = Offset(iTR, -s * u);
    count += locateCorner(edges, {oTR, oTL}, segment(aTR1, -lh * u), {oTR, oBR}, segment(aTR2, lv * v), found[3]);

    cv::Mat canvas;
    if (debugImages) {
        cv::cvtColor(edges, canvas, cv::COLOR_GRAY2BGR);
        for (const cv::Point& c : found)
            if (c != cv::Point(-1, -1))
                cv::circle(canvas, c, 3, count >= 3 ? cv::Scalar(0, 255, 0) : cv::Scalar(0, 0, 255), cv::FILLED,
                           cv::LINE_8);
    }
    if (count == 3) {
        for (std::size_t k = 0; k < 4; ++k)
            if (found[k] == cv::Point(-1, -1)) {
                // The missing corner is the sum of its two neighbours minus the opposite one. With
                // TR (110,10), BL (10,60) and BR (110,60), the top left becomes (10,10).
                found[k] = found[(k + 3) % 4] + found[(k + 1) % 4] - found[(k + 2) % 4];
                if (debugImages)
                    cv::circle(canvas, found[k], 3, cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
            }
    }
    if (debugImages)
        writeDebugImage(canvas, "corners_detection");
    if (count < 3) {
        log("- Corners refinement failed, not enough corners detected");
        return false;
    }
    for (int i = 1; i <= 4; ++i) {
        // The middle argument is the vertex, running over 1, 2, 3, 0; the modulo closes the loop.
        // A completed corner is tested too, so a skewed parallelogram is refused.
        const double angle = angleAtCenter(found[static_cast<std::size_t>(i - 1)], found[static_cast<std::size_t>(i % 4)],
                                           found[static_cast<std::size_t>((i + 1) % 4)]);
        if (angle < 85.0 || angle > 95.0) {
            log("- Corners refinement failed, invalid detected corners");
            return false;
        }
    }
    refined = found;
    return true;
}

} // namespace kandrel::vision
