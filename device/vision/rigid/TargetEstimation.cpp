// Target estimation of the rigid recognizer: neighbouring patches linked, the target's axes and
// pitch measured, rows and columns assigned on a fitted lattice, missing border lines explained by
// the page's ignore lines, and the model grid fitted onto the patches with a similarity transform.
#include "vision/rigid/RigidTargetRecognizer.h"

#include "vision/VisionText.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace kandrel::vision {

namespace {

// The values index RigidPatch::neighbours and equal the numbers neighbourRelation returns, so a
// change of order here must also be made in that method. A negative entry in neighbours means that
// side has no link.
enum Side { Left = 0, Lower = 1, Right = 2, Upper = 3 };

// Rounds by the current floating-point mode, by default with ties to the even number: 2.5 gives 2
// and 3.5 gives 4.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

cv::Point Rounded(cv::Point2d p)
{
    return {RoundEven(p.x), RoundEven(p.y)};
}

// A zero vector comes back unchanged instead of being divided by zero, so the result then has
// length 0, not 1.
cv::Point2d Unit(cv::Point2d v)
{
    const double n = std::hypot(v.x, v.y);
    return n > 0 ? v / n : v;
}

// Without the distance, pointPolygonTest gives 1 inside, 0 on the outline and -1 outside, so a
// point on the outline counts as inside.
bool Inside(const RigidPatch& patch, cv::Point2d p)
{
    return cv::pointPolygonTest(patch.corners, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), false) >= 0;
}

