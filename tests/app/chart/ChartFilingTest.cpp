// Every table road files each patch under its own name: a chart of distinct patches laid face up as
// the manual-positioning page's picture shows (patch A1 at record corner A), its corners where the
// page puts them for a new job, measured on every table model by whole targets (fast and step) and
// line by line, then written as CGATS and read back by Little CMS. Every row must be nearest its own
// patch's truth.
#include "chart/positioning/ManualPositioningGeometry.h"
#include "chart/measuring/MeasuringLines.h"
#include "support/ChartTruth.h"
#include "support/SimulatedTable.h"

#include "kandrel/errors.h"
#include "kandrel/formats.h"
#include "kandrel/library.h"
#include "kandrel/lines.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace {

using tessora::test::Lab;

constexpr int kColumns = 6;
constexpr double kPatchMm = 10.0;
constexpr double kBound = 1.0;

enum class Road { Fast, Step, Lines };

struct FilingCase {
    const char* persona;
    Road road;
    int rows;
};

void PrintTo(const FilingCase& c, std::ostream* out)
{
    *out << c.persona << (c.road == Road::Fast ? " fast" : c.road == Road::Step ? " step" : " lines") << " " << c.rows
         << " rows";
}

// The page's table for the connected unit, without position offsets (the corners stay as taught).
PositioningTable connectedTable()
{
    PositioningTable table;
    table.model = QString::fromLatin1(static_cast<const char*>(Zudiruv_Get_s_pModel()));
    table.connectedQmx = table.qmxAnyCase();
    table.maxX = Zudiruv_Get_s_nXYTableMaxX();
    table.maxY = Zudiruv_Get_s_nXYTableMaxY();
    table.homeX = Zudiruv_Get_s_nXYTableHomeX();
    return table;
}

// The target at the page's default corners for a new job, and the simulator's sheet laid under it
// face up with its first patch at corner A: the sheet's own corners are the one of its first patch,
// the end of its first row (record corner B) and the end of its first column (record corner D).
void layAtThePageCorners(tessora::test::SimulatorProcess& sim, ZudiruvTarget& t, int rows)
{
    t.Patches_X = kColumns;
    t.Patches_Y = rows;
    t.Number_of_Pages = 1;
    t.Number_of_Patches = kColumns * rows;
    t.Target_Size_X = kColumns * kPatchMm;
    t.Target_Size_Y = rows * kPatchMm;
    t.Current_Page = 1;
    const auto corners = defaultRecordCorners(connectedTable(), t.Target_Size_X, t.Target_Size_Y);
    for (int k = 0; k < 4; ++k) {
        t.Corner_X[k] = corners[static_cast<std::size_t>(k)].x();
        t.Corner_Y[k] = corners[static_cast<std::size_t>(k)].y();
    }
    char line[160];
    std::snprintf(line, sizeof line, "chart %d %d %d %d %d %d %d %d", t.Corner_X[1], t.Corner_Y[1], t.Corner_X[0],
                  t.Corner_Y[0], t.Corner_X[3], t.Corner_Y[3], kColumns, rows);
    ASSERT_EQ(sim.Control(line), "ok");
}

// A sample name of a one-page chart: the row's letter and the column's number ("A1" is (0, 0)).
bool nameToPatch(const std::string& name, int& column, int& row)
{
    if (name.size() < 2 || !std::isupper(static_cast<unsigned char>(name[0])))
        return false;
    row = name[0] - 'A';
    column = std::atoi(name.c_str() + 1) - 1;
    return column >= 0;
}

