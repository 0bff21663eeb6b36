// The chart-layout table and where the patches of a loaded measurement land in a chart.
#include "chart/definition/ChartLayoutNames.h"
#include "chart/measuring/PatchOrder.h"
#include "evaluation/core/ReferenceFile.h"

#include "../LibraryHome.h"

#include <kandrel/exchange.h>
#include <kandrel/records.h>
#include <kandrel/target.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

struct Record {
    Record(int columns, int rows, int pages)
    {
        target.Patches_X = columns;
        target.Patches_Y = rows;
        target.Number_of_Pages = pages;
        target.Number_of_Patches = columns * rows * pages;
        target.Current_Page = 1;
        EXPECT_EQ(Zudiruv_InitTarget(&target), 1);
    }
    ~Record() { Zudiruv_FreeTarget(&target); }
    const ZudiruvData& patch(int page, int row, int column) const
    {
        return target.Row_Table[page * target.Patches_Y + row][column];
    }
    ZudiruvTarget target{};
};

// n rows with L* = 10 + row index, so a patch tells which row it came from.
std::unique_ptr<ReferenceFile> dataSet(int n)
{
    auto data = std::make_unique<ReferenceFile>();
    for (int i = 0; i < n; ++i) {
        auto set = std::make_unique<ReferenceFileSet>(data.get());
        set->labL = 10 + i;
        set->labA = 1;
        set->labB = 2;
        double spectrum[ReferenceFileSet::SpectrumSize];
        for (double& v : spectrum)
            v = 0.01 * i;
        set->setSpectrum(spectrum);
        data->sets.push_back(std::move(set));
    }
    return data;
}

} // namespace

TEST(ChartLayoutNames, TwentyFourNamesLookedUpExactly)
{
    EXPECT_EQ(chartLayoutNames.size(), 24u);
    EXPECT_STREQ(chartLayoutNames[0], " ");
    EXPECT_STREQ(chartLayoutNames[DefaultChartLayout], "QUENVARI - Horizontal (default)");
    EXPECT_EQ(chartLayoutIndex("Onyx"), 6);
    EXPECT_EQ(chartLayoutIndex("Onyx "), -1);
    EXPECT_EQ(chartLayoutIndex("onyx"), -1);
    EXPECT_EQ(chartLayoutIndex("PrismaProfiler QUENVARI - Horizontal (default)"), 23);
    EXPECT_TRUE(QString(chartLayoutNames[23]).contains(chartLayoutNames[1]));

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QApplication app(argc, argv);
    QComboBox box;
    for (const char* layout : chartLayoutNames)
        box.addItem(QString::fromLatin1(layout));
    EXPECT_EQ(box.count(), 24);
    EXPECT_EQ(box.itemText(0), " ");
    EXPECT_EQ(box.findText("QUENVARI - Horizontal (default)", Qt::MatchExactly), DefaultChartLayout);
}

TEST(PatchOrder, EveryLayoutFamilyPlacesAsItsOrderSays)
{
    using R = PatchOrderRule;
    // rule, index, columns, rows, pages -> page, row, column
    const std::vector<std::tuple<R, int, int, int, int, PatchCell>> cases = {
        {R::RowsLeftToRight, 0, 3, 2, 1, {0, 0, 0}},
        {R::RowsLeftToRight, 5, 3, 2, 1, {0, 1, 2}},
        {R::RowsLeftToRight, 6, 3, 2, 1, {1, 2, 0}}, // past the only page
        {R::RowsLeftToRight, 7, 3, 2, 2, {1, 0, 1}},
        {R::RowsRightToLeft, 0, 3, 2, 1, {0, 0, 2}},
        {R::RowsRightToLeft, 3, 3, 2, 1, {0, 1, 2}},
        {R::ColumnsLeftToRight, 6, 3, 2, 2, {1, 0, 0}},
        {R::ColumnsLeftToRight, 5, 3, 2, 2, {0, 1, 2}},
        {R::ColumnsLeftToRight, 3, 3, 2, 1, {0, 1, 1}},
        {R::ColumnsRightToLeft, 0, 3, 2, 1, {0, 0, 2}},
        {R::ColumnsRightToLeft, 6, 3, 2, 2, {1, 0, 2}},
    };
    for (const auto& [rule, index, columns, rows, pages, cell] : cases)
        EXPECT_EQ(patchCell(rule, index, columns, rows, pages), cell)
            << "rule " << int(rule) << " index " << index << " pages " << pages;
}

TEST(PatchOrder, DisplayAndLoadAgreeOnEveryNamedLayout)
{
    // The display compares without regard to case and gives unknown names rows left to right; a
    // loaded measurement needs the exact name. Wherever both know a name they agree.
    for (const char* name : chartLayoutNames) {
        const auto loaded = loadedMeasurementRule(QByteArray(name));
        if (loaded) {
            EXPECT_EQ(*loaded, displayRule(QString::fromLatin1(name))) << name;
        }
    }
    EXPECT_FALSE(loadedMeasurementRule(" "));
    EXPECT_FALSE(loadedMeasurementRule("PrismaProfiler QUENVARI - Horizontal (default)"));
    EXPECT_FALSE(loadedMeasurementRule("onyx"));
    EXPECT_EQ(displayRule("curve2"), PatchOrderRule::RowsRightToLeft);
    EXPECT_EQ(displayRule("anything"), PatchOrderRule::RowsLeftToRight);
}

