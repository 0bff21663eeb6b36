// Which candidate is which auto-positioning point, told from the target's known size, and the
// target corners derived from the five points.
#include "vision/aplines/ApLinesRecognizer.h"

#include "vision/VisionText.h"
#include "vision/geometry/ContourGeometry.h"

#include <cmath>

namespace kandrel::vision {

namespace {

double Distance(cv::Point a, cv::Point b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// Splits the candidates into those about one span from the central point and the others, both
// in their order.
void SplitBySpan(const ApCandidates& candidates, cv::Point central, double span, double tolerance,
                 ApCandidates& external, ApCandidates& internal)
{
    for (const cv::Point& p : candidates) {
        const double d = Distance(p, central);
        (span - tolerance < d && d < span + tolerance ? external : internal).push_back(p);
    }
}

// The internal candidates that lie on the segment from the central to the external point. The
// crossing of the lines also looks like a gap, and a candidate found exactly on the central point
// has no direction to it: it lies at the segment's end, not between, and is passed over rather than
// ending the whole identification.
ApCandidates OnSegment(const ApCandidates& internal, cv::Point central, cv::Point external)
{
    ApCandidates on;
    for (const cv::Point& v : internal) {
        if (v == central || v == external)
            continue;
        const double angle = angleAtCenter(central, v, external);
        if (angle > 177.0 && angle <= 180.0)
            on.push_back(v);
    }
    return on;
}

int RoundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

bool identifyApPoints(ApLinesRecognizer& r, const ApCandidates& central, const ApCandidates& horizontal,
                      const ApCandidates& vertical, ApPoints& points)
{
    const double tolerance = 2.0 * r.markSizePx;
    for (const cv::Point& c : central) {
        r.log(Printf("- Attempt using central auto-positioning point: X_c:%d Y_c:%d", c.x, c.y));
        ApCandidates hExternal, hInternal, vExternal, vInternal;
        SplitBySpan(horizontal, c, r.horizontalSpan, tolerance, hExternal, hInternal);
        if (hExternal.empty()) {
            r.log("- No external horizontal auto-positioning points found");
            continue;
        }
        SplitBySpan(vertical, c, r.verticalSpan, tolerance, vExternal, vInternal);
        if (vExternal.empty()) {
            r.log("- No external vertical auto-positioning points found");
            continue;
        }
        for (const cv::Point& eh : hExternal)
            for (const cv::Point& ev : vExternal) {
                r.log(Printf("- Verifying external auto-positioning points: X_h_e:%d Y_h_e:%d, X_v_e:%d Y_v_e:%d",
                             eh.x, eh.y, ev.x, ev.y));
                const double angle = angleAtCenter(eh, c, ev);
                if (angle < 87.0 || angle > 93.0) {
                    r.log("- Non perpendicular auto-positioning lines");
                    continue;
                }
                const ApCandidates hOn = OnSegment(hInternal, c, eh);
                if (hOn.empty()) {
                    r.log("- No internal horizontal auto-positioning points found");
                    continue;
                }
                const ApCandidates vOn = OnSegment(vInternal, c, ev);
                if (vOn.empty()) {
                    r.log("- No internal vertical auto-positioning points found");
                    continue;
                }
                for (const cv::Point& ih : hOn)
                    for (const cv::Point& iv : vOn) {
                        r.log(Printf("- Verifying internal auto-positioning points: X_h_i:%d Y_h_i:%d, X_v_i:%d "
                                     "Y_v_i:%d",
                                     ih.x, ih.y, iv.x, iv.y));
                        if (std::abs(Distance(eh, ih) - Distance(ev, iv)) <= tolerance) {
                            points = {c, ih, eh, iv, ev};
                            return true;
                        }
                        r.log("- Inconsistent distance between external and internal auto-positioning points");
                    }
            }
    }
    return false;
}

ApCorners apPointsToTargetCorners(const ApPoints& p)
{
    const cv::Point2d c = p[0], eh = p[2], ev = p[4];
    // The lines run along two edges of the target, outside it: the axis directions of the lines
    // and half the external-to-internal distance lead from the points to the target's corners.
    auto axis = [](cv::Point2d v) {
        const double length = std::hypot(v.x, v.y);
        return cv::Point2d(std::nearbyint(v.x / length), std::nearbyint(v.y / length));
    };
    const cv::Point2d h = axis(eh - c);
    const cv::Point2d v = axis(ev - c);
    const double g = (Distance(p[4], p[3]) + Distance(p[2], p[1])) * 0.25;
    const cv::Point2d o((h.x + v.x) * g, (h.y + v.y) * g);
    auto rounded = [](cv::Point2d q) { return cv::Point(RoundHalfEven(q.x), RoundHalfEven(q.y)); };
    const cv::Point cc = rounded(c + o);
    const cv::Point ehc = rounded(eh + o);
    const cv::Point evc = rounded(ev + o);
    const cv::Point f = rounded(eh + ev - c + o);
    // A vertical line running upwards from the central point puts that point at the bottom left.
    if (c.y + o.y > ev.y + o.y)
        return {evc, cc, ehc, f};
    return {ehc, f, evc, cc};
}

void writeApLinesResults(ApLinesRecognizer& r, const ApPoints& p, const ApCorners& k)
{
    r.log("- Recognition results:\n");
    static const char* const pointNames[5] = {"central", "horizontal internal", "horizontal external",
                                              "vertical internal", "vertical external"};
    for (std::size_t i = 0; i < 5; ++i)
        r.log(Printf("\tAuto-Positioning point - %s: X:%d Y:%d", pointNames[i], p[i].x, p[i].y));
    static const char* const cornerNames[4] = {"top left", "bottom left", "bottom right", "top right"};
    for (std::size_t i = 0; i < 4; ++i)
        r.log(Printf("\tTarget corner - %s: X:%d Y:%d", cornerNames[i], k[i].x, k[i].y));
    const double width = Distance(k[1], k[2]);
    const double height = Distance(k[0], k[1]);
    r.log(Printf("\tTarget size X:%.2f mm, %.2f pixels", width * r.resolution, width));
    r.log(Printf("\tTarget size Y:%.2f mm, %.2f pixels", height * r.resolution, height));
    r.log("");
}

} // namespace kandrel::vision
