// Completing the grid: border lines through the outer rows and columns, a line through every row
// and column, missing positions filled along them at the measured pitch; then the patch centres
// file and the final image.
#include "vision/patchgrid/PatchGridRecognizer.h"

#include "util/Utf8Files.h"
#include "vision/RecognitionFiles.h"
#include "vision/VisionText.h"
#include "vision/geometry/JpegWriter.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace kandrel::vision {

namespace {

// Cuts toward zero, so callers add 0.5 to round positive values. NaN and infinity have no defined
// int, which is why Run checks its intersections and pitch before converting them.
int Trunc(double v)
{
    return static_cast<int>(v);
}

bool Finite(const cv::Vec3d& v)
{
    // Parallel lines, or a line fitted through a single point, give an infinite or NaN
    // intersection.
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

using Grid = std::vector<std::vector<GridCell>>;

// One pass over a row (along x) or a column (along y). The pass writes the coordinate along its
// axis always, and the other coordinate and the state only when `full`.
struct Pass {
    const PatchGridRecognizer& r;
    const std::string& folder;
    Grid& grid;
    bool alongX;          // row pass
    // The pitch divides by this minus one, so it must be at least 2; allocateGrid starts a pass
    // only then.
    int expected;         // C for rows, R for columns
    bool full;            // the other coordinate and the state too
    bool setState;        // the state (row pass of charts with more than two columns, or a full column pass)

    // Stops a pass before it writes past the grid and logs which limit was reached. Run calls it
    // before each Set, since Cell indexes without a check.
    bool Check(int line, int index) const
    {
        const int R = static_cast<int>(grid.size());
        const int C = R ? static_cast<int>(grid[0].size()) : 0;
        const int row = alongX ? line : index;
        const int column = alongX ? index : line;
        if (column < C && row < R)
            return true;
        if (alongX)
            appendEvaluationLine(row >= R ? std::string("   - Too many Rows \n") : Printf("   - Too many patches in Row %i\n", row),
                                 folder);
        else
            appendEvaluationLine(column >= C ? std::string("   - Too many Column \n")
                                             : Printf("   - Too many patches in Column%i\n", column),
                                 folder);
        return false;
    }

    GridCell& Cell(int line, int index) const { return alongX ? grid[line][index] : grid[index][line]; }
    static int Along(cv::Point p, bool x) { return x ? p.x : p.y; }

    // Sets one cell; `other` is the other coordinate when known (found centres), else from the line.
    void Set(int line, int index, int value, int state, std::optional<int> other, const Line3& l) const
    {
        GridCell& cell = Cell(line, index);
        (alongX ? cell.x : cell.y) = value;
        // State 0 marks a found patch and 1 a filled-in one; placeFilledCells later moves only
        // those marked 1.
        if (setState)
            cell.state = state;
        if (!full)
            return;
        // Solves l[0] x + l[1] y + l[2] = 0 for the missing coordinate. With the row line (0.02,
        // -1, 100), x = 240 gives 104.8, and adding 0.5 before the cut makes it 105.
        const int o = other ? *other
                            : (alongX ? Trunc(-(l[0] / l[1]) * value - l[2] / l[1] + 0.5)
                                      : Trunc(-(l[1] / l[0]) * value - l[2] / l[0] + 0.5));
        (alongX ? cell.y : cell.x) = o;
    }

    // False on a failed check; `skipped` when the line's ends could not be found.
    bool Run(int line, const std::vector<cv::Point>& p, const Line3& first, const Line3& last, bool bordersKnown) const
    {
        const Line3 l = fitRegressionLine(p, alongX ? 'x' : 'y');
        const std::size_t k = p.size() - 1;
        cv::Point e1 = p.front();
        cv::Point e2 = p.back();
        // With known borders the line ends where it crosses them, which shows patches missing
        // beyond the outermost found ones. Otherwise the outermost found patches are the ends
        // themselves, and lead and trail come out as 0.
        if (bordersKnown) {
            const cv::Vec3d a = normalizeHomogeneous(crossProduct3(first, l));
            const cv::Vec3d b = normalizeHomogeneous(crossProduct3(last, l));
            if (!Finite(a) || !Finite(b)) {
                appendEvaluationLine(Printf("   - No border intersection of line %i\n", line), folder);
                return false;
            }
            e1 = {Trunc(a[0]), Trunc(a[1])};
            e2 = {Trunc(b[0]), Trunc(b[1])};
        }
        // A line whose end point sums to -3 (x + y + 1) is left out, as the allocation always did.
        if (e1.x + e1.y + 1 == -3 || e2.x + e2.y + 1 == -3)
            return true;
        // A line of expected patches has expected - 1 gaps: ends 900 pixels apart with 10 patches
        // give a pitch of 100.
        const double pitch = pointDistance(e1, e2) / (expected - 1);
        if (!(pitch > 0) || !std::isfinite(pitch)) {
            appendEvaluationLine(Printf("   - No pitch in line %i\n", line), folder);
            return false;
        }
        const int span = Along(p[k], alongX) - Along(p[0], alongX);
        // Rounds the span to whole pitches: at pitch 100 a span of 590 gives 5.4, cut to 5, plus 1
        // makes 6, and so a step of 98. The step is measured on the axis, the pitch along the
        // slanted line.
        const int divisor = Trunc((span - pitch / 2) / pitch) + 1;
        const int step = divisor != 0 ? span / divisor : 0;
        int index = 0;
        // Positions missing before the first found patch: 210 pixels from the end at pitch 100
        // gives 2.6, so two. They are written outermost first, so that index rises along the line.
        const int lead = Trunc((pointDistance(e1, p[0]) + pitch / 2) / pitch);
        for (int i = 0; i < lead; ++i) {
            if (!Check(line, index))
                return false;
            Set(line, index++, Trunc(Along(p[0], alongX) - (lead - i) * step + 0.5), 1, std::nullopt, l);
        }
        int between = 0;
        for (std::size_t j = 0; j < k; ++j) {
            // Patches missing between two found ones: at pitch 100 a distance of 100 gives 0.5, so
            // none, and 205 gives 1.55, so one, placed t = 102 further on when the line runs along
            // the axis.
            const int g = Trunc((pointDistance(p[j], p[j + 1]) - pitch / 2) / pitch);
            const int t = (Along(p[j + 1], alongX) - Along(p[j], alongX)) / (g + 1);
            if (!Check(line, index))
                return false;
            const int found = index;
            Set(line, index++, Along(p[j], alongX), 0, Along(p[j], !alongX), l);
            between += std::max(g, 0);
            for (int i = 1; i <= g; ++i) {
                if (!Check(line, index))
                    return false;
                const int base = alongX ? Cell(line, found).x : Cell(line, found).y;
                Set(line, index++, Trunc(i * t + base + 0.5), 1, std::nullopt, l);
            }
        }
        if (!Check(line, index))
            return false;
        const int lastFound = index;
        Set(line, index++, Along(p[k], alongX), 0, Along(p[k], !alongX), l);
        const int trail = Trunc((pointDistance(p[k], e2) + pitch / 2) / pitch);
        for (int i = 1; i <= trail; ++i) {
            if (!Check(line, index))
                return false;
            const int base = alongX ? Cell(line, lastFound).x : Cell(line, lastFound).y;
            Set(line, index++, Trunc(i * step + base + 0.5), 1, std::nullopt, l);
        }
        const int sum = lead + static_cast<int>(k + 1) + between + trail;
        const char* kind = alongX ? "Row" : "Col";
        appendEvaluationLine(Printf("   - %s index: %i, Found: %zu, Missing: (%i,%i,%i), Sum: %i%s", kind, line, k + 1,
                                    lead, between, trail, sum, alongX ? "\n" : ""),
                             folder);
        // A line with too few patches would leave cells unwritten, so the whole allocation stops
        // here.
        if (sum != expected) {
            const char* what = sum > expected ? "Too many" : "Not enough";
            if (alongX)
                appendEvaluationLine(Printf("   - %s patches detected in row %i: \n%i found, %i expected. \n", what, line,
                                            sum, expected),
                                     folder);
            else
                appendEvaluationLine(Printf("   - %s patches detected in column %i: %i found, %i expected.", what, line,
                                            sum, expected),
                                     folder);
            return false;
        }
        return true;
    }
};

// The pixel's red, green and blue; zero outside the image.
cv::Vec3b PixelAt(const cv::Mat& image, int x, int y)
{
    // Filled-in centres may lie outside the image, and at() must not be given such coordinates.
    if (x < 0 || y < 0 || x >= image.cols || y >= image.rows)
        return {0, 0, 0};
    // The channels come in the image's stored order, blue first, so the patch file writes index 2
    // as red.
    return image.at<cv::Vec3b>(y, x);
}

} // namespace

// Least squares line (a, b, c) with a x + b y + c = 0. Axis 'x' fits y over x for rows and 'y'
// fits x over y for columns, so an upright column has slope 0 and not an infinite one. The points
// (0, 10), (10, 12), (20, 14) give (0.2, -1, 10) for 'x'.
Line3 fitRegressionLine(const std::vector<cv::Point>& points, char axis)
{
    if (points.empty() || (axis != 'x' && axis != 'y'))
        return {0, 0, 0};
    double mx = 0;
    double my = 0;
    for (const cv::Point& p : points) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(points.size());
    my /= static_cast<double>(points.size());
    double cross = 0;
    double spread = 0;
    for (const cv::Point& p : points) {
        cross += (p.y - my) * (p.x - mx);
        spread += axis == 'x' ? (p.x - mx) * (p.x - mx) : (p.y - my) * (p.y - my);
    }
    // Points without spread along the axis, such as a single one, give 0 / 0 and a NaN line, which
    // Run rejects through Finite when it intersects the borders.
    const double slope = cross / spread;
    if (axis == 'x')
        return {slope, -1, my - slope * mx};
    return {-1, slope, mx - slope * my};
}

// The cross product of two lines in this form is their intersection: x = 50 as (-1, 0, 50) and y =
// 20 as (0, -1, 20) give (50, 20, 1).
cv::Vec3d crossProduct3(const Line3& a, const Line3& b)
{
    return a.cross(b);
}

cv::Vec3d normalizeHomogeneous(const cv::Vec3d& p)
{
    // Parallel lines have p[2] = 0, so the result has to pass Finite before it is used.
    return {p[0] / p[2], p[1] / p[2], 1.0};
}

// Fails at the first line that cannot be completed, before the patch file or the final image is
// written. On grids larger than two each way, the row pass settles x and the column pass y; the
// later steps only move cells.
bool PatchGridRecognizer::allocateGrid(const PointRows& rows, const PointRows& columns, const std::string& folder,
                                       Clock::time_point start) const
{
    const int R = target.Patches_Y;
    const int C = target.Patches_X;
    Grid grid(static_cast<std::size_t>(R), std::vector<GridCell>(static_cast<std::size_t>(C)));
    Line3 left{0, 0, 0};
    Line3 right{0, 0, 0};
    Line3 top{0, 0, 0};
    Line3 bottom{0, 0, 0};
    if (R >= 2 && C >= 2 && !rows.empty() && !columns.empty()) {
        auto widened = [&](std::vector<cv::Point> line, bool vertical, const char* message) {
            // One point has no direction, so a second is added one pixel further on. This is done
            // only where the line has two positions in all; a longer one keeps its single point,
            // and its fit gives NaN.
            if (line.size() == 1 && (vertical ? R == 2 : C == 2)) {
                appendEvaluationLine(message, folder);
                line.push_back(vertical ? line[0] + cv::Point(0, 1) : line[0] + cv::Point(1, 0));
            }
            return line;
        };
        left = fitRegressionLine(widened(columns.front(), true, "   - Left line assumed to be vertical \n"), 'y');
        right = fitRegressionLine(widened(columns.back(), true, "   - Right line assumed to be vertical \n"), 'y');
        top = fitRegressionLine(widened(rows.front(), false, "   - Top line assumed to be horizontal \n"), 'x');
        bottom = fitRegressionLine(widened(rows.back(), false, "   - Bottom line assumed to be horizontal \n"), 'x');
    }
    appendEvaluationLine("   - Start interpolation patches rows \n", folder);
    if (C > 2) {
        // With a single row no column pass follows, so this pass has to write y as well.
        const Pass rowPass{*this, folder, grid, true, C, R <= 2, true};
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!rowPass.Run(static_cast<int>(r), rows[r], left, right, R > 1))
                return false;
    }
    appendEvaluationLine("   - Start interpolation patches columns \n", folder);
    if (R >= 2) {
        // With one or two columns no row pass has run, so this one also writes x and the state.
        const Pass columnPass{*this, folder, grid, false, R, C <= 2, C <= 2};
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (!columnPass.Run(static_cast<int>(c), columns[c], top, bottom, C > 1))
                return false;
    }
    if (!honeycomb) {
        // The fill-in is pitch arithmetic in whole pixels; a missed patch's own edges place it as
        // exactly as the found ones.
        const double moved = placeFilledCells(grid);
        appendEvaluationLine(Printf("   - Largest correction of a filled-in centre: %.2f pixels\n", moved), folder);
    }
    appendEvaluationLine(Printf("   * Patches Sort and Allocation End: %f ms\n\n", MillisecondsSince(start)), folder);

