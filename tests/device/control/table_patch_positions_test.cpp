// Patch positions, corner correction, patch-size checks and repeat positions on the XY table.
#include "TestDevice.h"
#include "control/PatchGeometry.h"
#include "kandrel/table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Corners A (1000, 500), B (3000, 500), C (3000, 2500), D = A + C - B; 10 x 10 patches.
ZudiruvTarget Chart()
{
    // Value-initialised, so the fields not set here are zero, among them the options that single
    // tests switch on. Each patch spans 2000 / 10 = 200 table units.
    ZudiruvTarget t{};
    const int xs[4] = {1000, 3000, 3000, 1000}, ys[4] = {500, 500, 2500, 2500};
    std::memcpy(t.Corner_X, xs, sizeof xs);
    std::memcpy(t.Corner_Y, ys, sizeof ys);
    t.Patches_X = 10;
    t.Patches_Y = 10;
    t.Target_Size_X = 100.0;
    t.Target_Size_Y = 100.0;
    return t;
}

std::unique_ptr<CZudiruvOperations> Device(const char* model, int modelCode = 1000)
{
    auto d = MakeTestDevice();
    tessora::test::Identify(*d, {.model = model, .modelCode = modelCode});
    return d;
}

struct PositionCase {
    const char* name;
    const char* model;
    int targetType;
    // May lie outside the chart: the T40 cases ask for rows -1 and 10 of a chart whose rows are 0
    // to 9.
    int column, row;
    int x, y;
};

class PatchPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PatchPosition, CornerExamples)
{
    const PositionCase c = GetParam();
    auto d = Device(c.model);
    ZudiruvTarget t = Chart();
    t.Target_Type = c.targetType;
    int x = -1, y = -1;
    ASSERT_EQ(GetPatchPosition_d(&t, c.column, c.row, &x, &y, d.get()), 1);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Columns count from B towards A and rows from B towards C, and a position is the patch centre.
// Patch (0, 0) gives x = 3000 - 100 = 2900 and y = 500 + 100 = 600; patch (9, 9) gives 3000 - 1900
// = 1100 and 500 + 1900 = 2400. Target type 1 moves the last row alone by half a patch, from 2900
// to 3000. On the T40 the row before and the row after the chart continue the same spacing: 500 -
// 100 = 400 and 500 + 2100 = 2600.
INSTANTIATE_TEST_SUITE_P(
    Rules, PatchPosition,
    ::testing::Values(PositionCase{"qmx_first", "QMX", 0, 0, 0, 2900, 600},
                      PositionCase{"qmx_last", "QMX", 0, 9, 9, 1100, 2400},
                      PositionCase{"qmx_type1_last_row", "QMX", 1, 0, 9, 3000, 2400},
                      PositionCase{"qmx_type1_other_row", "QMX", 1, 0, 8, 2900, 2200},
                      PositionCase{"t40_row_before_chart", "Zudiruv T40", 0, 0, -1, 2900, 400},
                      PositionCase{"t40_row_after_chart", "Zudiruv T40", 0, 0, 10, 2900, 2600},
                      // Every other model: lengths and angle of the corner edges; axis-aligned
                      // charts land on the same centres.
                      PositionCase{"rotated_rule_first", "Zudiruv T100", 0, 0, 0, 2900, 600},
                      PositionCase{"rotated_rule_last", "Zudiruv T100", 0, 9, 9, 1100, 2400}),
    [](const auto& info) { return std::string(info.param.name); });

// A " T50" chart of 10 x 6 patches of 60 units, laid on the table in each way the corners can give:
// its rows from B towards A along table x (A left of B) or along table y (A below B, as the
// manual-positioning page lays it by default, or above it), its columns from B towards C, turned
// by a few degrees. Every position stays well inside its own patch.
TEST(PatchPosition, EveryLayOfTheCornerEdgesKeepsEachPatchInside)
{
    auto d = Device("Zudiruv T50", 50);
    // Without the offsets the result can be compared with the pure chart geometry computed below.
    d->table.s_nXYTablePositionOffsetX = 0;
    d->table.s_nXYTablePositionOffsetY = 0;
    constexpr int kColumns = 10, kRows = 6;
    constexpr double kPitch = 60.0, kBx = 3000.0, kBy = 1000.0;
    struct Lay {
        const char* name;
        double rowX, rowY, columnX, columnY; // unit directions B->A and B->C before the turn
    };
    for (const Lay& lay : {Lay{"A left of B", -1, 0, 0, 1}, Lay{"A below B", 0, 1, 1, 0}, Lay{"A above B", 0, -1, 1, 0}})
        for (const double degrees : {-5.0, 0.0, 5.0}) {
            // Both edge directions are turned by the same angle, so they stay perpendicular and of
            // length one. The projections at the end of the loop depend on that.
            const double a = degrees * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
            const double ux = lay.rowX * cs - lay.rowY * sn, uy = lay.rowX * sn + lay.rowY * cs;
            const double vx = lay.columnX * cs - lay.columnY * sn, vy = lay.columnX * sn + lay.columnY * cs;
            ZudiruvTarget t{};
            t.Patches_X = kColumns;
            t.Patches_Y = kRows;
            // Takes a point as distances along the two edges from B. Corners are whole table
            // units, so rounding alone can move each coordinate by up to half a unit.
            const auto corner = [&](int i, double u, double v) {
                t.Corner_X[i] = static_cast<int>(std::lround(kBx + u * ux + v * vx));
                t.Corner_Y[i] = static_cast<int>(std::lround(kBy + u * uy + v * vy));
            };
            corner(0, kColumns * kPitch, 0);              // A
            corner(1, 0, 0);                              // B
            corner(2, 0, kRows * kPitch);                 // C
            corner(3, kColumns * kPitch, kRows * kPitch); // D
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    const double u = (c + 0.5) * kPitch, v = (r + 0.5) * kPitch;
                    int x = 0, y = 0;
                    ASSERT_EQ(d->GetPatchPosition(&t, c, r, &x, &y), 1);
                    // Distance from the patch centre measured along the chart's own edges.
                    const double dx = x - (kBx + u * ux + v * vx), dy = y - (kBy + u * uy + v * vy);
                    // The error is split into its parts along the row and the column edge, so the
                    // limit means the same at each angle: a tenth of the 60 unit pitch, 6 units,
                    // where the patch edge is 30 units from the centre.
                    EXPECT_LT(std::abs(dx * ux + dy * uy), kPitch / 10)
                        << lay.name << " " << degrees << "° patch " << c << "," << r;
                    EXPECT_LT(std::abs(dx * vx + dy * vy), kPitch / 10)
                        << lay.name << " " << degrees << "° patch " << c << "," << r;
                }
        }
}

// The corners stay zero, as the grid follows from the target size alone. Each patch is 200 / 10 =
// 20 mm wide and 100 / 5 = 20 mm high, 2000 units each way. Column 0 lies at the far end, 20000 -
// 1000 = 19000, and column 9 at 1000; row 4 lies at 4.5 * 2000 = 9000.
TEST(PatchPosition, HandheldGridInHundredthsOfAMillimetre)
{
    auto d = Device("Zudiruv nox", 50);
    ZudiruvTarget t{};
    t.Patches_X = 10;
    t.Patches_Y = 5;
    t.Target_Size_X = 200.0;
    t.Target_Size_Y = 100.0;
    int x = 0, y = 0;
    ASSERT_EQ(d->GetPatchPosition(&t, 0, 0, &x, &y), 1);
    EXPECT_EQ(x, 19000);
    EXPECT_EQ(y, 1000);
    ASSERT_EQ(d->GetPatchPosition(&t, 9, 4, &x, &y), 1);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 9000);
}

