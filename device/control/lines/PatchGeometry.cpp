// Patch positions on the XY table: the patch grid in half-patch units mapped onto the chart's
// corner points, the handheld unit's millimetre grid, the recognised patch list, the corner
// correction from a found patch and the positions of repeated measurements within a patch.
#include "control/PatchGeometry.h"

#include "object/DebugMessage.h"
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/AffineTransform.h"
#include "util/CLocaleScope.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kandrel {

namespace {

// Turns a patch's column and row into table coordinates. GetPatchPosition picks one of four
// sources by model and recognition mode: a recognised list, a grid in the chart's own size, an
// affine map through three corners, or a rotated rectangle. The affine maps share a grid in which
// a patch is two units wide, so centres fall on odd numbers and edges on even ones.
// MeasurementPosition builds on the chosen position for repeats and hexagon rows, while
// CorrectCorners rewrites the corners that later lookups read.
constexpr int kA = 0, kB = 1, kC = 2, kD = 3;

// The affine map through three grid/table point pairs.
bool SolveGridMap(AffineMap& map, const double grid[3][2], const double table[3][2])
{
    // Each point fills the first two of three places and the third stays 0. The solver refuses
    // point sets that have no unique map, such as three grid points on one line.
    double source[9] = {}, target[9] = {};
    for (int i = 0; i < 3; ++i) {
        source[3 * i] = grid[i][0];
        source[3 * i + 1] = grid[i][1];
        target[3 * i] = table[i][0];
        target[3 * i + 1] = table[i][1];
    }
    return SolveAffineTransform(map.m, source, target) == 1;
}

// Rounds halves up for coordinates from zero upwards: 12.4 gives 12 and 12.5 gives 13.
int RoundedCoordinate(double v) { return static_cast<int>(v + 0.5); }

} // namespace

void AffineMap::Apply(double x, double y, double& outX, double& outY) const
{
    // The shift sits in m[6] and m[7]; each output takes its factors from every third element.
    outX = m[0] * x + m[3] * y + m[6];
    outY = m[1] * x + m[4] * y + m[7];
}

// Keeps later code from dividing by a zero count and from building a map on a grid without area.
bool HasGrid(const ZudiruvTarget& t) { return t.Patches_X >= 1 && t.Patches_Y >= 1; }

bool CornerMap(const ZudiruvTarget& t, int cornerDOffsetY, AffineMap& map)
{
    if (!HasGrid(t))
        return false;
    const double C2 = 2.0 * t.Patches_X, R2 = 2.0 * t.Patches_Y;
    // Grid column 0 lies at corner B and the last column ends at A, with D below A; corner C plays
    // no part. If B is at x = 0 and A at x = 1000 on a level chart of 10 columns, the centre of
    // column 0 is grid 1 of 20, so x = 50.
    const double grid[3][2] = {{0.0, 0.0}, {C2, 0.0}, {C2, R2}};
    const double table[3][2] = {{double(t.Corner_X[kB]), double(t.Corner_Y[kB])},
                                {double(t.Corner_X[kA]), double(t.Corner_Y[kA])},
                                {double(t.Corner_X[kD]), t.Corner_Y[kD] + double(cornerDOffsetY)}};
    return SolveGridMap(map, grid, table);
}

int RecognisedPosition(const ZudiruvTarget& t, int column, int row, int* x, int* y)
{
    const int C = t.Patches_X, R = t.Patches_Y;
    // Negative indices would read before the list.
    if (row < 0 || column < 0 || row > R - 1 || column > C - 1 || !t.Patch_Positions)
        return 0;
    // Each row is listed from its last column to its first. With 10 columns, row 2 occupies
    // entries 20 to 29: column 9 is entry 20 and column 0 is entry 29.
    const long index = static_cast<long>(C) * (row + 1) - column - 1;
    if (t.Patch_Position_Count > 0 && index >= t.Patch_Position_Count)
        return 0;
    *x = t.Patch_Positions[index].x;
    *y = t.Patch_Positions[index].y;
    return 1;
}

