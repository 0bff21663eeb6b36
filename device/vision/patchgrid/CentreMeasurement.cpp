// Patch centres measured on the camera image itself. The search may run on a reduced copy and its
// quadrilaterals are unions of corners from many threshold results, so their centroids can lie
// pixels off; the patch's own four edges, found where the colour changes across each side, place
// it to a fraction of a pixel. Blur moves opposite edges alike, so the midpoints stay true.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace kandrel::vision {

namespace {

// The pair of edges across one axis: the left one in [-half - reach, -half + reach], the right
// one as far again on the other side, their distance within `slack` of the patch side. A sharp
// profile peak at each; the midpoint refined by a parabola through each peak's neighbours.
std::optional<double> EdgeMidpoint(const std::vector<double>& profile, double origin, double side, double reach,
                                   double slack)
{
    const int n = static_cast<int>(profile.size());
    auto peak = [&](int i) {
        if (i <= 0 || i >= n - 1)
            return static_cast<double>(i);
        const double a = profile[i - 1], b = profile[i], c = profile[i + 1];
        const double d = a - 2 * b + c;
        return d < 0 ? i + 0.5 * (a - c) / d : static_cast<double>(i);
    };
    const int leftFrom = std::max(1, static_cast<int>(std::floor(origin - side / 2 - reach)));
    const int leftTo = std::min(n - 2, static_cast<int>(std::ceil(origin - side / 2 + reach)));
    double best = 0;
    int bestLeft = -1;
    int bestRight = -1;
    for (int l = leftFrom; l <= leftTo; ++l) {
        const int rightFrom = std::max(l + 1, static_cast<int>(std::floor(l + side - slack)));
        const int rightTo = std::min(n - 2, static_cast<int>(std::ceil(l + side + slack)));
        for (int r = rightFrom; r <= rightTo; ++r) {
            const double score = std::min(profile[l], profile[r]);
            if (score > best) {
                best = score;
                bestLeft = l;
                bestRight = r;
            }
        }
    }
    if (bestLeft < 0)
        return std::nullopt;
    // An edge stands clear of the patch's own texture and noise: well above the profile's median.
    std::vector<double> sorted = profile;
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    if (!(best > 3 * sorted[n / 2]))
        return std::nullopt;
    return (peak(bestLeft) + peak(bestRight)) / 2 - origin;
}

// Summed absolute central differences of all channels along x, over the rows [top, bottom).
std::vector<double> GradientProfile(const cv::Mat& region, int top, int bottom)
{
    std::vector<double> profile(static_cast<std::size_t>(region.cols), 0.0);
    const int channels = region.channels();
    for (int y = top; y < bottom; ++y) {
        const auto* row = region.ptr<float>(y);
        for (int x = 1; x + 1 < region.cols; ++x)
            for (int k = 0; k < channels; ++k)
                profile[x] += std::abs(row[(x + 1) * channels + k] - row[(x - 1) * channels + k]);
    }
    return profile;
}

} // namespace