TEST(PatchPosition, RecognisedListIsReadColumnReversedAndBounded)
{
    auto d = Device("Zudiruv Pvq 2");
    ZudiruvTarget t = Chart();
    t.Patches_X = 3;
    t.Patches_Y = 2;
    t.Use_AutoRecognition = 1;
    std::vector<ZudiruvPatchPosition> list(6);
    for (int i = 0; i < 6; ++i)
        list[i] = {100 * i, 10 * i};
    // The target holds a bare pointer into the vector, so the list has to outlive its use and must
    // not be resized meanwhile.
    t.Patch_Positions = list.data();
    t.Patch_Position_Count = 6;
    int x = -1, y = -1;
    ASSERT_EQ(d->GetPatchPosition(&t, 0, 0, &x, &y), 1); // entry C*(r+1) - c - 1 = 2
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 20);
    ASSERT_EQ(d->GetPatchPosition(&t, 2, 1, &x, &y), 1); // entry 3
    EXPECT_EQ(x, 300);
    // Column and row need their own bounds, since checking the list index is not enough: column -1
    // in row 0 gives 3 * 1 + 1 - 1 = 3, a valid entry that belongs to patch (2, 1).
    const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (const auto& [c, r] : outside)
        EXPECT_EQ(d->GetPatchPosition(&t, c, r, &x, &y), 0) << c << "," << r;
    // With recognition on, a missing list is refused; the chart's corners, which are still set, do
    // not step in.
    t.Patch_Positions = nullptr;
    EXPECT_EQ(d->GetPatchPosition(&t, 0, 0, &x, &y), 0);
}

TEST(PatchPosition, RefusesMissingOutputsAndEmptyGrids)
{
    auto d = Device("QMX");
    ZudiruvTarget t = Chart();
    int x = 0;
    EXPECT_EQ(d->GetPatchPosition(&t, 0, 0, &x, nullptr), 0);
    t.Patches_X = 0;
    int y = 0;
    EXPECT_EQ(d->GetPatchPosition(&t, 0, 0, &x, &y), 0);
    EXPECT_EQ(GetPatchPosition_d(&t, 0, 0, &x, &y, nullptr), 0);
}

TEST(CornerCorrection, FoundAtItsOwnPositionKeepsTheCorners)
{
    auto d = Device("QMX");
    ZudiruvTarget t = Chart();
    t.Patches_X = 20;
    const ZudiruvTarget before = t;
    double cx = 0, cy = 0;
    ASSERT_EQ(d->PatchCentre(&t, 12, 3, &cx, &cy), 1);
    // The casts cut off any fraction of the centre, hence the tolerance of one unit on the
    // corners.
    ASSERT_EQ(d->CorrectCorners(&t, 12, 3, static_cast<int>(cx), static_cast<int>(cy)), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(t.Corner_X[i], before.Corner_X[i], 1) << i;
        EXPECT_NEAR(t.Corner_Y[i], before.Corner_Y[i], 1) << i;
    }
}

TEST(CornerCorrection, ShiftedPatchMovesTheChartAndFewColumnsAreRefused)
{
    auto d = Device("QMX");
    ZudiruvTarget t = Chart();
    t.Patches_X = 20;
    double cx = 0, cy = 0;
    d->PatchCentre(&t, 12, 3, &cx, &cy);
    ASSERT_EQ(d->CorrectCorners(&t, 12, 3, static_cast<int>(cx), static_cast<int>(cy) + 40), 1);
    double nx = 0, ny = 0;
    d->PatchCentre(&t, 12, 3, &nx, &ny);
    EXPECT_NEAR(nx, cx, 1.0);
    EXPECT_NEAR(ny, cy + 40, 1.0) << "the corrected corners put the patch where it was found";

    ZudiruvTarget small = Chart(); // 10 columns is the least the correction takes
    small.Patches_X = 9;
    const ZudiruvTarget before = small;
    EXPECT_EQ(d->CorrectCorners(&small, 4, 3, 0, 0), 0);
    // A refused correction must leave the corners as they were, so the caller can go on with the
    // old ones.
    EXPECT_EQ(std::memcmp(small.Corner_X, before.Corner_X, sizeof small.Corner_X), 0);
}

// Globals, because CountError is a plain function with no object to keep a test's state in. A test
// has to reset the counter before it relies on it.
int g_errors = 0;
std::string g_lastError;
int CountError(const char* text)
{
    ++g_errors;
    g_lastError = text;
    return 1;
}