int HandheldPosition(const ZudiruvTarget& t, int column, int row, int* x, int* y)
{
    if (!HasGrid(t))
        return 0;
    const double C2 = 2.0 * t.Patches_X, R2 = 2.0 * t.Patches_Y;
    const double W = 100.0 * t.Target_Size_X, H = 100.0 * t.Target_Size_Y;
    const double grid[3][2] = {{0.0, 0.0}, {C2, 0.0}, {C2, R2}};
    // Columns run against x here. A size of 200 gives W = 20000; with 20 columns, the centre of
    // column 0 is one of 40 half patches from that end, so x = 19500.
    const double table[3][2] = {{W, 0.0}, {0.0, 0.0}, {0.0, H}};
    AffineMap map;
    if (!SolveGridMap(map, grid, table))
        return 0;
    double px = 0, py = 0;
    map.Apply(2.0 * column + 1, 2.0 * row + 1, px, py);
    *x = RoundedCoordinate(px);
    *y = RoundedCoordinate(py);
    return 1;
}

int CornerMapPosition(const ZudiruvTarget& t, int cornerDOffsetY, int column, int row, int* x, int* y)
{
    AffineMap map;
    if (!CornerMap(t, cornerDOffsetY, map))
        return 0;
    // In the last row of target type 1 the patches sit half a patch nearer to column 0: column 4
    // is looked up at grid 8 instead of 9.
    const bool halfEarlier = t.Target_Type == 1 && row == t.Patches_Y - 1;
    const double gx = halfEarlier ? 2.0 * column : 2.0 * column + 1;
    double px = 0, py = 0;
    map.Apply(gx, 2.0 * row + 1, px, py);
    *x = RoundedCoordinate(px);
    *y = RoundedCoordinate(py);
    return 1;
}

namespace {

struct Corners {
    int xA, yA, xB, yB, xC, yC;
};

// The rotated-rectangle rule on corners whose A-B edge runs along table x: patch columns from B
// towards A, rows from B towards C (C on the side of larger y).
void RotatedOnRowsAlongX(const Corners& k, double C, double R, int column, int row, int& x, int& y)
{
    // The length is taken without its sign; the side on which A lies is put back when x is formed
    // at the end.
    const double ax = std::abs(k.xA - k.xB), ay = k.yA - k.yB;
    const double ab = std::sqrt(ax * ax + ay * ay);
    double cx = k.xC - k.xB, cy = k.yC - k.yB;
    // A chart whose corner A lies left of B is worked on mirrored (x = xB - n): the column edge
    // is mirrored with the row edge, so that a turned chart keeps its angle. Square, cx is 0.
    if (k.xA - k.xB < 0)
        cx = -cx;
    const double bc = std::sqrt(cx * cx + cy * cy);
    // Distance from B to the patch centre along the row edge. An edge of 1000 with 10 columns puts
    // column 2 at 200 + 50 = 250; v does the same down the column edge.
    const double u = column * (ab / C) + 0.5 * ab / C;
    const double v = row * (bc / R) + 0.5 * bc / R;
    constexpr double kDegrees = 180.0 / M_PI;
    // The chart's angle is the mean of the angles shown by its two edges, so a small disagreement
    // between the corners is shared. With A 100 lower in y than B over a length of 1000, and C
    // shifted by 100 over 1000, both edges give about 5.7 degrees.
    const double phi = ((-std::atan2(ay, ax) * kDegrees + std::atan2(cx, cy) * kDegrees) / 2.0) / kDegrees;
    const double n = std::cos(phi) * u + std::sin(phi) * v;
    // The offset from B is cut to a whole number, not rounded, before it is added or subtracted.
    const int along = static_cast<int>(n);
    x = k.xA - k.xB < 0 ? k.xB - along : k.xB + along;
    y = k.yB + static_cast<int>(std::cos(phi) * v - std::sin(phi) * u);
}

} // namespace