double Distance(cv::Point2d a, cv::Point2d b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// Averages the unit directions of the links, turned so that they point to the right or to the
// upper neighbour whichever end stores them. A link stored at both ends enters twice with the same
// direction. Only the larger set is averaged; the other axis is built at right angles to it. Both
// outputs are (-1, -1) when the result is false.
bool estimateTargetAxes(const RigidPatchList& patches, cv::Point2d& horizontal, cv::Point2d& vertical)
{
    horizontal = vertical = {-1, -1};
    std::vector<cv::Point2d> across;
    std::vector<cv::Point2d> up;
    auto at = [&](int index) { return patches[static_cast<std::size_t>(index)].centroid; };
    for (const RigidPatch& p : patches) {
        if (p.neighbours[Left] >= 0)
            across.push_back(Unit(p.centroid - at(p.neighbours[Left])));
        if (p.neighbours[Right] >= 0)
            across.push_back(Unit(at(p.neighbours[Right]) - p.centroid));
        if (p.neighbours[Lower] >= 0)
            up.push_back(Unit(p.centroid - at(p.neighbours[Lower])));
        if (p.neighbours[Upper] >= 0)
            up.push_back(Unit(at(p.neighbours[Upper]) - p.centroid));
    }
    if (across.empty() && up.empty())
        return false;
    // Called only with the larger set, which has at least one entry after the check above, so the
    // size is not zero here.
    auto mean = [](const std::vector<cv::Point2d>& set) {
        cv::Point2d sum(0, 0);
        for (const cv::Point2d& v : set)
            sum += v;
        return Unit(sum / static_cast<double>(set.size()));
    };
    if (across.size() >= up.size()) {
        horizontal = mean(across);
        // Image y grows downwards, so up is negative y: horizontal (1, 0) gives vertical (0, -1),
        // and the other branch turns (0, -1) back into (1, 0).
        vertical = {horizontal.y, -horizontal.x};
    } else {
        vertical = mean(up);
        horizontal = {-vertical.y, vertical.x};
    }
    return true;
}

void fitLineLattice(const std::vector<int>& coordinates, int count, double pitch, std::vector<int>& lines,
                    std::vector<int>& nearest)
{
    lines.clear();
    nearest.clear();
    if (coordinates.empty() || count < 1)
        return;
    std::vector<int> sorted = coordinates;
    std::sort(sorted.begin(), sorted.end());
    const int low = sorted.front();
    const int high = sorted.back();
    std::vector<int> g(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        g[static_cast<std::size_t>(k)] = static_cast<int>((low - pitch) + k * pitch);
    // The search ends with the last line about one pitch above the highest coordinate. A lattice
    // that already reaches farther still gets one shift, because min_element below needs an entry
    // to point to.
    const int shifts = std::max(1, static_cast<int>(high + pitch - g.back()));
    std::vector<double> costs;
    costs.reserve(static_cast<std::size_t>(shifts));
    for (int s = 0; s < shifts; ++s) {
        double cost = 0;
        for (int p : coordinates)
            cost += std::abs(p - g[static_cast<std::size_t>(nearestValueIndex(g, p))]);
        costs.push_back(cost);
        for (int& line : g)
            ++line;
    }
    const int best = static_cast<int>(std::min_element(costs.begin(), costs.end()) - costs.begin());
    // The loop has moved the lines by `shifts` pixels in total, so this steps back to the best
    // position: with 100 shifts and best 50 each line moves by -50.
    for (int& line : g)
        line += best - shifts;
    lines = g;
    for (int p : coordinates)
        nearest.push_back(nearestValueIndex(g, p));
}

// Tells on which side of a the patch b lies, as a Side value, or -1. It steps one nominal pitch
// from each centre along that patch's own axis, and both steps must land in the other patch; one
// alone is not enough. Since + axisY leads to the upper neighbour, axisY has to point up in the
// image.
int RigidTargetRecognizer::neighbourRelation(const RigidPatch& a, const RigidPatch& b) const
{
    const double pv = separatorHeight + patchHeight;
    const double ph = separatorWidth + patchWidth;
    if (Inside(b, a.centroid + pv * a.axisY) && Inside(a, b.centroid - pv * b.axisY))
        return 3;
    if (Inside(b, a.centroid - pv * a.axisY) && Inside(a, b.centroid + pv * b.axisY))
        return 1;
    if (Inside(b, a.centroid - ph * a.axisX) && Inside(a, b.centroid + ph * b.axisX))
        return 0;
    if (Inside(b, a.centroid + ph * a.axisX) && Inside(a, b.centroid - ph * b.axisX))
        return 2;
    return -1;
}

// Tests each pair once and writes the link at both ends, with opposite sides. If two patches
// qualify for the same side, the later pair replaces the earlier link. The links are list indices,
// so the list must not be reordered or shortened while they are in use.
void RigidTargetRecognizer::linkNeighbours(RigidPatchList& patches) const
{
    // Only patches within about one diagonal pitch can be neighbours; farther pairs skip the tests.
    const double reach = 2 * std::hypot(patchWidth + separatorWidth, patchHeight + separatorHeight);
    for (std::size_t i = 0; i < patches.size(); ++i)
        for (std::size_t j = i + 1; j < patches.size(); ++j) {
            if (Distance(patches[i].centroid, patches[j].centroid) > reach)
                continue;
            const int r = neighbourRelation(patches[i], patches[j]);
            const int a = static_cast<int>(i);
            const int b = static_cast<int>(j);
            switch (r) {
            case 3:
                patches[i].neighbours[Upper] = b;
                patches[j].neighbours[Lower] = a;
                break;
            case 1:
                patches[i].neighbours[Lower] = b;
                patches[j].neighbours[Upper] = a;
                break;
            case 0:
                patches[i].neighbours[Left] = b;
                patches[j].neighbours[Right] = a;
                break;
            case 2:
                patches[i].neighbours[Right] = b;
                patches[j].neighbours[Left] = a;
                break;
            default:
                break;
            }
        }
}

// Takes the pitch as measured between linked centres, not the nominal one. A direction with more
// than one line needs at least one link, otherwise the result is false; a direction with a single
// line has no pitch and keeps -1.
bool RigidTargetRecognizer::estimatePatchDistances(const RigidPatchList& patches, double& horizontalDistance,
                                                   double& verticalDistance) const
{
    horizontalDistance = verticalDistance = -1;
    std::vector<double> across;
    std::vector<double> up;
    for (const RigidPatch& p : patches)
        for (int side = 0; side < 4; ++side) {
            const int n = p.neighbours[static_cast<std::size_t>(side)];
            if (n < 0)
                continue;
            const double d = Distance(p.centroid, patches[static_cast<std::size_t>(n)].centroid);
            (side == Left || side == Right ? across : up).push_back(d);
        }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double d : v)
            sum += d;
        return sum / static_cast<double>(v.size());
    };
    if (columns > 1) {
        if (across.empty())
            return false;
        horizontalDistance = mean(across);
    }
    if (rows > 1) {
        if (up.empty())
            return false;
        verticalDistance = mean(up);
    }
    return true;
}

