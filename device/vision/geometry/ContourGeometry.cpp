/*
 * Plane geometry on image points for patch recognition: angles, corner order, overlap tests and
 * the building of a patch record. The functions keep no state and check the sizes and vectors they
 * are given, throwing on bad input. Overlap is answered in two ways that differ at the border: one
 * projects the polygons on edge normals and ignores mere contact, the other paints them as pixels
 * and counts shared border pixels. A patch record takes its directions from the edge midpoints and
 * its centre from the area moments.
 */
#include "vision/geometry/ContourGeometry.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kandrel::vision {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

double Length(cv::Point2d v)
{
    return std::hypot(v.x, v.y);
}

// Rounds halves to even, as the image library's rounding of edge midpoints does.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

cv::Point Midpoint(cv::Point a, cv::Point b)
{
    return {RoundHalfEven((a.x + b.x) * 0.5), RoundHalfEven((a.y + b.y) * 0.5)};
}

// Needs a vector of non-zero length; 0 / 0 would give NaN components.
cv::Point2d Unit(cv::Point2d v)
{
    const double length = Length(v);
    return {v.x / length, v.y / length};
}

// Projections of both polygons on the normal of each edge of `edges`; true when one separates.
bool Separated(const std::vector<cv::Point>& edges, const std::vector<cv::Point>& a, const std::vector<cv::Point>& b)
{
    // The normals are not scaled to unit length, because only the order of the projections matters
    // and both polygons share the same factor.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const cv::Point p = edges[i];
        const cv::Point q = edges[(i + 1) % edges.size()];
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        auto range = [&](const std::vector<cv::Point>& polygon) {
            float lo = std::numeric_limits<float>::max();
            float hi = std::numeric_limits<float>::lowest();
            for (const cv::Point& v : polygon) {
                const auto projection = static_cast<float>(dx * v.y - dy * v.x);
                lo = std::min(lo, projection);
                hi = std::max(hi, projection);
            }
            return std::pair{lo, hi};
        };
        const auto [aMin, aMax] = range(a);
        const auto [bMin, bMax] = range(b);
        // Equal limits count as separated, which is why polygons that only touch do not overlap.
        if (bMax <= aMin || bMin >= aMax)
            return true;
    }
    return false;
}

} // namespace

int nearestValueIndex(const std::vector<int>& ascending, int value)
{
    if (ascending.empty())
        throw std::invalid_argument("empty input vector");
    // Finds the first entry not below `value`; the nearest one is either this or its predecessor.
    // Values outside the list take the first or last index.
    const auto found = std::lower_bound(ascending.begin(), ascending.end(), value);
    if (found == ascending.end())
        return static_cast<int>(ascending.size()) - 1;
    if (found == ascending.begin())
        return 0;
    const auto before = found - 1;
    // Differences are taken in 64 bits because two distant ints can overflow. For {10, 20} and 15
    // both are 5, so the strict comparison picks index 1.
    const long long below = static_cast<long long>(value) - *before;
    const long long above = static_cast<long long>(*found) - value;
    return static_cast<int>((below < above ? before : found) - ascending.begin());
}

double angleBetweenVectors(cv::Point2d a, cv::Point2d b)
{
    const double la = Length(a);
    const double lb = Length(b);
    if (la == 0.0 || lb == 0.0)
        throw std::invalid_argument("zero vectors provided in input");
    // Rounding can push the cosine of (anti)parallel vectors just past 1.
    const double cosine = std::clamp(a.dot(b) / (la * lb), -1.0, 1.0);
    return std::acos(cosine) * kDegreesPerRadian;
}

double angleAtCenter(cv::Point2d first, cv::Point2d center, cv::Point2d second)
{
    // Checked here so that the message speaks of the centre rather than of zero vectors.
    if (first == center || second == center)
        throw std::invalid_argument("angle extremes must be different from the center");
    return angleBetweenVectors(first - center, second - center);
}