int RotatedPosition(const ZudiruvTarget& t, int cornerCOffsetX, int cornerCOffsetY, int column, int row, int* x,
                    int* y)
{
    if (!HasGrid(t))
        return 0;
    const int xA = t.Corner_X[kA], yA = t.Corner_Y[kA], xB = t.Corner_X[kB], yB = t.Corner_Y[kB];
    const int xC = t.Corner_X[kC] + cornerCOffsetX, yC = t.Corner_Y[kC] + cornerCOffsetY;
    // The rule measures a chart laid with its rows along table x. One laid turned, its A-B edge
    // along table y (as the manual-positioning page lays it by default), is the same rule with the
    // table's axes exchanged; without that its rows would be read across the columns.
    if (std::abs(yA - yB) > std::abs(xA - xB)) {
        RotatedOnRowsAlongX({yA, xA, yB, xB, yC, xC}, t.Patches_X, t.Patches_Y, column, row, *y, *x);
        return 1;
    }
    RotatedOnRowsAlongX({xA, yA, xB, yB, xC, yC}, t.Patches_X, t.Patches_Y, column, row, *x, *y);
    return 1;
}

int RepeatStep(CZudiruvOperations& d, const ZudiruvTarget& t, int row, int column, int otherColumn, int otherRow,
               double out[2])
{
    int px = 0, py = 0, qx = 0, qy = 0;
    if (!d.GetPatchPosition(&t, column, row, &px, &py) || !d.GetPatchPosition(&t, otherColumn, otherRow, &qx, &qy))
        return 0;
    // Only the size of the difference counts, which lets a neighbour on either side supply the
    // step.
    const double dx = std::abs(qx - px), dy = std::abs(qy - py);
    const double spacing = t.Distance_of_Measurements_per_Patch_x / 10.0;
    const double C = t.Patches_X, R = t.Patches_Y;
    // Converts the spacing into table units by the ratio of patch distance to patch size. A stored
    // distance of 20 is 2.0; with patches 8 wide and centres 80 units apart the step is 2 / (8 /
    // 80) = 20. An axis on which the centres do not differ gets no step, which also avoids a
    // division by zero.
    out[0] = dx != 0.0 ? spacing / ((t.Target_Size_X / C) / dx) : 0.0;
    out[1] = dy != 0.0 ? spacing / ((t.Target_Size_Y / R) / dy) : 0.0;
    return 1;
}

namespace {

// Inside the chart, and the other index moved onto the chart: below 0 to 1, past the end to the
// one before the last.
bool InsideChart(const ZudiruvTarget& t, int row, int column)
{
    return row >= 0 && row <= t.Patches_Y - 1 && column >= 0 && column <= t.Patches_X - 1;
}

// With 10 columns, -1 becomes 1 and 10 becomes 8. Each is the edge patch's neighbour on the inner
// side, where the spacing can still be measured.
int OntoChart(int other, int count) { return other < 0 ? 1 : other > count - 1 ? count - 2 : other; }

} // namespace

int RepeatStepAlongRow(CZudiruvOperations& d, const ZudiruvTarget& t, int row, int column, int otherColumn,
                       double out[2])
{
    // On a refusal out is not written, so a caller that set it to zero gets no step.
    if (!InsideChart(t, row, column))
        return 0;
    return RepeatStep(d, t, row, column, OntoChart(otherColumn, t.Patches_X), row, out);
}

int RepeatStepAlongColumn(CZudiruvOperations& d, const ZudiruvTarget& t, int row, int column, int otherRow,
                          double out[2])
{
    if (!InsideChart(t, row, column))
        return 0;
    return RepeatStep(d, t, row, column, column, OntoChart(otherRow, t.Patches_Y), out);
}

} // namespace kandrel

using namespace kandrel;

namespace {

int CornerDOffsetY(const CZudiruvOperations& d)
{
    return d.Protocol.Caps.offsetsCornerD ? d.table.s_nXYTablePositionOffsetY : 0;
}

} // namespace