// Reads the CGATS file back with Little CMS and checks every row against the chart's truths.
void expectEveryRowItsOwnPatch(tessora::test::SimulatorProcess& sim, const QString& path, int rows)
{
    std::vector<Lab> truth;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            truth.push_back(tessora::test::ChartPatchLab(sim, c, r));
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, QFile::encodeName(path).constData());
    ASSERT_NE(it8, nullptr) << path.toStdString();
    const int sets = static_cast<int>(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    EXPECT_EQ(sets, kColumns * rows);
    const int nameColumn = cmsIT8FindDataFormat(it8, "SAMPLE_NAME");
    const int l = cmsIT8FindDataFormat(it8, "LAB_L"), a = cmsIT8FindDataFormat(it8, "LAB_A"),
              b = cmsIT8FindDataFormat(it8, "LAB_B");
    ASSERT_GE(nameColumn, 0);
    ASSERT_TRUE(l >= 0 && a >= 0 && b >= 0);
    for (int set = 0; set < sets; ++set) {
        const char* text = cmsIT8GetDataRowCol(it8, set, nameColumn);
        const std::string name = text ? text : "";
        int column = -1, row = -1;
        ASSERT_TRUE(nameToPatch(name, column, row)) << name;
        ASSERT_TRUE(column < kColumns && row < rows) << name;
        const Lab measured{cmsIT8GetDataRowColDbl(it8, set, l), cmsIT8GetDataRowColDbl(it8, set, a),
                           cmsIT8GetDataRowColDbl(it8, set, b)};
        const auto nearest = std::min_element(truth.begin(), truth.end(), [&](const Lab& x, const Lab& y) {
            return tessora::test::DeltaEab(measured, x) < tessora::test::DeltaEab(measured, y);
        });
        const int found = static_cast<int>(nearest - truth.begin());
        EXPECT_EQ(found, row * kColumns + column)
            << name << " is nearest patch column " << found % kColumns << " row " << found / kColumns;
        EXPECT_LT(tessora::test::DeltaEab(measured, truth[static_cast<std::size_t>(row * kColumns + column)]), kBound)
            << name;
    }
    cmsIT8Free(it8);
}

class EveryTableRoad : public ::testing::TestWithParam<FilingCase> {
protected:
    EveryTableRoad() : sim(GetParam().persona) {}

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Zudiruv_Set_s_pZudiruvPath(QFile::encodeName(folder.path()).constData());
        ASSERT_TRUE(tessora::test::ConnectSimulatedTable(sim));
        Zudiruv_Set_s_nXYTablePositionOffsetX(0);
        Zudiruv_Set_s_nXYTablePositionOffsetY(0);
    }

    void TearDown() override
    {
        Zudiruv_Close();
        Zudiruv_CloseTcpConnection();
        Zudiruv_Set_s_nEnableSocket(0);
    }

    tessora::test::SimulatorProcess sim;
    QTemporaryDir folder;
};

TEST_P(EveryTableRoad, EveryCgatsRowIsItsOwnPatch)
{
    const FilingCase& c = GetParam();
    ZudiruvTarget t{};
    ASSERT_EQ(Zudiruv_ParseFile(&t, nullptr), 1);
    ASSERT_NO_FATAL_FAILURE(layAtThePageCorners(sim, t, c.rows));
    t.Fast_Measuring_Mode = c.road == Road::Step ? 0 : 1;
    ASSERT_EQ(Zudiruv_InitTarget(&t), 1);
    if (c.road == Road::Lines) {
        const QString model = QString::fromLatin1(static_cast<const char*>(Zudiruv_Get_s_pModel()));
        const int lines = MeasuringLines::lineCount(t, MeasuringLines::linesAreColumns(model, t));
        for (int line = 0; line < lines; ++line)
            ASSERT_EQ(Zudiruv_MeasureLine(&t, line), 1) << "line " << line << std::hex << " " << Zudiruv_ErrorGetLast();
    } else {
        ASSERT_EQ(Zudiruv_MeasureTarget(&t), 1) << std::hex << Zudiruv_ErrorGetLast();
    }
    const QString path = folder.filePath("chart.txt");
    ASSERT_EQ(Zudiruv_SaveTarget_Lab(&t, QFile::encodeName(path).constData()), 1);
    expectEveryRowItsOwnPatch(sim, path, c.rows);
    Zudiruv_FreeTarget(&t);
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, EveryTableRoad,
    ::testing::Values(FilingCase{"t50", Road::Fast, 4}, FilingCase{"t50", Road::Step, 4},
                      FilingCase{"t50", Road::Lines, 4}, FilingCase{"t100", Road::Fast, 4},
                      FilingCase{"t100", Road::Step, 4}, FilingCase{"t100", Road::Lines, 4},
                      FilingCase{"t40", Road::Fast, 4}, FilingCase{"t40", Road::Step, 4},
                      FilingCase{"t40", Road::Lines, 4}, FilingCase{"t40", Road::Fast, 1},
                      FilingCase{"t40", Road::Step, 1}, FilingCase{"t40", Road::Lines, 1},
                      FilingCase{"pivra", Road::Fast, 4}, FilingCase{"pivra", Road::Lines, 4},
                      FilingCase{"pivra", Road::Fast, 1}, FilingCase{"pivra", Road::Lines, 1},
                      FilingCase{"qmx", Road::Fast, 4}, FilingCase{"qmx", Road::Step, 4},
                      FilingCase{"qmx", Road::Lines, 4}));

} // namespace