// Turns the centres about the image centre until the target's axes run along the image's, then
// fits columns to the x values and rows to the y values independently. The image itself is turned
// only for the debug drawings.
void RigidTargetRecognizer::assignRowsAndColumns(const cv::Mat& image, RigidPatchList& patches, double tiltDegrees,
                                                 double horizontalDistance, double verticalDistance)
{
    // The sign is reversed so that the formula below makes the same turn as getRotationMatrix2D
    // does with tiltDegrees; otherwise the points would not lie on the turned debug image.
    const double theta = -tiltDegrees * CV_PI / 180.0;
    const double cx = (image.cols - 1) / 2.0;
    const double cy = (image.rows - 1) / 2.0;
    std::vector<int> xs;
    std::vector<int> ys;
    for (const RigidPatch& p : patches) {
        const double dx = p.centroid.x - cx;
        const double dy = p.centroid.y - cy;
        xs.push_back(static_cast<int>(std::cos(theta) * dx - std::sin(theta) * dy + cx));
        ys.push_back(static_cast<int>(std::cos(theta) * dy + std::sin(theta) * dx + cy));
    }
    cv::Mat turned;
    if (debugImages) {
        const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(static_cast<float>(cx), static_cast<float>(cy)), tiltDegrees, 1.0);
        cv::warpAffine(image, turned, m, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::Mat canvas = turned.clone();
        for (std::size_t i = 0; i < xs.size(); ++i)
            cv::circle(canvas, cv::Point(xs[i], ys[i]), 2, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
        writeDebugImage(canvas, "tilt_correction");
    }
    std::vector<int> columnLines;
    std::vector<int> nearestColumn;
    std::vector<int> rowLines;
    std::vector<int> nearestRow;
    // With a single column the distance is -1, which then only affects the range searched for that
    // one line; the same holds for a single row.
    fitLineLattice(xs, columns, horizontalDistance, columnLines, nearestColumn);
    fitLineLattice(ys, rows, verticalDistance, rowLines, nearestRow);
    for (std::size_t i = 0; i < patches.size() && i < nearestColumn.size() && i < nearestRow.size(); ++i) {
        const int column = nearestColumn[i];
        const int row = nearestRow[i];
        // A centre must lie within half a patch of both its lines, for example 10 pixels for a
        // width of 20. Otherwise the patch keeps the row and column it came with, and the later
        // steps skip it if those are negative.
        if (std::abs(xs[i] - columnLines[static_cast<std::size_t>(column)]) <= 0.5 * patchWidth
            && std::abs(ys[i] - rowLines[static_cast<std::size_t>(row)]) <= 0.5 * patchHeight) {
            patches[i].row = row;
            patches[i].column = column;
        }
    }
    if (debugImages) {
        cv::Mat canvas = turned.clone();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            cv::line(canvas, cv::Point(0, ys[i]), cv::Point(xs[i], ys[i]), cv::Scalar(0, 0, 255), 1, cv::LINE_8);
            cv::line(canvas, cv::Point(xs[i], 0), cv::Point(xs[i], ys[i]), cv::Scalar(255, 0, 0), 1, cv::LINE_8);
            cv::circle(canvas, cv::Point(xs[i], ys[i]), 2, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
        }
        for (int line : columnLines)
            cv::circle(canvas, cv::Point(line, 0), 3, cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
        for (int line : rowLines)
            cv::circle(canvas, cv::Point(0, line), 3, cv::Scalar(0, 255, 0), cv::FILLED, cv::LINE_8);
        writeDebugImage(canvas, "rows_and_columns_assignment");
        cv::Mat labels = image.clone();
        drawPatches(labels, patches, false, false, false, true);
        writeDebugImage(labels, "rows_and_columns_coords");
    }
}

// The lattice fit cannot tell which border lines were not found, so the indices may be off by
// whole lines. The ignore lines decide where the found block belongs; if they do not explain the
// gap, the result is false and no patch is changed.
bool RigidTargetRecognizer::compensateBorderLines(const cv::Mat& image, RigidPatchList& patches)
{
    int rmin = -1;
    int rmax = -1;
    int cmin = -1;
    int cmax = -1;
    for (const RigidPatch& p : patches) {
        if (p.row < 0 || p.column < 0)
            continue;
        rmin = rmin < 0 ? p.row : std::min(rmin, p.row);
        rmax = std::max(rmax, p.row);
        cmin = cmin < 0 ? p.column : std::min(cmin, p.column);
        cmax = std::max(cmax, p.column);
    }
    if (rmin < 0) {
        log("- No patches found on border rows");
        return false;
    }
    // The index offset that the page's ignore lines explain, or false.
    auto offset = [&](int low, int high, int count, int before, int after, const char* none, const char* compensating,
                      int& shift) {
        // Lines without a patch before and after the found range: with 6 rows and patches on rows
        // 1 to 4 this is 1 + (5 - 4) = 2.
        const int missing = low + (count - 1 - high);
        shift = 0;
        if (missing <= 0)
            return true;
        log(none);
        // In that example, 2 ignore lines after and none before shift by -1 to rows 0 to 3; 2
        // before and none after shift by 1 to rows 2 to 5; 1 on each side shifts by 0. With ignore
        // lines on both sides their sum must match exactly, while on one side alone more than
        // needed is accepted.
        if (before == 0 && after >= missing)
            shift = -low;
        else if (after == 0 && before >= missing)
            shift = missing - low;
        else if (missing == before + after)
            shift = before - low;
        else
            return false;
        log(compensating);
        return true;
    };
    int rowShift = 0;
    int columnShift = 0;
    if (!offset(rmin, rmax, rows, ignoreTop, ignoreBottom, "- No patches found on border rows",
                "- Compensating border rows with ignore lines", rowShift))
        return false;
    if (!offset(cmin, cmax, columns, ignoreLeft, ignoreRight, "- No patches found on border columns",
                "- Compensating border columns with ignore lines", columnShift))
        return false;
    // Uses the ranges from before the shift. Without missing lines both shifts are 0, so there is
    // nothing to move.
    const bool rowsMissing = rmin + (rows - 1 - rmax) > 0;
    const bool columnsMissing = cmin + (columns - 1 - cmax) > 0;
    if (!rowsMissing && !columnsMissing)
        return true;
    for (RigidPatch& p : patches)
        if (p.row >= 0 && p.column >= 0) {
            p.row += rowShift;
            p.column += columnShift;
        }
    if (debugImages) {
        cv::Mat canvas = image.clone();
        drawPatches(canvas, patches, false, false, false, true);
        writeDebugImage(canvas, "rows_and_columns_corrected");
    }
    return true;
}

// Fits the ideal grid to the assigned patches and maps all centres through the result, so patches
// that were not detected get a position too. The outputs are written only after both checks pass.
bool RigidTargetRecognizer::fitTarget(const RigidPatchList& patches, PointList& centres, TargetCorners& corners)
{
    // Centre of a patch in model coordinates, whose origin is the outer corner of patch (0, 0).
    auto model = [&](int r, int c) {
        return cv::Point2f(static_cast<float>((patchWidth + separatorWidth) * c + patchWidth / 2),
                           static_cast<float>((patchHeight + separatorHeight) * r + patchHeight / 2));
    };
    std::vector<cv::Point2f> from;
    std::vector<cv::Point2f> to;
    // The upper bounds matter as well as the negative check, because the border shift can change
    // the indices after the lattice fit.
    for (const RigidPatch& p : patches)
        if (p.row >= 0 && p.column >= 0 && p.row < rows && p.column < columns) {
            from.push_back(model(p.row, p.column));
            to.emplace_back(static_cast<float>(p.centroid.x), static_cast<float>(p.centroid.y));
        }
    cv::Mat inliers;
    cv::Mat m;
    // The transform has rotation, one common scale and a shift, so the grid cannot be sheared. A
    // patch counts as an inlier within a third of the smaller patch side. With no assigned patch
    // the call is skipped and the empty matrix leads to the failure below.
    if (!from.empty())
        m = cv::estimateAffinePartial2D(from, to, inliers, cv::RANSAC, std::min(patchWidth, patchHeight) / 3, 2000, 0.99,
                                        10);
    if (m.empty()) {
        log("- Target fitting failed: empty affine matrix");
        return false;
    }
    const double ratio = static_cast<double>(cv::countNonZero(inliers)) / static_cast<double>(from.size());
    // With 20 patches one outlier still passes (19/20 = 0.95); with 19 it already fails (18/19 is
    // about 0.947).
    if (ratio < 0.95) {
        log(Printf("- Target fitting failed: inlier ratio %f", ratio));
        return false;
    }
    std::vector<cv::Point2f> grid;
    // Rows outside and columns inside give the row-major order that the centres are promised in.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.push_back(model(r, c));
    std::vector<cv::Point2f> mapped;
    cv::transform(grid, mapped, m);
    for (const cv::Point2f& p : mapped)
        centres.push_back(Rounded(cv::Point2d(p)));
    // The order must stay that of TargetCorners, since the results are copied by index.
    const std::vector<cv::Point2f> modelCorners = {{0, 0},
                                                   {0, static_cast<float>(gridHeight)},
                                                   {static_cast<float>(gridWidth), static_cast<float>(gridHeight)},
                                                   {static_cast<float>(gridWidth), 0}};
    std::vector<cv::Point2f> mappedCorners;
    cv::transform(modelCorners, mappedCorners, m);
    for (std::size_t k = 0; k < 4; ++k)
        corners[k] = Rounded(cv::Point2d(mappedCorners[k]));
    return true;
}

// Runs the steps in a fixed order, each relying on the one before: links, axes, pitch, indices,
// border shift, fit. On failure the centres are empty and the corners all (-1, -1), because only a
// successful fit writes them.
bool RigidTargetRecognizer::estimateTarget(const cv::Mat& image, const RigidPatchList& patches, PointList& centres,
                                           TargetCorners& corners)
{
    centres.clear();
    corners.fill(cv::Point(-1, -1));
    if (patches.size() < 2) {
        log("- Insufficient number of found patches");
        return false;
    }
    // The steps below write links, rows and columns into the patches, so they work on a copy and
    // the caller's list stays as it is.
    RigidPatchList working = patches;
    linkNeighbours(working);
    if (debugImages) {
        cv::Mat canvas = image.clone();
        drawPatches(canvas, working, false, false, true, false);
        writeDebugImage(canvas, "neighbors");
    }
    cv::Point2d horizontal;
    cv::Point2d vertical;
    if (!estimateTargetAxes(working, horizontal, vertical)) {
        log("- Target axes estimation failed");
        return false;
    }
    // Angle from straight up in the image to the target's vertical axis, passed on below as
    // degrees.
    const double tilt = directedAngle({0, -1}, vertical);
    if (debugImages) {
        cv::Mat canvas = image.clone();
        const cv::Point2d origin(100, image.rows - 100);
        cv::line(canvas, Rounded(origin), Rounded(origin + horizontal * image.cols), cv::Scalar(0, 255, 0), 2, cv::LINE_8);
        cv::line(canvas, Rounded(origin), Rounded(origin + vertical * image.rows), cv::Scalar(0, 255, 0), 2, cv::LINE_8);
        writeDebugImage(canvas, "target_axes");
    }
    double horizontalDistance = -1;
    double verticalDistance = -1;
    if (!estimatePatchDistances(working, horizontalDistance, verticalDistance)) {
        log("- Patch distance estimation failed");
        return false;
    }
    assignRowsAndColumns(image, working, tilt, horizontalDistance, verticalDistance);
    if (!compensateBorderLines(image, working))
        return false;
    if (!fitTarget(working, centres, corners))
        return false;
    const cv::Scalar cornerColours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}};
    if (debugImages) {
        cv::Mat canvas = image.clone();
        for (const cv::Point& c : centres)
            cv::circle(canvas, c, 2, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
        for (std::size_t k = 0; k < 4; ++k)
            cv::circle(canvas, corners[k], 2, cornerColours[k], cv::FILLED, cv::LINE_8);
        writeDebugImage(canvas, "recognition_results");
    }
    TargetCorners refined;
    // Refinement is optional: it writes to its own variable, so when it fails the fitted corners
    // stay and the target still counts as found.
    if (refineCorners(image, corners, refined)) {
        corners = refined;
        if (debugImages) {
            cv::Mat canvas = image.clone();
            for (std::size_t k = 0; k < 4; ++k)
                cv::circle(canvas, corners[k], 2, cornerColours[k], cv::FILLED, cv::LINE_8);
            writeDebugImage(canvas, "target_corners_refined");
        }
    }
    return true;
}

} // namespace kandrel::vision