double directedAngle(cv::Point2d a, cv::Point2d b)
{
    if (Length(a) == 0.0 || Length(b) == 0.0)
        throw std::invalid_argument("zero vectors provided in input");
    // The cross product gives the sine part and the dot product the cosine part, so the vectors
    // need no scaling. From (1, 0) to (0, -1) they are -1 and 0, which gives -90 degrees and,
    // after the full turn is added, 270.
    double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    if (angle < 0)
        angle += 6.283185307179586;
    return angle * kDegreesPerRadian;
}

std::vector<cv::Point> orderQuadrilateralCorners(const std::vector<cv::Point>& corners)
{
    if (corners.size() != 4)
        throw std::invalid_argument("the input contour is not a quadrilateral");
    const std::array<cv::Point, 4> p = orderCorners(std::array<cv::Point, 4>{corners[0], corners[1], corners[2], corners[3]});
    return {p.begin(), p.end()};
}

bool convexPolygonsOverlap(const std::vector<cv::Point>& first, const std::vector<cv::Point>& second)
{
    if (first.size() < 3 || second.size() < 3)
        throw std::invalid_argument("input polygons must have at least three vertices");
    // For convex shapes a separating direction, if there is one, is found among the edge normals
    // of either polygon, so both edge lists have to be tried.
    return !Separated(first, first, second) && !Separated(second, first, second);
}

// Paints each polygon into a mask the size of their common bounding box and counts the pixels set
// in both. Borders are painted too: squares from 0 to 10 and from 10 to 20 in x, both 0 to 10 in
// y, share the column x = 10 and give 11. An empty polygon gives 0.
float polygonIntersectionArea(const std::vector<cv::Point>& first, const std::vector<cv::Point>& second)
{
    const cv::Rect a = first.empty() ? cv::Rect() : cv::boundingRect(first);
    const cv::Rect b = second.empty() ? cv::Rect() : cv::boundingRect(second);
    const cv::Rect box = a.empty() ? b : b.empty() ? a : (a | b);
    if (box.empty())
        return 0.0f;
    cv::Mat maskA = cv::Mat::zeros(box.height, box.width, CV_8UC1);
    cv::Mat maskB = cv::Mat::zeros(box.height, box.width, CV_8UC1);
    auto fill = [&](cv::Mat& mask, const std::vector<cv::Point>& polygon) {
        if (polygon.empty())
            return;
        std::vector<cv::Point> shifted;
        shifted.reserve(polygon.size());
        // Moving the points to the box origin keeps the masks small and handles negative
        // coordinates.
        for (const cv::Point& p : polygon)
            shifted.push_back(p - box.tl());
        cv::fillConvexPoly(mask, shifted, cv::Scalar(255), cv::LINE_8, 0);
    };
    fill(maskA, first);
    fill(maskB, second);
    cv::Mat both;
    cv::bitwise_and(maskA, maskB, both);
    return static_cast<float>(cv::countNonZero(both));
}

// The corners must already be in top-left, bottom-left, bottom-right, top-right order. For a
// square with corners (0,0), (0,10), (10,10), (10,0) the axes are (1, 0) and (0, -1): the second
// points up on the screen, against image y.
std::array<cv::Point2d, 2> quadrilateralAxes(const std::vector<cv::Point>& c)
{
    if (c.size() != 4)
        throw std::invalid_argument("the input patch is not a quadrilateral");
    const cv::Point2d x = cv::Point2d(Midpoint(c[2], c[3]) - Midpoint(c[0], c[1]));
    const cv::Point2d y = cv::Point2d(Midpoint(c[0], c[3]) - Midpoint(c[1], c[2]));
    return {Unit(x), Unit(y)};
}

// The axes come first because that call rejects anything but four corners. The centroid is that of
// the area, not the mean of the corners, so the corners must enclose some area. Neighbours, row
// and column keep their unset value of -1.
RigidPatch RigidPatch::fromCorners(const std::vector<cv::Point>& corners)
{
    const auto axes = quadrilateralAxes(corners);
    RigidPatch patch;
    patch.corners = corners;
    const cv::Moments m = cv::moments(corners);
    patch.centroid = {m.m10 / m.m00, m.m01 / m.m00};
    patch.axisX = axes[0];
    patch.axisY = axes[1];
    return patch;
}

} // namespace kandrel::vision
