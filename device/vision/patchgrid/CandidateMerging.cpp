// Uniting the candidate lists of the searches and cleaning them: outside the recognition area,
// far from the median patch, or the same patch twice.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kandrel::vision {

namespace {

// contourCentres has to return a centre for q, because front() needs one. The floats are only what
// pointPolygonTest takes; the values stay whole pixels.
cv::Point2f TruncatedCentre(const Quadrilateral& q)
{
    const cv::Point c = contourCentres({q}).front();
    return {static_cast<float>(c.x), static_cast<float>(c.y)};
}

// The median of a sorted list of values: the middle one, or the mean of the two middle ones.
template <typename Value>
double Median(const std::vector<Value>& sorted, double (*pick)(const Value&))
{
    const std::size_t n = sorted.size();
    // Five values give index 2; four give index 1, averaged with index 2. An empty list would wrap
    // n - 1, so filterPatches returns before it calls this with nothing kept.
    const std::size_t i = (n - 1) / 2;
    return n % 2 ? pick(sorted[i]) : (pick(sorted[i]) + pick(sorted[i + 1])) / 2;
}

// A candidate with its truncated centre and bounding box, so that the all-pairs comparisons of
// the merges reject distant pairs without polygon tests.
struct Placed {
    Quadrilateral q;
    cv::Point2f centre;
    cv::Rect box;

    // Members are initialised in declaration order, so q is in place before the centre and the box
    // are computed from it.
    explicit Placed(Quadrilateral quad) : q(std::move(quad)), centre(TruncatedCentre(q)), box(cv::boundingRect(q)) {}
};

// Left and top count as inside, right and bottom do not. boundingRect includes the corner pixels:
// corners from x = 10 to 20 give width 11, so 20 is inside and 21 is not.
bool Inside(const cv::Rect& box, cv::Point2f p)
{
    return p.x >= box.x && p.y >= box.y && p.x < box.x + box.width && p.y < box.y + box.height;
}

bool SamePatch(const Placed& a, const Placed& b)
{
    // Each centre has to lie strictly within the other quadrilateral; one on an edge tests as 0
    // and does not count. Asking both ways keeps a small shape in the corner of a large one from
    // matching it.
    return Inside(a.box, b.centre) && Inside(b.box, a.centre) && cv::pointPolygonTest(a.q, b.centre, false) == 1.0
        && cv::pointPolygonTest(b.q, a.centre, false) == 1.0;
}

std::vector<Placed> Placements(CandidateList list)
{
    std::vector<Placed> placed;
    placed.reserve(list.size());
    for (Quadrilateral& q : list)
        placed.emplace_back(std::move(q));
    return placed;
}

} // namespace

bool isSamePatch(const Quadrilateral& a, const Quadrilateral& b)
{
    return SamePatch(Placed(a), Placed(b));
}

Quadrilateral unionQuadrilateral(const Quadrilateral& a, const Quadrilateral& b)
{
    // Corners run top left, bottom left, bottom right, top right, and each takes the outer x and y
    // separately: (10, 12) and (8, 15) give (8, 12) for the first. Both inputs must follow that
    // order.
    return {{std::min(a[0].x, b[0].x), std::min(a[0].y, b[0].y)},
            {std::min(a[1].x, b[1].x), std::max(a[1].y, b[1].y)},
            {std::max(a[2].x, b[2].x), std::max(a[2].y, b[2].y)},
            {std::max(a[3].x, b[3].x), std::min(a[3].y, b[3].y)}};
}

// Each quadrilateral of a is united with its first unused match in b, and the unmatched ones of b
// follow at the end. Duplicates within one list stay; filterPatches unites those.
CandidateList mergeCandidateLists(CandidateList a, CandidateList b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::vector<Placed> rest = Placements(std::move(b));
    std::vector<bool> used(rest.size(), false);
    CandidateList out;
    out.reserve(a.size() + rest.size());
    for (Quadrilateral& q : a) {
        const Placed placed(std::move(q));
        std::size_t match = 0;
        while (match < rest.size() && (used[match] || !SamePatch(placed, rest[match])))
            ++match;
        if (match == rest.size()) {
            out.push_back(placed.q);
        } else {
            out.push_back(unionQuadrilateral(placed.q, rest[match].q));
            used[match] = true;
        }
    }
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (!used[i])
            out.push_back(std::move(rest[i].q));
    return out;
}

CandidateList PatchGridRecognizer::filterPatches(const CandidateList& list) const
{
    std::vector<cv::Point> area;
    for (const cv::Point2f& p : recognitionArea)
        area.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    struct Measured {
        Quadrilateral q;
        double area;
        double perimeter;
        double ratio;
    };
    std::vector<Measured> kept;
    for (const Quadrilateral& q : list)
        if (cv::pointPolygonTest(area, TruncatedCentre(q), false) >= 0)
            kept.push_back({q, cv::contourArea(q), cv::arcLength(q, true), sideRatio(q)});
    if (kept.empty())
        return {};
    std::stable_sort(kept.begin(), kept.end(), [](const Measured& x, const Measured& y) {
        return x.area != y.area ? x.area < y.area : x.perimeter < y.perimeter;
    });
    const double medianArea = Median<Measured>(kept, [](const Measured& m) { return m.area; });
    const double medianPerimeter = Median<Measured>(kept, [](const Measured& m) { return m.perimeter; });
    // A copy is sorted, because the loop below needs kept in area order.
    std::vector<Measured> byRatio = kept;
    std::stable_sort(byRatio.begin(), byRatio.end(), [](const Measured& x, const Measured& y) { return x.ratio < y.ratio; });
    const double medianRatio = Median<Measured>(byRatio, [](const Measured& m) { return m.ratio; });

    CandidateList nearMedian;
    nearMedian.reserve(kept.size());
    // 0.7225 and 1.3225 are 0.85 and 1.15 squared, so the area may vary as much as sides off by 15
    // percent: a median of 10000 admits areas between 7225 and 13225, both ends excluded.
    for (const Measured& m : kept)
        if (m.area > 0.7225 * medianArea && m.area < 1.3225 * medianArea && m.perimeter > 0.85 * medianPerimeter
            && m.perimeter < 1.15 * medianPerimeter && m.ratio > 0.85 * medianRatio && m.ratio < 1.15 * medianRatio)
            nearMedian.push_back(m.q);
    // Each kept candidate goes in front: largest area first.
    std::reverse(nearMedian.begin(), nearMedian.end());

    std::vector<Placed> result;
    for (Quadrilateral& c : nearMedian) {
        const Placed placed(std::move(c));
        // After a union the entry is placed anew, so later candidates are compared with the centre
        // and box of the grown quadrilateral.
        const auto same = std::find_if(result.begin(), result.end(), [&](const Placed& e) { return SamePatch(e, placed); });
        if (same == result.end())
            result.push_back(placed);
        else
            *same = Placed(unionQuadrilateral(same->q, placed.q));
    }
    CandidateList out;
    out.reserve(result.size());
    for (Placed& p : result)
        out.push_back(std::move(p.q));
    return out;
}

} // namespace kandrel::vision
