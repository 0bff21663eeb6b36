// Sorting the found patches into rows and columns: stray border lines removed, ignorable border
// lines repeated, the counts checked against the chart.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace kandrel::vision {

namespace {

// Groups points into lines along `along` (0 x, 1 y), joining each next point within half a patch
// of the last one added across that axis, so a tilted line is followed.
PointRows Group(std::vector<cv::Point> points, double extent, int along)
{
    // With along 0 the points run by x and are compared in y, which gives rows; with 1 the two
    // swap and give columns.
    auto key = [along](cv::Point p) { return along == 0 ? p.x : p.y; };
    auto across = [along](cv::Point p) { return along == 0 ? p.y : p.x; };
    // A line grows only towards larger keys, so the points have to be in order along it before the
    // scan. Equal keys keep their input order.
    std::stable_sort(points.begin(), points.end(), [&](cv::Point a, cv::Point b) { return key(a) < key(b); });
    PointRows lines;
    std::vector<bool> taken(points.size(), false);
    for (std::size_t first = 0; first < points.size(); ++first) {
        if (taken[first])
            continue;
        taken[first] = true;
        std::vector<cv::Point> line{points[first]};
        // Starting past `first` loses nothing: every earlier point has already been taken by its
        // own or an earlier line.
        for (std::size_t i = first + 1; i < points.size(); ++i) {
            // Compared with the last point added, not the first. With an extent of 40, centres at
            // 100, 115 and 130 form one line although the ends are 30 apart. The window is open,
            // so a step of exactly 20 starts another line.
            const double last = across(line.back());
            const double value = across(points[i]);
            if (!taken[i] && value > last - extent / 2 && value < last + extent / 2) {
                line.push_back(points[i]);
                taken[i] = true;
            }
        }
        lines.push_back(std::move(line));
    }
    // Lines were started in order of their first point along the axis. This puts rows top to
    // bottom and columns left to right by that first point, and the border handling relies on
    // front and back being the outermost lines.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const auto& a, const auto& b) { return across(a.front()) < across(b.front()); });
    return lines;
}

// cv::Point has no ordering of its own, and the maps below need one. Points with equal coordinates
// count as one key.
struct PointOrder {
    bool operator()(cv::Point a, cv::Point b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};

// y = m x + q through a row's exact centres, or x = m y + q through a column's; none below three.
std::optional<std::pair<double, double>> FitLine(const std::vector<cv::Point2d>& points, bool alongX)
{
    if (points.size() < 3)
        return std::nullopt;
    // For a column the roles of x and y swap, so a nearly vertical line has a slope near 0 instead
    // of an unbounded one.
    double ma = 0;
    double mb = 0;
    for (const cv::Point2d& p : points) {
        ma += alongX ? p.x : p.y;
        mb += alongX ? p.y : p.x;
    }
    ma /= static_cast<double>(points.size());
    mb /= static_cast<double>(points.size());
    double cross = 0;
    double spread = 0;
    for (const cv::Point2d& p : points) {
        const double a = (alongX ? p.x : p.y) - ma;
        cross += a * ((alongX ? p.y : p.x) - mb);
        spread += a * a;
    }
    // All points at the same position along the line leave no slope to divide out.
    if (!(spread > 0))
        return std::nullopt;
    // Worked for a row (0,10), (10,11), (20,12): the means are 10 and 11, cross is 20 and spread
    // 200, so m = 0.1 and q = 11 - 0.1 * 10 = 10.
    const double m = cross / spread;
    return std::pair{m, mb - m * ma};
}

} // namespace

double refineFoundCentres(PointRows& rows, PointRows& columns, const CandidateList& patches,
                          const std::vector<std::optional<cv::Point2d>>& measured)
{
    // Both maps are keyed by the integer centre, the only link between a point in the rows or
    // columns and its patch.
    std::map<cv::Point, cv::Point2d, PointOrder> exact;
    std::map<cv::Point, cv::Point2d, PointOrder> measuredAt;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const cv::Moments m = cv::moments(patches[i]);
        // A quadrilateral without area has no centroid; dividing by m00 would fail.
        if (m.m00 == 0)
            continue;
        // Truncated, not rounded: the key must equal the integer centre held in the rows and
        // columns, or exactOf finds nothing and falls back to that integer point.
        const cv::Point key(static_cast<int>(m.m10 / m.m00), static_cast<int>(m.m01 / m.m00));
        // `measured` may be empty or shorter than the patches, hence the index test before the
        // access.
        const bool isMeasured = i < measured.size() && measured[i];
        // emplace keeps the first entry, so of two patches with the same integer centre the
        // earlier one counts.
        exact.emplace(key, isMeasured ? *measured[i] : cv::Point2d(m.m10 / m.m00, m.m01 / m.m00));
        if (isMeasured)
            measuredAt.emplace(key, *measured[i]);
    }
    auto exactOf = [&](cv::Point p) {
        const auto found = exact.find(p);
        return found != exact.end() ? found->second : cv::Point2d(p);
    };
    auto lines = [&](const PointRows& list, bool alongX) {
        // Maps each point to the fit of the line it lies on; points of a line too short to fit
        // hold an empty value.
        std::map<cv::Point, std::optional<std::pair<double, double>>, PointOrder> fitted;
        for (const auto& line : list) {
            std::vector<cv::Point2d> points;
            for (const cv::Point& p : line)
                points.push_back(exactOf(p));
            const auto fit = FitLine(points, alongX);
            for (const cv::Point& p : line)
                fitted.emplace(p, fit);
        }
        return fitted;
    };
    const auto rowLines = lines(rows, true);
    const auto columnLines = lines(columns, false);
    // New positions are collected first and applied at the end, because every lookup until then
    // goes by the old integer centre.
    std::map<cv::Point, cv::Point, PointOrder> moved;
    double departure = 0;
    for (const auto& [point, rowLine] : rowLines) {
        cv::Point2d at = exactOf(point);
        const auto column = columnLines.find(point);
        if (rowLine && column != columnLines.end() && column->second) {
            const auto [m, q] = *rowLine;
            const auto [s, r] = *column->second;
            // Putting y = m x + q into x = s y + r gives x (1 - s m) = s q + r. With m = 0.1, q =
            // 10, s = -0.1, r = 50: d = 1.01, x = 49 / 1.01 = 48.51 and y = 14.85, placed at (49,
            // 15). A d near 0 means nearly parallel lines, and the exact centre stays.
            const double d = 1 - s * m;
            if (std::abs(d) > 1e-9) {
                at.x = (s * q + r) / d;
                at.y = m * at.x + q;
            }
        }
        const cv::Point placed(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
        // Taken before rounding, so the rounding of `placed` does not count towards the tolerance.
        // Patches without a measured centre do not contribute.
        if (const auto m = measuredAt.find(point); m != measuredAt.end())
            departure = std::max(departure, std::hypot(at.x - m->second.x, at.y - m->second.y));
        moved.emplace(point, placed);
    }
    // Rows and columns are changed alike, so a patch keeps one identical point in both lists.
    for (PointRows* list : {&rows, &columns})
        for (auto& line : *list)
            for (cv::Point& p : line)
                if (const auto m = moved.find(p); m != moved.end())
                    p = m->second;
    return departure;
}

double PatchGridRecognizer::centreTolerance() const
{
    // Millimetres divided by millimetres per pixel: at 0.2 mm per pixel the limit is 1.25 pixels,
    // at 0.1 it would be 2.5 and is held at 2.
    return std::min(0.25 / resolution, 2.0);
}

std::pair<double, double> meanPatchSides(const CandidateList& patches)
{
    // Each patch adds its top and bottom edge to the width and its right and left edge to the
    // height, hence the factor 2 in `count`. The list must not be empty, or the means are 0 / 0.
    double width = 0;
    double height = 0;
    for (const Quadrilateral& q : patches) {
        width += pointDistance(q[0], q[3]) + pointDistance(q[1], q[2]);
        height += pointDistance(q[3], q[2]) + pointDistance(q[0], q[1]);
    }
    const double count = 2.0 * static_cast<double>(patches.size());
    return {width / count, height / count};
}

PointRows groupIntoRows(std::vector<cv::Point> centres, double meanHeight)
{
    // Neighbouring rows are told apart in y, so the patch height sets the joining window; columns
    // use the width.
    return Group(std::move(centres), meanHeight, 0);
}

PointRows groupIntoColumns(std::vector<cv::Point> centres, double meanWidth)
{
    return Group(std::move(centres), meanWidth, 1);
}

void PatchGridRecognizer::compensateIgnoredLines(PointRows& rows, PointRows& columns, const std::string& folder) const
{
    auto compensate = [&](PointRows& lines, int expected, int front, int back, const char* frontName, const char* backName) {
        const int found = static_cast<int>(lines.size());
        const int missing = expected - found;
        // Without a found line there is nothing to copy, and without an ignorable border a gap
        // stays for the caller's count checks.
        if (found == 0 || missing <= 0 || (front == 0 && back == 0))
            return;
        auto atFront = [&](int n) {
            // The copies carry the border line's own coordinates; no position is extrapolated.
            lines.insert(lines.begin(), static_cast<std::size_t>(n), lines.front());
            appendEvaluationLine(Printf("   - Compensating %i %s", n, frontName), folder);
        };
        auto atBack = [&](int n) {
            lines.insert(lines.end(), static_cast<std::size_t>(n), lines.back());
            appendEvaluationLine(Printf("   - Compensating %i %s", n, backName), folder);
        };
        if (back == 0) {
            // Never more than the ignorable count: with 10 expected, 7 found and 2 ignorable, two
            // are added and the list stays one short.
            atFront(std::min(missing, front));
        } else if (front == 0) {
            atBack(std::min(missing, back));
        } else if (missing == front + back) {
            // With both borders ignorable, lines are added only when every ignorable one is
            // missing. For 1 and 2, three missing give one in front and two behind; with two
            // missing the side could not be told, and nothing is added.
            atFront(front);
            atBack(back);
        }
    };
    // The names end in the line break because the evaluation text is written as it is.
    compensate(rows, target.Patches_Y, ignoreTop, ignoreBottom, "top rows\n", "bottom rows\n");
    compensate(columns, target.Patches_X, ignoreLeft, ignoreRight, "left columns\n", "right columns\n");
}

// Works in a fixed order: surplus border lines go first, then the centres are refined and checked
// against the tolerance, then ignorable lines are repeated from the refined ones, and only then
// are the counts judged and the grid allocated.
bool PatchGridRecognizer::sortAndAllocatePatches(const CandidateList& patches, const std::string& folder) const
{
    appendEvaluationLine("   * Patches Sort and Allocation Start \n\n", folder);
    const auto start = Clock::now();
    const int R = target.Patches_Y;
    const int C = target.Patches_X;
    const auto [meanWidth, meanHeight] = meanPatchSides(patches);
    std::vector<cv::Point> centres = contourCentres(patches);

    PointRows rows;
    PointRows columns;
    int removed = 0;
    // Each pass groups the remaining centres afresh, since removing a row also shortens or empties
    // columns. It ends because every pass either removes at least one centre or finds no surplus
    // in rows and columns.
    for (;;) {
        rows = groupIntoRows(centres, meanHeight);
        columns = groupIntoColumns(centres, meanWidth);
        const int nr = static_cast<int>(rows.size());
        const int nc = static_cast<int>(columns.size());
        const std::vector<cv::Point>* chosen = nullptr;
        const char* message = nullptr;
        // Candidates in the order first row, last row, first column, last column.
        struct Choice {
            const std::vector<cv::Point>* line;
            const char* message;
        };
        // The choices point into `rows` and `columns` and hold only until the next pass regroups
        // them.
        const Choice firstRow{&rows.front(), "   - Remove first row \n"};
        const Choice lastRow{&rows.back(), "   - Remove last row \n"};
        const Choice firstColumn{&columns.front(), "   - Remove first column \n"};
        const Choice lastColumn{&columns.back(), "   - Remove last column \n"};
        auto smallerOf = [](const Choice& first, const Choice& last) {
            // The border line with fewer patches is taken as the stray one; on a tie the last
            // goes.
            return first.line->size() < last.line->size() ? first : last;
        };
        std::optional<Choice> choice;
        if (nr > R && nc <= C) {
            choice = smallerOf(firstRow, lastRow);
        } else if (nc > C && nr <= R) {
            choice = smallerOf(firstColumn, lastColumn);
        } else if (nr > R && nc > C) {
            // With surplus in both directions the shortest of the four border lines goes, the
            // earliest on a tie; the next pass decides again.
            choice = firstRow;
            for (const Choice& c : {lastRow, firstColumn, lastColumn})
                if (c.line->size() < choice->line->size())
                    choice = c;
        }
        if (!choice)
            break;
        chosen = choice->line;
        message = choice->message;
        appendEvaluationLine(message, folder);
        appendEvaluationLine(Printf("   - Number of patches to remove:%zu\n", chosen->size()), folder);
        removed += static_cast<int>(chosen->size());
        const std::vector<cv::Point> gone = *chosen;
        // Centres are matched by coordinates, so any with the same position as a removed one goes
        // too.
        centres.erase(std::remove_if(centres.begin(), centres.end(),
                                     [&](cv::Point p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); }),
                      centres.end());
        // Another pass would have no front or back line to choose from.
        if (centres.empty())
            break;
    }
    if (centres.empty()) {
        appendEvaluationLine("   - Not all rows found \n", folder);
        return false;
    }
    if (removed > 0) {
        // Adding 0.5 before the cut rounds to whole percent: 95 of 96 patches give 98.96 and print
        // as 99.
        const int relative = R * C > 0 ? static_cast<int>(centres.size() * 100.0 / (R * C) + 0.5) : 0;
        appendEvaluationLine(Printf("   - Patches removed in chart: %i\n", removed), folder);
        appendEvaluationLine(Printf("   - Remaining number of patches: %zu\n", centres.size()), folder);
        appendEvaluationLine(Printf("   - Remaining number of patches relative (%%): %i\n", relative), folder);
    }
    appendEvaluationLine(Printf("   - Number of rows in chart: %i\n", R), folder);
    appendEvaluationLine(Printf("   - Number of rows found: %zu\n", rows.size()), folder);
    appendEvaluationLine(Printf("   - Number of columns in chart: %i\n", C), folder);
    appendEvaluationLine(Printf("   - Number of columns found: %zu\n", columns.size()), folder);