TEST(PatchSize, SmallPatchesWarnOncePerParsedTarget)
{
    auto d = Device("QMX");
    d->Protocol.ErrorHandler = CountError;
    g_errors = 0;
    ZudiruvTarget t = Chart();
    t.Zudiruv_xy_version = 1;
    t.Patches_X = 20; // 5 mm patches
    t.Patches_Y = 20;
    t.Measuring_Aperture = 4;
    t.Patch_Size_Warning = 1;
    // 100 mm over 20 patches gives 5.0 mm. Both calls return 0, but only one message is raised, so
    // the return value and not the message tells whether the patches are large enough.
    EXPECT_EQ(d->CheckPatchSize(&t, 1), 0);
    EXPECT_EQ(d->CheckPatchSize(&t, 1), 0);
    EXPECT_EQ(g_errors, 1);
    EXPECT_NE(g_lastError.find("0x302 Warning: Patch size (5.0mm x 5.0mm) too small for 4mm aperture."),
              std::string::npos)
        << g_lastError;

    t.Zudiruv_xy_version = 2; // explicit patch sizes
    t.Patch_Size_X_mm = 6.0;
    t.Patch_Size_Y_mm = 5.6;
    // The grid is still 20 by 20; the check now goes by the stated 6.0 by 5.6 mm, which is enough
    // for the 4 mm aperture.
    EXPECT_EQ(d->CheckPatchSize(&t, 1), 1);
}

TEST(RepeatPositions, LieSymmetricallyAroundThePatchCentre)
{
    auto d = Device("QMX");
    ZudiruvTarget t = Chart(); // 10 mm patches, 200 table units each: 20 units per mm
    t.Distance_of_Measurements_per_Patch_x = 20; // 2 mm
    int cx = 0, cy = 0;
    d->GetPatchPosition(&t, 4, 4, &cx, &cy);

    // The distance of 2 mm is 40 table units. Two measurements lie half of that to either side of
    // the centre, at -20 and +20; three lie at -40, 0 and +40.
    t.Number_of_Measurements_per_Patch_x = 2;
    int x = 0, y = 0;
    ASSERT_EQ(d->MeasurementPosition(&t, 4, 4, 0, 0, &x, &y), 1);
    EXPECT_EQ(x, cx - 20);
    EXPECT_EQ(y, cy);
    ASSERT_EQ(d->MeasurementPosition(&t, 4, 4, 1, 0, &x, &y), 1);
    EXPECT_EQ(x, cx + 20);

    t.Number_of_Measurements_per_Patch_x = 3;
    const int expected[3] = {cx - 40, cx, cx + 40};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(d->MeasurementPosition(&t, 4, 4, i, 0, &x, &y), 1);
        EXPECT_EQ(x, expected[i]) << i;
    }

    // Only the x distance is set in this test, yet the two measurements in y are spaced by the
    // same 40 units, which puts the second at +20.
    t.Number_of_Measurements_per_Patch_x = 1;
    t.Number_of_Measurements_per_Patch_y = 2;
    ASSERT_EQ(d->MeasurementPosition(&t, 4, 4, 0, 1, &x, &y), 1);
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy + 20);
}

TEST(RepeatPositions, HoneycombRowsShiftHalfAPatch)
{
    auto d = Device("QMX");
    ZudiruvTarget t = Chart();
    t.Hexagon_Patch = 1;
    int cx = 0, cy = 0, x = 0, y = 0;
    d->GetPatchPosition(&t, 4, 3, &cx, &cy);
    // MeasurementPosition takes the row before the column, the reverse of GetPatchPosition: this
    // is column 4 in row 3, the patch asked for just above. Columns run towards smaller x, so the
    // shift of +100, half of the 200 unit patch, points to column 3.
    ASSERT_EQ(d->MeasurementPosition(&t, 3, 4, 0, 0, &x, &y), 1);
    EXPECT_EQ(x, cx + 100) << "half a patch towards column 3";
    d->GetPatchPosition(&t, 4, 2, &cx, &cy);
    ASSERT_EQ(d->MeasurementPosition(&t, 2, 4, 0, 0, &x, &y), 1);
    EXPECT_EQ(x, cx) << "even rows stay";
}

} // namespace