    if (honeycomb) {
        // The region reaches half a patch beyond the corner cells' centres: a patch 40 wide
        // centred at x = 100 starts it at 80. It is taken here because the loop below moves those
        // cells.
        const double w = patchWidth / 2;
        const double h = patchHeight / 2;
        const GridCell& a = grid[0][0];
        const GridCell& b = grid[static_cast<std::size_t>(R - 1)][0];
        const GridCell& c = grid[static_cast<std::size_t>(R - 1)][static_cast<std::size_t>(C - 1)];
        const GridCell& d = grid[0][static_cast<std::size_t>(C - 1)];
        const std::array<cv::Point, 4> region = {cv::Point(Trunc(a.x - w), Trunc(a.y - h)),
                                                 cv::Point(Trunc(b.x - w), Trunc(b.y + h)),
                                                 cv::Point(Trunc(c.x + w), Trunc(c.y + h)),
                                                 cv::Point(Trunc(d.x + w), Trunc(d.y - h))};
        const auto honeycombStart = Clock::now();
        const std::vector<cv::Point> cells = recognizeHoneycomb(region, folder);
        if (cells.empty()) {
            appendEvaluationLine("   * Honeycomb recognition FAILED!", folder);
            return false;
        }
        appendEvaluationLine(Printf("   * Honeycomb recognition: %f ms\n\n", MillisecondsSince(honeycombStart)), folder);
        for (auto& row : grid)
            for (GridCell& cell : row) {
                double best = static_cast<double>(image.cols) * image.rows;
                cv::Point nearest(cell.x, cell.y);
                for (const cv::Point& p : cells) {
                    const double distance = pointDistance({cell.x, cell.y}, p);
                    if (distance < best) {
                        best = distance;
                        nearest = p;
                    }
                }
                cell.x = nearest.x;
                cell.y = nearest.y;
            }
    }

