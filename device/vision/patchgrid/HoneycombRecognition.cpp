// Honeycomb charts: cell centres found by template matching against pattern_small.png, then the
// lattice completed from its longest rows, so that every grid position can snap onto a cell.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include "vision/ImageFiles.h"
#include "vision/RecognitionFiles.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kandrel::vision {

namespace {

// The match position is the template's top-left corner; the cell centre lies this far inside.
const cv::Point kTemplateCentre(15, 14);
// Applied after the scores are stretched to 0..1, so it is relative to the best and worst match of
// the image: raw scores from -0.2 to 0.8 put the limit at 0.65.
constexpr double kMatchThreshold = 0.85;
// Rows of a hexagonal lattice lie sin 60 degrees times the cell spacing apart, and neighbouring
// rows are shifted by half the spacing: 20 pixels give 17.3 and 10.
const double kSin60 = std::sin(std::numbers::pi / 3);
const double kCos60 = 0.5;

int Trunc(double v)
{
    return static_cast<int>(v);
}

int Rint(double v)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Whole part plus one when the fraction exceeds a half.
int RoundUpFromHalf(double v)
{
    const int whole = Trunc(v);
    return whole + (v - whole > 0.5 ? 1 : 0);
}

bool StrictlyInside(const std::array<cv::Point, 4>& region, cv::Point p)
{
    const std::vector<cv::Point> polygon(region.begin(), region.end());
    return cv::pointPolygonTest(polygon, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), false) == 1.0;
}

std::vector<cv::Point> Flatten(const PointRows& rows)
{
    std::vector<cv::Point> all;
    for (const auto& row : rows)
        all.insert(all.end(), row.begin(), row.end());
    return all;
}

} // namespace

void writePlainDebugImage(const cv::Mat& image, const std::string& folder, const std::string& name)
{
    std::string path = JoinPath(folder, name + ".jpg");
    if (path.size() > 255)
        path.resize(255);
    writeJpegImage(image, path);
}