TEST(PatchOrder, HorizontalDefaultFillsRowsAndStopsAfterTheLastPage)
{
    Record r(3, 2, 1);
    const auto data = dataSet(8);
    std::vector<std::tuple<int, int, int>> painted;
    ASSERT_TRUE(applyLayoutToMeasurement(r.target, *data, "QUENVARI - Horizontal (default)",
                                         [&](int page, int row, int column) { painted.emplace_back(page, row, column); }));
    ASSERT_EQ(painted.size(), 6u);
    EXPECT_EQ(painted.front(), std::make_tuple(1, 0, 0));
    EXPECT_EQ(painted.back(), std::make_tuple(1, 1, 2));
    EXPECT_EQ(r.patch(0, 1, 2).Lab_L, 15.0);
    EXPECT_EQ(r.patch(0, 1, 2).Measured, 1);
    EXPECT_DOUBLE_EQ(r.patch(0, 1, 2).Spectrum[40], 0.05);
    EXPECT_EQ(r.patch(0, 0, 1).Lab_a, 1.0);
}

TEST(PatchOrder, RightToLeftAndVerticalLayouts)
{
    {
        Record r(3, 2, 1);
        ASSERT_TRUE(applyLayoutToMeasurement(r.target, *dataSet(6), "QUENVARI - Horizontal (right left)"));
        EXPECT_EQ(r.patch(0, 0, 2).Lab_L, 10.0);
        EXPECT_EQ(r.patch(0, 1, 2).Lab_L, 13.0);
    }
    {
        Record r(3, 2, 2);
        ASSERT_TRUE(applyLayoutToMeasurement(r.target, *dataSet(12),
                                             "QUENVARI - Vertical (left - right), ProfileMaker Reference File"));
        EXPECT_EQ(r.patch(1, 0, 0).Lab_L, 16.0);
        EXPECT_EQ(r.patch(0, 1, 2).Lab_L, 15.0);
    }
}

TEST(PatchOrder, ByPositionUsesTheStoredCellAndStopsAtAPageBeyondTheChart)
{
    Record r(3, 2, 2);
    auto data = dataSet(3);
    // Row 0 has no position: page 1, row 0, column 0. Row 1 names page 3 of a two-page chart and ends
    // the placing, so row 2's valid position is not used.
    data->sets[1]->page = 3;
    data->sets[1]->locX = 1;
    data->sets[1]->locY = 1;
    data->sets[2]->page = 1;
    data->sets[2]->locX = 2;
    data->sets[2]->locY = 1;
    ASSERT_TRUE(applyLayoutToMeasurement(r.target, *data, "Agfa ColorTune"));
    EXPECT_EQ(r.patch(0, 0, 0).Lab_L, 10.0);
    EXPECT_EQ(r.patch(1, 1, 2).Measured, 0);
}

TEST(PatchOrder, UnknownLayoutWritesNothing)
{
    Record r(3, 2, 1);
    EXPECT_FALSE(applyLayoutToMeasurement(r.target, *dataSet(6), "Onyx "));
    EXPECT_EQ(r.patch(0, 0, 0).Measured, 0);
}

// A chart saved before every patch was read leaves the unread patches out of its CxF3 file; loaded
// back (to resume, or to look at), every read patch lands on its own cell and the unread ones stay
// unread, instead of the later patches moving up into the gaps.
// The device library writes the file, as the program has it initialised.
class PartialChartCxf : public LibraryHome {};

TEST_F(PartialChartCxf, EveryReadPatchLandsOnItsOwnCell)
{
    Record saved(3, 2, 2);
    std::strcpy(saved.target.File_Format, "QUENVARI - Horizontal (default)");
    saved.target.Save_CxF = 1;
    const std::vector<int> unread = {1, 6, 7, 8};
    for (int n = 0; n < 12; ++n) {
        ZudiruvData& patch = saved.target.Row_Table[n / 3][n % 3];
        if (std::find(unread.begin(), unread.end(), n) != unread.end())
            continue;
        patch.Lab_L = 10 + n;
        patch.Lab_a = 1;
        patch.Lab_b = 2;
        patch.Measured = 1;
    }
    const QByteArray stem = QFile::encodeName(home.filePath(QStringLiteral("partial")));
    ASSERT_LT(stem.size(), static_cast<int>(sizeof saved.target.Output_File_Name));
    std::strcpy(saved.target.Output_File_Name, stem.constData());
    std::strcpy(saved.target.Output_File_Name_Ext, "txt");
    ASSERT_EQ(Zudiruv_SaveTarget(&saved.target), 1);

    ReferenceFile data;
    ASSERT_TRUE(data.loadCxf((stem + ".cxf").toStdString()));
    ASSERT_EQ(data.sets.size(), 8u);
    Record loaded(3, 2, 2);
    ASSERT_TRUE(applyLayoutToMeasurement(loaded.target, data, "QUENVARI - Horizontal (default)", {}));
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const ZudiruvData& patch = loaded.patch(n / 6, n % 6 / 3, n % 3);
        if (std::find(unread.begin(), unread.end(), n) != unread.end()) {
            EXPECT_EQ(patch.Measured, 0);
        } else {
            EXPECT_NE(patch.Measured, 0);
            EXPECT_DOUBLE_EQ(patch.Lab_L, 10 + n);
        }
    }
}