// The order of the tests matters: recognised positions take precedence over every computed grid,
// and the rotated rectangle serves models that match no earlier test. On a 0 return x and y are
// left untouched.
int CZudiruvOperations::GetPatchPosition(const ZudiruvTarget* target, int column, int row, int* x, int* y)
{
    if (!target || !x || !y)
        return 0;
    if (Protocol.Caps.networkUnit && (target->Use_AutoRecognition == 1 || target->Use_AutoRecognition == 2))
        return RecognisedPosition(*target, column, row, x, y);
    if (Protocol.Caps.handheld)
        return HandheldPosition(*target, column, row, x, y);
    if (Protocol.Caps.cornerMap)
        return CornerMapPosition(*target, CornerDOffsetY(*this), column, row, x, y);
    const bool offsetC = Protocol.Caps.offsetsCornerC;
    return RotatedPosition(*target, offsetC ? table.s_nXYTablePositionOffsetX : 0, offsetC ? table.s_nXYTablePositionOffsetY : 0,
                           column, row, x, y);
}

// Gives the unrounded centre from the corner map, whatever the model. Columns and rows are not
// checked against the chart, so centres outside it are extrapolated, and the half-patch shift of
// target type 1 is not applied.
int CZudiruvOperations::PatchCentre(const ZudiruvTarget* target, int column, int row, double* x, double* y)
{
    AffineMap map;
    if (!target || !x || !y || !CornerMap(*target, CornerDOffsetY(*this), map))
        return 0;
    map.Apply(2.0 * column + 1, 2.0 * row + 1, *x, *y);
    return 1;
}

namespace {

// Corner corrections go to the debug handler and the command log.
void LogCornerLine(const char* line)
{
    DebugMessage(line);
}

void ReportCorners(const char* tag, const ZudiruvTarget& t)
{
    char line[200];
    // The corners are written in the order D, A, C, B, not in the order of their indices.
    std::snprintf(line, sizeof line, "%s,%i,%i,%i,%i,%i,%i,%i,%i\n", tag, t.Corner_X[kD], t.Corner_Y[kD], t.Corner_X[kA],
                  t.Corner_Y[kA], t.Corner_X[kC], t.Corner_Y[kC], t.Corner_X[kB], t.Corner_Y[kB]);
    LogCornerLine(line);
}

} // namespace

int CZudiruvOperations::CorrectCorners(ZudiruvTarget* target, int column, int row, int foundX, int foundY)
{
    if (!target)
        return 0;
    ReportCorners("APP1", *target);
    const int C = target->Patches_X, R = target->Patches_Y;
    if (C < 10 || R < 1)
        return 0;
    // The anchors lie in the edge row farther from the found patch, which keeps the three points
    // well apart. With 30 rows, a patch in row 5 is paired with row 29 and one in row 20 with row
    // 0.
    const int g = row < R / 2 ? R - 1 : 0;
    const double gy = 2.0 * g + 1;
    double p1[2] = {}, p2[2] = {};
    // Ten columns to either side may lie off the chart, which PatchCentre allows. The two points
    // hold the anchor row where the present corners put it, while the found patch moves the rest.
    PatchCentre(target, column - 10, g, &p1[0], &p1[1]);
    PatchCentre(target, column + 10, g, &p2[0], &p2[1]);
    // The same points in half-patch units: 2 * (column - 10) + 1 is 2 * column - 19, and ten
    // columns the other way give 2 * column + 21.
    const double grid[3][2] = {{2.0 * column - 19, gy}, {2.0 * column + 21, gy}, {2.0 * column + 1, 2.0 * row + 1}};
    const double table[3][2] = {{p1[0], p1[1]}, {p2[0], p2[1]}, {double(foundX), double(foundY)}};
    AffineMap map;
    // With a single row, the anchors and the found patch lie on one grid line and no map exists;
    // the corners then stay as they were.
    if (!SolveGridMap(map, grid, table)) {
        LogCornerLine("Matrix not invertible\n");
        return 1;
    }
    const double C2 = 2.0 * C, R2 = 2.0 * R;
    const double corners[4][2] = {{C2, 0.0}, {0.0, 0.0}, {0.0, R2}, {C2, R2}}; // A, B, C, D
    // The new map is evaluated at the outer edges of the grid, using the same corner placement as
    // CornerMap, so the next lookup reproduces the corrected fit.
    for (int i = 0; i < 4; ++i) {
        double nx = 0, ny = 0;
        map.Apply(corners[i][0], corners[i][1], nx, ny);
        target->Corner_X[i] = static_cast<int>(std::lround(nx));
        target->Corner_Y[i] = static_cast<int>(std::lround(ny));
    }
    ReportCorners("APP2", *target);
    return 1;
}