void PatchGridRecognizer::writeCirclesDebugImage(const std::string& folder, const std::string& name,
                                                  const PointRows& rows, bool cycleColours) const
{
    // Tested before the clone, so the recognition steps can call this unconditionally without
    // copying the image when debug images are off.
    if (!debugImages)
        return;
    cv::Mat canvas = image.clone();
    const cv::Scalar cycle[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (const cv::Point& p : rows[i])
            cv::circle(canvas, p, 5, cycleColours ? cycle[i % 3] : cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
    writePlainDebugImage(canvas, folder, name);
}

// Moments of the hull, not of the contour, so dents in a blob do not pull its centre. Blobs
// without area, such as a single pixel or a straight line, are skipped because m00 is the divisor,
// so the result can be shorter than contours.
std::vector<cv::Point> hullCentres(const std::vector<std::vector<cv::Point>>& contours)
{
    std::vector<cv::Point> centres;
    for (const auto& contour : contours) {
        std::vector<cv::Point> hull;
        cv::convexHull(contour, hull, false, true);
        const cv::Moments m = cv::moments(hull);
        if (m.m00 == 0)
            continue;
        centres.emplace_back(Trunc(m.m10 / m.m00), Trunc(m.m01 / m.m00));
    }
    return centres;
}

// Measures the other five neighbours' angles from the first and asks that all six gaps round the
// circle be 60 degrees, give or take 12. Relative angles of 61, 119, 180, 242 and 300 leave gaps
// of 61, 58, 61, 62, 58 and 60, which pass.
bool isHexagonalNeighbourhood(cv::Point p, const std::vector<cv::Point>& neighbours)
{
    if (neighbours.size() != 6)
        return false;
    auto angle = [p](cv::Point q) { return std::atan2(static_cast<double>(q.y - p.y), static_cast<double>(q.x - p.x)); };
    std::vector<double> angles;
    for (std::size_t k = 1; k < 6; ++k) {
        double g = (angle(neighbours[0]) - angle(neighbours[k])) * 360.0 / (2 * std::numbers::pi);
        if (g < 0)
            g += 360.0;
        angles.push_back(g);
    }
    std::sort(angles.begin(), angles.end());
    // The 0 stands for the first neighbour and the 360 closes the circle back to it; without them
    // the first and last gaps would go untested.
    angles.insert(angles.begin(), 0.0);
    angles.push_back(360.0);
    for (std::size_t i = 1; i < angles.size(); ++i) {
        const double gap = angles[i] - angles[i - 1];
        if (gap < 48.0 || gap > 72.0)
            return false;
    }
    return true;
}

// Averages distances only round points with a complete hexagon of neighbours, so cells at the
// chart's edge and stray matches do not count. If no point has one, honeycombReference itself is
// returned.
double PatchGridRecognizer::estimateHoneycombSpacing(const std::vector<cv::Point>& points) const
{
    const double a = honeycombReference;
    double sum = 0;
    int count = 0;
    for (const cv::Point& p : points) {
        std::vector<cv::Point> neighbours;
        std::vector<double> distances;
        for (const cv::Point& q : points) {
            if (q == p)
                continue;
            const double d = pointDistance(p, q);
            // With a reference of 20 this takes distances between 16 and 24; the next ring of a
            // hexagonal lattice begins at about 34.6.
            if (d > 0.8 * a && d < 1.2 * a) {
                neighbours.push_back(q);
                distances.push_back(d);
            }
        }
        if (neighbours.size() == 6 && isHexagonalNeighbourhood(p, neighbours)) {
            for (double d : distances)
                sum += d;
            count += 6;
        }
    }
    return count > 0 ? sum / count : a;
}

PointRows organizeHoneycombRows(std::vector<cv::Point> points, double tolerance)
{
    // The same walk as the patch rows: each next point within half the tolerance of the last one.
    return groupIntoRows(std::move(points), tolerance);
}

// Fits a line to the row and moves the found centres onto it, then steps left to the image border,
// fills the gaps between centres and steps right to the other border, t pixels at a time.
std::vector<cv::Point> PatchGridRecognizer::fillHoneycombRow(std::vector<cv::Point> row, double t) const
{
    if (row.empty())
        return row;
    std::stable_sort(row.begin(), row.end(), [](cv::Point a, cv::Point b) { return a.x < b.x; });
    const double width = image.cols;
    double mx = 0;
    double my = 0;
    for (const cv::Point& p : row) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(row.size());
    my /= static_cast<double>(row.size());
    double cross = 0;
    double spread = 0;
    for (const cv::Point& p : row) {
        cross += (p.x - mx) * (p.y - my);
        spread += (p.x - mx) * (p.x - mx);
    }
    // A single centre, or several at one x, have no spread and take a horizontal line.
    const double s = spread > 0 ? cross / spread : 0.0;
    const double q = my - s * mx;
    const int h = Trunc(q);
    const int l = Trunc(width - 1.0);
    const int e = Trunc(s * (width - 1) + q);
    const double dx = l;
    const double dy = e - h;
    const double length = std::hypot(dx, dy);
    if (!(length > 0))
        return row;
    std::vector<cv::Point> projections;
    for (const cv::Point& p : row) {
        // Foot of the perpendicular as a share of the line from the left border to the right one.
        // For a level line at y = 50 in an image 101 wide, the point (30, 53) gives u = 0.3 and
        // lands on (30, 50).
        const double u = ((p.y - h) * dy + p.x * dx) / (length * length);
        projections.emplace_back(Rint(dx * u), h + Rint(dy * u));
    }
    const double stepX = dx / length * t;
    const double stepY = dy / length * t;
    std::vector<cv::Point> filled{projections.front()};
    // stepX has to exceed half a pixel: a smaller step rounds back to the same x, and the loop
    // would not end.
    for (;;) {
        const cv::Point next(Rint(filled.front().x - stepX), Rint(filled.front().y - stepY));
        if (next.x < 0)
            break;
        filled.insert(filled.begin(), next);
    }
    for (std::size_t i = 1; i < projections.size(); ++i) {
        const cv::Point previous = projections[i - 1];
        const double k = pointDistance(projections[i], previous);
        // A gap within 20 percent of t lies between direct neighbours. With t = 20, a gap of 61
        // rounds to 3 steps and gets two centres, while one of 10 rounds to 0 and gets none.
        if (k < 0.8 * t || k > 1.2 * t) {
            const int n = RoundUpFromHalf(k / t);
            for (int j = 1; j < n; ++j)
                filled.emplace_back(Rint(previous.x + j * stepX), Rint(previous.y + j * stepY));
        }
        filled.push_back(projections[i]);
    }
    for (;;) {
        const cv::Point next(Rint(filled.back().x + stepX), Rint(filled.back().y + stepY));
        if (next.x > width)
            break;
        filled.push_back(next);
    }
    return filled;
}

// The average slope is sum / n, so (sum, -n) is perpendicular to it and, as y grows downward,
// points up the image. Rows whose ends share one x have no slope and are skipped; with no row left
// the result is straight up.
cv::Point2d honeycombRowNormal(const PointRows& rows)
{
    double sum = 0;
    int n = 0;
    for (const auto& row : rows) {
        if (row.empty() || row.front().x == row.back().x)
            continue;
        sum += static_cast<double>(row.front().y - row.back().y) / (row.front().x - row.back().x);
        ++n;
    }
    const double length = std::hypot(sum, static_cast<double>(n));
    if (!(length > 0))
        return {0.0, -1.0};
    return {sum / length, -n / length};
}

std::vector<cv::Point> mergeRowPredictions(const std::vector<cv::Point>& before, const std::vector<cv::Point>& after)
{
    if (before.empty())
        return after;
    if (after.empty())
        return before;
    // Points are paired by index, which needs equal sizes; otherwise the prediction from the row
    // below stands alone.
    if (before.size() != after.size())
        return before;
    std::vector<cv::Point> merged;
    for (std::size_t i = 0; i < before.size(); ++i)
        merged.emplace_back(Rint((before[i].x + after[i].x) / 2.0), Rint((before[i].y + after[i].y) / 2.0));
    return merged;
}

// Takes the rows bottom first. Predictions start from rows that already held centres in the input,
// not from rows filled here, so rounding errors do not build up from row to row.
PointRows fillEmptyHoneycombRows(const PointRows& rows, cv::Point2d normal, double pitch, double halfSpacing)
{
    const cv::Point2d up = normal * pitch;
    // A row moved by `steps` pitches along the normal, shifted by half a cell when the parity differs.
    auto predict = [&](const std::vector<cv::Point>& source, int steps, bool shift) {
        cv::Point2d offset = up * static_cast<double>(steps);
        if (shift && source.size() > 0) {
            // d points from the row's last centre to its first, so the half cell goes left unless
            // that leaves the image. In a level row with halfSpacing 10, a first x of 14 moves to
            // 4, but 6 would reach -4 and goes to 16 instead.
            const cv::Point2d d(source.front() - source.back());
            const double length = std::hypot(d.x, d.y);
            cv::Point2d half = length > 0 ? d * (halfSpacing / length) : cv::Point2d(halfSpacing, 0);
            if (source.front().x + half.x < 0)
                half = -half;
            offset += half;
        }
        std::vector<cv::Point> moved;
        for (const cv::Point& p : source)
            moved.emplace_back(Rint(p.x + offset.x), Rint(p.y + offset.y));
        return moved;
    };
    PointRows out;
    const int count = static_cast<int>(rows.size());
    for (int j = 0; j < count; ++j) {
        if (!rows[static_cast<std::size_t>(j)].empty()) {
            out.push_back(rows[static_cast<std::size_t>(j)]);
            continue;
        }
        std::vector<cv::Point> before;
        std::vector<cv::Point> after;
        for (int h = j - 1; h >= 0; --h)
            if (!rows[static_cast<std::size_t>(h)].empty()) {
                // Every second row of the lattice lines up, so only an odd distance needs the
                // half-cell shift.
                before = predict(rows[static_cast<std::size_t>(h)], j - h, (j - h) % 2 != 0);
                break;
            }
        for (int i = j + 1; i < count; ++i)
            if (!rows[static_cast<std::size_t>(i)].empty()) {
                after = predict(rows[static_cast<std::size_t>(i)], -(i - j), (i - j) % 2 != 0);
                break;
            }
        out.push_back(mergeRowPredictions(before, after));
    }
    return out;
}

// Lays a line from the bottom middle of the image along the row normal. Its crossings with the
// rows give the row pitch, and the pitch tells how many empty rows to insert for prediction. The
// filled rows must come bottom first.
PointRows PatchGridRecognizer::buildHoneycombRows(const PointRows& filled, double t, const std::string& folder) const
{
    const int width = image.cols;
    const int height = image.rows;
    const cv::Point2d f = honeycombRowNormal(filled);
    const cv::Point s(width / 2, height);
    const cv::Point l(Rint(height * f.x + width / 2), Rint(height * f.y + height));
    std::vector<cv::Point> crossings;
    std::vector<std::size_t> crossingRows;
    for (std::size_t k = 0; k < filled.size(); ++k) {
        const auto& row = filled[k];
        if (row.empty())
            continue;
        const cv::Point2d n(l - s);
        const cv::Point2d r(row.back() - row.front());
        const double w = static_cast<float>(n.x * r.y - n.y * r.x);
        if (std::abs(w) < 1e-8)
            continue;
        const double u = ((row.front().x - s.x) * r.y - (row.front().y - s.y) * r.x) / w;
        crossings.emplace_back(Rint(u * n.x + s.x), Rint(u * n.y + s.y));
        // Rows without a usable crossing are skipped, so each crossing has to remember which
        // filled row it belongs to.
        crossingRows.push_back(k);
    }
    if (crossings.empty()) {
        appendEvaluationLine("   - No honeycomb row crosses the normal \n", folder);
        return {};
    }
    double m = t * kSin60;
    if (crossings.size() >= 2) {
        double sum = 0;
        int n = 0;
        for (std::size_t i = 1; i < crossings.size(); ++i) {
            const double d = pointDistance(crossings[i - 1], crossings[i]);
            // Only gaps of about one pitch are averaged: for t = 20 the ideal is 17.3 and
            // distances between 13.0 and 21.7 count, while the 35 left by a missing row does not.
            if (d > 0.75 * m && d < 1.25 * m) {
                sum += d;
                ++n;
            }
        }
        if (n > 0)
            m = sum / n;
    }
    if (debugImages) {
        cv::Mat canvas = image.clone();
        for (const cv::Point& c : crossings)
            cv::circle(canvas, c, 5, cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
        for (const auto& row : filled)
            if (!row.empty())
                cv::line(canvas, row.front(), row.back(), cv::Scalar(0, 0, 0), 1, cv::LINE_8);
        cv::line(canvas, s, l, cv::Scalar(0, 0, 0), 1, cv::LINE_8);
        writePlainDebugImage(canvas, folder, "_56_HCR_Normal_Intersections_");
    }
    // Rows run bottom first: below the first crossing lie empty rows down to the image's edge,
    // between crossings as many as the gaps hold, above the last one up to the top.
    PointRows rows{filled[crossingRows.front()]};
    const double down = -f.y * m;
    // The guard keeps the loop finite. In an image 1000 high, with the first crossing at 960 and a
    // step of 17.3, rows at 977.3 and 994.6 still fit, so two empty ones are added.
    if (down > 0)
        for (double y = crossings.front().y + down; y <= height; y += down)
            rows.insert(rows.begin(), std::vector<cv::Point>());
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const double d = pointDistance(crossings[k], crossings[k + 1]);
        // A gap of 52 at a pitch of 17.3 is three pitches wide, so two empty rows go in.
        if (d < 0.8 * m || d > 1.2 * m)
            rows.insert(rows.end(), static_cast<std::size_t>(std::max(RoundUpFromHalf(d / m) - 1, 0)),
                        std::vector<cv::Point>());
        rows.push_back(filled[crossingRows[k + 1]]);
    }
    const double up = f.y * m;
    if (up < 0)
        for (double y = crossings.back().y + up; y >= 0; y += up)
            rows.emplace_back();
    return fillEmptyHoneycombRows(rows, f, m, t * kCos60);
}

std::vector<cv::Point> PatchGridRecognizer::completeHoneycomb(const std::vector<cv::Point>& points,
                                                              const std::string& folder) const
{
    const double t = estimateHoneycombSpacing(points);
    const PointRows rows = organizeHoneycombRows(points, t * kSin60);
    writeCirclesDebugImage(folder, "_53_HCR_Organized_Rows_", rows, true);
    std::size_t longest = 0;
    for (const auto& row : rows)
        longest = std::max(longest, row.size());
    if (longest < 2)
        return {};
    PointRows kept;
    // With a longest row of 20, rows of 6 or fewer are left out. Where that leaves a gap between
    // kept rows, buildHoneycombRows predicts the row from its neighbours.
    for (const auto& row : rows)
        if (static_cast<double>(row.size()) > 0.3 * static_cast<double>(longest))
            kept.push_back(row);
    // 30 kept rows give 28.5, cut to 28, so the last two taken from the end are left to
    // prediction. One kept row gives 0, so at least two are needed.
    const int bottomCount = Trunc(0.95 * static_cast<double>(kept.size()));
    if (bottomCount < 1)
        return {};
    PointRows bottom;
    // Taken from the end of kept, because buildHoneycombRows wants the bottom row first.
    for (int i = 0; i < bottomCount; ++i)
        bottom.push_back(kept[kept.size() - 1 - static_cast<std::size_t>(i)]);
    writeCirclesDebugImage(folder, "_54_HCR_Bottom_Rows_", bottom, false);
    PointRows filled;
    for (const auto& row : bottom)
        filled.push_back(fillHoneycombRow(row, t));
    writeCirclesDebugImage(folder, "_55_HCR_Filled_Rows_", filled, false);
    const PointRows all = buildHoneycombRows(filled, t, folder);
    writeCirclesDebugImage(folder, "_57_HCR_All_Centers_", all, false);
    return Flatten(all);
}

std::vector<cv::Point> PatchGridRecognizer::recognizeHoneycomb(const std::array<cv::Point, 4>& region,
                                                               const std::string& folder) const
{
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    std::vector<std::uint8_t> bytes;
    if (readFileBytes(patternPath.c_str(), bytes) != 0 || bytes.empty())
        return {};
    cv::Mat pattern;
    std::string error;
    if (!DecodeImage(bytes, DecodeColour::Grey, pattern, error) || pattern.cols > grey.cols || pattern.rows > grey.rows)
        return {};
    cv::Mat score;
    cv::matchTemplate(grey, pattern, score, cv::TM_CCOEFF_NORMED);
    cv::normalize(score, score, 0, 1, cv::NORM_MINMAX);
    cv::Mat thresholded;
    cv::threshold(score, thresholded, kMatchThreshold, 255, cv::THRESH_BINARY);
    // The threshold leaves floating-point values, while findContours needs an 8-bit mask here.
    thresholded.convertTo(thresholded, CV_8U);
    if (debugImages)
        writePlainDebugImage(thresholded, folder, "_50_HCR_Template_Matching_Thresholding_");
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(thresholded, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return {};
    std::vector<cv::Point> centres = hullCentres(contours);
    // Has to come before the region test, which compares positions in the image and not template
    // corners.
    for (cv::Point& c : centres)
        c += kTemplateCentre;
    writeCirclesDebugImage(folder, "_51_HCR_Recognized_Honeycomb_Centers", {centres}, false);
    std::vector<cv::Point> inside;
    // Matches outside the region go before the lattice is completed, so that they cannot affect
    // the spacing or the rows.
    std::copy_if(centres.begin(), centres.end(), std::back_inserter(inside),
                 [&](cv::Point p) { return StrictlyInside(region, p); });
    if (inside.empty())
        return {};
    writeCirclesDebugImage(folder, "_52_HCR_Roi_Honeycomb_Centers", {inside}, false);
    const std::vector<cv::Point> all = completeHoneycomb(inside, folder);
    std::vector<cv::Point> result;
    // The completed rows span the whole width and height of the image, so the region has to be
    // applied a second time.
    std::copy_if(all.begin(), all.end(), std::back_inserter(result), [&](cv::Point p) { return StrictlyInside(region, p); });
    writeCirclesDebugImage(folder, "_58_HCR_Roi_All_Centers_", {result}, false);
    return result;
}

} // namespace kandrel::vision
