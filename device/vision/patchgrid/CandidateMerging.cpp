// Uniting the candidate lists of the searches and cleaning them: outside the recognition area,
// far from the median patch, or the same patch twice.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace kandrel::vision {

namespace {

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
    const std::size_t i = (n - 1) / 2;
    return n % 2 ? pick(sorted[i]) : (pick(sorted[i]) + pick(sorted[i + 1])) / 2;
}

} // namespace

bool isSamePatch(const Quadrilateral& a, const Quadrilateral& b)
{
    return cv::pointPolygonTest(a, TruncatedCentre(b), false) == 1.0
        && cv::pointPolygonTest(b, TruncatedCentre(a), false) == 1.0;
}

Quadrilateral unionQuadrilateral(const Quadrilateral& a, const Quadrilateral& b)
{
    return {{std::min(a[0].x, b[0].x), std::min(a[0].y, b[0].y)},
            {std::min(a[1].x, b[1].x), std::max(a[1].y, b[1].y)},
            {std::max(a[2].x, b[2].x), std::max(a[2].y, b[2].y)},
            {std::max(a[3].x, b[3].x), std::min(a[3].y, b[3].y)}};
}

CandidateList mergeCandidateLists(CandidateList a, CandidateList b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    CandidateList out;
    out.reserve(a.size() + b.size());
    for (const Quadrilateral& q : a) {
        const auto match = std::find_if(b.begin(), b.end(), [&](const Quadrilateral& r) { return isSamePatch(q, r); });
        if (match == b.end()) {
            out.push_back(q);
        } else {
            out.push_back(unionQuadrilateral(q, *match));
            b.erase(match);
        }
    }
    out.insert(out.end(), b.begin(), b.end());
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
    std::vector<Measured> byRatio = kept;
    std::stable_sort(byRatio.begin(), byRatio.end(), [](const Measured& x, const Measured& y) { return x.ratio < y.ratio; });
    const double medianRatio = Median<Measured>(byRatio, [](const Measured& m) { return m.ratio; });

    CandidateList nearMedian;
    for (const Measured& m : kept)
        if (m.area > 0.7225 * medianArea && m.area < 1.3225 * medianArea && m.perimeter > 0.85 * medianPerimeter
            && m.perimeter < 1.15 * medianPerimeter && m.ratio > 0.85 * medianRatio && m.ratio < 1.15 * medianRatio)
            nearMedian.insert(nearMedian.begin(), m.q);

    CandidateList result;
    for (const Quadrilateral& c : nearMedian) {
        const auto same = std::find_if(result.begin(), result.end(), [&](const Quadrilateral& e) { return isSamePatch(e, c); });
        if (same == result.end())
            result.push_back(c);
        else
            *same = unionQuadrilateral(*same, c);
    }
    return result;
}

} // namespace kandrel::vision