int CZudiruvOperations::CheckPatchSize(ZudiruvTarget* target, int warn)
{
    if (!target || !HasGrid(*target))
        return 0;
    double sx = 0, sy = 0;
    if (target->Zudiruv_xy_version >= 2) {
        sx = target->Patch_Size_X_mm;
        sy = target->Patch_Size_Y_mm;
    } else {
        sx = target->Target_Size_X / target->Patches_X;
        sy = target->Target_Size_Y / target->Patches_Y;
    }
    const double limit = target->Measuring_Aperture + 1.5;
    // Both sides must be larger than the limit: with an aperture of 6 it is 7.5, so a patch of 8.0
    // by 7.5 is refused.
    if (sx > limit && sy > limit)
        return 1;
    if (warn == 1 && target->Patch_Size_Warning == 1) {
        char width[32], height[32], aperture[32];
        {
            const kandrel::CLocaleScope cLocale;
            std::snprintf(width, sizeof width, "%0.1f", sx);
            std::snprintf(height, sizeof height, "%0.1f", sy);
        }
        std::snprintf(aperture, sizeof aperture, "%i", target->Measuring_Aperture);
        kandrel::Report(Protocol, err::PatchTooSmall, {width, height, aperture});
        // Cleared after the report, so the operator is told once until the flag is set again; the
        // return value is not affected.
        target->Patch_Size_Warning = 0;
    }
    return 0;
}

int CZudiruvOperations::MeasurementPosition(const ZudiruvTarget* target, int row, int column, int xRepeat,
                                            int yRepeat, int* x, int* y)
{
    if (!target || !x || !y)
        return 0;
    int px = 0, py = 0;
    if (!GetPatchPosition(target, column, row, &px, &py))
        return 0;
    double s[2] = {}, t[2] = {}, h = 0.0, k = 0.0;
    const int N = target->Number_of_Measurements_per_Patch_x;
    if (N >= 2) {
        // Repeats are spread evenly about the centre: three give -1, 0 and 1, two give -0.5 and
        // 0.5. The sign also chooses which neighbour the step is measured against. If no step can
        // be found, s stays zero and the repeat falls on the centre.
        h = xRepeat - (N - 1) / 2.0;
        RepeatStepAlongRow(*this, *target, row, column, h > 0 ? column + 1 : column - 1, s);
    }
    const int M = target->Number_of_Measurements_per_Patch_y;
    if (M >= 2) {
        k = yRepeat - (M - 1) / 2.0;
        RepeatStepAlongColumn(*this, *target, row, column, k > 0 ? row + 1 : row - 1, t);
    }
    const int hex = target->Hexagon_Patch;
    // Odd rows of a hexagon chart move halfway towards the neighbour that hex selects: with
    // centres at 1000 and 1080 the patch is measured at 1040. The y value is taken over from the
    // neighbour in full. Recognised charts are left out of this shift.
    if (target->Use_AutoRecognition == 0 && (row % 2) != 0 && (hex == 1 || hex == -1)) {
        int qx = 0, qy = 0;
        if (GetPatchPosition(target, column - hex, row, &qx, &qy)) {
            px += (qx - px) / 2;
            py = qy;
        }
    }
    *x = static_cast<int>(t[0] * k + s[0] * h + px);
    *y = static_cast<int>(t[1] * k + s[1] * h + py);
    return 1;
}