    // The full patch list is passed, removed ones included; only centres still in the rows are
    // looked up, so the others have no effect.
    const double departure = refineFoundCentres(rows, columns, patches, measurePatchCentres(patches));
    appendEvaluationLine(Printf("   - Largest departure of a measured centre from the grid: %.2f pixels\n", departure), folder);
    if (departure > centreTolerance()) {
        // Centres the grid cannot hold to within the tolerance would send the head onto separators.
        appendEvaluationLine("   - Patch centres not placed accurately \n", folder);
        return false;
    }
    compensateIgnoredLines(rows, columns, folder);
    // Repeated border lines count here and in the two-patch test below.
    const int nr = static_cast<int>(rows.size());
    const int nc = static_cast<int>(columns.size());
    auto fewerThanTwo = [](const PointRows& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.size() < 2; });
    };
    // The first condition met gives the logged reason. Too few rows fail only with more than two
    // columns, and too few columns only with more than two rows; narrower charts go on to
    // allocateGrid with the gap.
    const char* failure = nullptr;
    if (C > 2 && nr < R)
        failure = "   - Not all rows found \n";
    else if (nr > R)
        failure = "   - Too many rows found \n";
    else if (R > 2 && nc < C)
        failure = "   - Not all columns found \n";
    else if (nc > C)
        failure = "   - Too many columns found \n";
    else if (C > 2 && fewerThanTwo(rows))
        failure = "   - Not enough patches detected in row \n";
    else if (R > 2 && fewerThanTwo(columns))
        failure = "   - Not enough patches detected in column \n";
    if (failure) {
        appendEvaluationLine(failure, folder);
        return false;
    }
    return allocateGrid(rows, columns, folder, start);
}

} // namespace kandrel::vision
