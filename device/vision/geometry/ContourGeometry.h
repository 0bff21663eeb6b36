// Geometry shared by the camera recognizers: angles, nearest list entries, quadrilateral corner
// order, convex polygon overlap, and the detected-patch record. Bad input throws
// std::invalid_argument with a fixed text, which each recognizer run catches and reports.
#pragma once

#include <opencv2/core/types.hpp>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kandrel::vision {

// Index of the entry of an ascending list nearest to `value`; a tie goes to the larger entry.
int nearestValueIndex(const std::vector<int>& ascending, int value);
// Unsigned angle between two vectors in degrees, 0 to 180.
double angleBetweenVectors(cv::Point2d a, cv::Point2d b);
// Unsigned angle at `center` between the directions to the two extremes, in degrees.
double angleAtCenter(cv::Point2d first, cv::Point2d center, cv::Point2d second);
// Angle in [0, 360) degrees that turns `first` onto `second` (clockwise on screen, y down).
double directedAngle(cv::Point2d first, cv::Point2d second);
// The four points as top-left, bottom-left, bottom-right, top-right (image y down): the two leftmost
// first, upper one first; then the two others, lower one first.
template <typename Point>
std::array<Point, 4> orderCorners(std::array<Point, 4> p)
{
    std::sort(p.begin(), p.end(), [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p[1].y < p[0].y)
        std::swap(p[0], p[1]);
    if (p[2].y < p[3].y)
        std::swap(p[2], p[3]);
    return p;
}
// The same for a contour of four points; other sizes throw.
std::vector<cv::Point> orderQuadrilateralCorners(const std::vector<cv::Point>& corners);
// True when two convex polygons overlap with positive depth (touching is not overlapping).
bool convexPolygonsOverlap(const std::vector<cv::Point>& first, const std::vector<cv::Point>& second);
// Pixels covered by both convex polygons.
float polygonIntersectionArea(const std::vector<cv::Point>& first, const std::vector<cv::Point>& second);
// Unit width and height directions of a quadrilateral in corner order.
std::array<cv::Point2d, 2> quadrilateralAxes(const std::vector<cv::Point>& corners);

// One patch the rigid recognizer found in the image.
struct RigidPatch {
    static constexpr int kNone = -1;
    std::vector<cv::Point> corners;       // top-left, bottom-left, bottom-right, top-right
    cv::Point2d centroid;
    cv::Point2d axisX;                     // left edge to right edge
    cv::Point2d axisY;                     // bottom edge to top edge
    std::array<int, 4> neighbours{kNone, kNone, kNone, kNone}; // left, lower, right, upper: indexes into the list
    int row = -1;
    int column = -1;

    static RigidPatch fromCorners(const std::vector<cv::Point>& corners);
};

} // namespace kandrel::vision