std::optional<cv::Point2d> PatchGridRecognizer::measurePatchCentre(const Quadrilateral& q) const
{
    const cv::Moments m = cv::moments(q);
    if (m.m00 == 0 || q.size() != 4)
        return std::nullopt;
    const cv::Point2d centre(m.m10 / m.m00, m.m01 / m.m00);
    cv::Point2d along = cv::Point2d(q[3] - q[0]) + cv::Point2d(q[2] - q[1]);
    const double length = std::hypot(along.x, along.y);
    if (!(length > 0))
        return std::nullopt;
    along /= length;
    const cv::Point2d down(-along.y, along.x);
    // Far enough to reach the edges from a centroid off by most of a separator, not to the next
    // patch's far edge.
    const double reachX = std::max(2.0, std::min(0.3 * patchWidth, separatorWidth + 2.0));
    const double reachY = std::max(2.0, std::min(0.3 * patchHeight, separatorHeight + 2.0));
    const int halfW = static_cast<int>(std::ceil(patchWidth / 2 + reachX)) + 2;
    const int halfH = static_cast<int>(std::ceil(patchHeight / 2 + reachY)) + 2;
    // The region turned onto the patch's axes: pixel (i, j) samples centre + (i - halfW) along + (j - halfH) down.
    const cv::Matx23d toImage(along.x, down.x, centre.x - halfW * along.x - halfH * down.x, along.y, down.y,
                              centre.y - halfW * along.y - halfH * down.y);
    cv::Mat region;
    cv::warpAffine(image, region, cv::Mat(toImage), cv::Size(2 * halfW + 1, 2 * halfH + 1),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    region.convertTo(region, CV_MAKETYPE(CV_32F, region.channels()));
    // Only the middle of the other axis, clear of the neighbours' edges however the patch is turned.
    const int bandY = std::max(1, static_cast<int>(0.3 * patchHeight));
    const int bandX = std::max(1, static_cast<int>(0.3 * patchWidth));
    const auto dx = EdgeMidpoint(GradientProfile(region, halfH - bandY, halfH + bandY + 1), halfW, patchWidth, reachX,
                                 std::max(2.0, 0.06 * patchWidth));
    cv::Mat turned;
    cv::transpose(region, turned);
    const auto dy = EdgeMidpoint(GradientProfile(turned, halfW - bandX, halfW + bandX + 1), halfH, patchHeight, reachY,
                                 std::max(2.0, 0.06 * patchHeight));
    if (!dx || !dy)
        return std::nullopt;
    return centre + *dx * along + *dy * down;
}

std::vector<std::optional<cv::Point2d>> PatchGridRecognizer::measurePatchCentres(const CandidateList& patches) const
{
    std::vector<std::optional<cv::Point2d>> measured;
    measured.reserve(patches.size());
    for (const Quadrilateral& q : patches)
        measured.push_back(measurePatchCentre(q));
    return measured;
}

double PatchGridRecognizer::placeFilledCells(std::vector<std::vector<GridCell>>& grid) const
{
    const std::size_t R = grid.size();
    const std::size_t C = R ? grid[0].size() : 0;
    if (R == 0 || C == 0)
        return 0;
    auto at = [&](std::size_t r, std::size_t c) { return cv::Point2d(grid[r][c].x, grid[r][c].y); };
    // The grid's turn from its outer rows (or, for a single column, its outer columns).
    cv::Point2d along(1, 0);
    if (C >= 2) {
        along = (at(0, C - 1) - at(0, 0)) + (at(R - 1, C - 1) - at(R - 1, 0));
    } else if (R >= 2) {
        const cv::Point2d down = at(R - 1, 0) - at(0, 0);
        along = {-down.y, down.x};
    }
    const double length = std::hypot(along.x, along.y);
    along = length > 0 ? along / length : cv::Point2d(1, 0);
    const cv::Point2d down(-along.y, along.x);
    const cv::Point2d halfAlong = along * (patchWidth / 2);
    const cv::Point2d halfDown = down * (patchHeight / 2);
    auto corner = [](cv::Point2d p) { return cv::Point(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); };
    double moved = 0;
    for (auto& row : grid)
        for (GridCell& cell : row) {
            if (cell.state != 1)
                continue;
            const cv::Point2d centre(cell.x, cell.y);
            const Quadrilateral box = {corner(centre - halfAlong - halfDown), corner(centre - halfAlong + halfDown),
                                       corner(centre + halfAlong + halfDown), corner(centre + halfAlong - halfDown)};
            const auto measured = measurePatchCentre(box);
            if (!measured)
                continue;
            const cv::Point placed(static_cast<int>(std::lround(measured->x)), static_cast<int>(std::lround(measured->y)));
            moved = std::max(moved, std::hypot(measured->x - cell.x, measured->y - cell.y));
            cell.x = placed.x;
            cell.y = placed.y;
        }
    return moved;
}

} // namespace kandrel::vision