    // A file that cannot be opened is no failure: the writes are skipped and the allocation still
    // succeeds.
    std::FILE* file = OpenFileUtf8(JoinPath(folder, "patch_centers.txt").c_str(), "wb");
    if (file)
        WriteCrLf(file, "Patch_no, Pos_x, Pos_y, R,G,B \n");
    // The markers go on a copy, because the colours are read from image and would otherwise be
    // those of circles already drawn.
    cv::Mat canvas = image.clone();
    for (int c = 0; c < C; ++c) {
        // Numbers run up each column from the bottom row: with R = 10, r = 9 in the first column
        // is patch 1, r = 0 is patch 10, and r = 9 in the second column is patch 11.
        for (int r = R - 1; r >= 0; --r) {
            const GridCell& cell = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            const cv::Vec3b bgr = PixelAt(image, cell.x, cell.y);
            if (file)
                WriteCrLf(file, Printf("%i,%i,%i,%i,%i,%i\n", (c + 1) * R - r, cell.x, cell.y, bgr[2], bgr[1], bgr[0]));
            const cv::Point at(cell.x, cell.y);
            cv::circle(canvas, at, 5, cv::Scalar(255, 0, 255), cv::FILLED, cv::LINE_8);
            cv::circle(canvas, at, 10, cell.state == 0 ? cv::Scalar(0, 0, 255) : cv::Scalar(0, 255, 255), 3, cv::LINE_8);
            cv::putText(canvas, Printf("(%i/%i)", c, R - 1 - r), at + cv::Point(-40, 40), cv::FONT_HERSHEY_SIMPLEX, 1.0,
                        cv::Scalar(255, 0, 0), 1, cv::LINE_AA);
        }
    }
    if (file)
        std::fclose(file);
    writeJpegImage(canvas, JoinPath(folder, "_60_Final_Patches_Centers.jpg"));
    return true;
}

} // namespace kandrel::vision
