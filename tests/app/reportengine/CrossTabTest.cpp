// Cross-tab grids: cells, header and total cells, totals, sheets.
#include "ReportTestSupport.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"

#include <gtest/gtest.h>

namespace {

// Loads one template per test and checks the cross-tab grid that sits on a given page. A test
// picks its grid by page number, changes the grid's public fields and then calls buildMatrix,
// which fills the cell list; cell lookups and totals depend on that call having been made. Cell
// names are the letter f, the column, then the row, so "f10" is column 1 of row 0 and "f020" is
// column 0 of row 20. computeTotal handles one cell at a time from the values present at that
// moment, so inner cells are filled first and the grand total comes last.
class CrossTabTemplate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.loadReport(reportFixture("crosstab.xml"))); }
    RptCrossTabObject* grid(int page)
    {
        RptFieldObject* field = engine.getPage(page)->bandList.at(0)->fieldList.at(0);
        return field->crossTab();
    }
    static RptFieldObject* cell(RptCrossTabObject* grid, const char* name)
    {
        // A name that is not in the grid gives null, and the tests dereference the result
        // directly, so a misspelled name or a forgotten buildMatrix crashes instead of failing an
        // expectation.
        for (RptFieldObject* c : grid->cells)
            if (c->objectName() == QLatin1String(name))
                return c;
        return nullptr;
    }

    RptEngine engine;
};

} // namespace

TEST_F(CrossTabTemplate, DefaultGridHasTotalsInLastRowAndColumn)
{
    RptCrossTabObject* ct = grid(0);
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->colCount, 3);
    EXPECT_EQ(ct->rowHeight, 20);
    EXPECT_TRUE(ct->totalByRowVisible);
    EXPECT_TRUE(ct->totalByColVisible);
    ct->buildMatrix();
    ASSERT_EQ(ct->cells.size(), 9);
    EXPECT_TRUE(ct->built);
    // Cells are stored row by row. For k = 5 the column is 5 % 3 = 2 and the row 5 / 3 = 1, so the
    // name is "f21" and the rectangle starts at (200, 20).
    const QStringList names = {"f00", "f10", "f20", "f01", "f11", "f21", "f02", "f12", "f22"};
    for (int k = 0; k < 9; ++k) {
        const RptFieldObject* c = ct->cells[k];
        EXPECT_EQ(c->objectName(), names[k]);
        EXPECT_EQ(c->rect, QRect((k % 3) * 100, (k / 3) * 20, 100, 20)) << k;
        const bool total = k % 3 == 2 || k / 3 == 2;
        EXPECT_EQ(ct->isTotalField(c), total) << k;
        EXPECT_FALSE(ct->isHeaderField(c));
        EXPECT_EQ(c->alignment, total ? 132 : int(Qt::AlignLeft)) << k;
        EXPECT_EQ(c->backgroundColor, total ? QColor(200, 200, 200) : QColor(Qt::white)) << k;
    }
}

TEST_F(CrossTabTemplate, TotalsOfRowsColumnsAndTheGrandTotal)
{
    RptCrossTabObject* ct = grid(0);
    ct->buildMatrix();
    cell(ct, "f00")->value = "1";
    cell(ct, "f10")->value = "2.5";
    cell(ct, "f01")->value = "4";
    cell(ct, "f11")->value = "n/a"; // not a number: adds 0
    for (const char* name : {"f20", "f21", "f02", "f12"})
        ct->computeTotal(cell(ct, name));
    EXPECT_EQ(cell(ct, "f20")->value, "3.5");
    EXPECT_EQ(cell(ct, "f21")->value, "4");
    EXPECT_EQ(cell(ct, "f02")->value, "5");
    EXPECT_EQ(cell(ct, "f12")->value, "2.5");
    // The grand total adds the other totals of its row, 5 + 2.5, so "f02" and "f12" must have been
    // computed before it.
    ct->computeTotal(cell(ct, "f22"));
    EXPECT_EQ(cell(ct, "f22")->value, "7.5") << "the row total of the total row";

    cell(ct, "f00")->value = "1234567";
    cell(ct, "f01")->value = "0";
    ct->computeTotal(cell(ct, "f02"));
    EXPECT_EQ(cell(ct, "f02")->value, "1.23457e+06");
}

TEST_F(CrossTabTemplate, HeaderCaptionsAndColumnWidths)
{
    RptCrossTabObject* ct = grid(1);
    ASSERT_EQ(ct->columns.size(), 2);
    // 45 rows at 20 per sheet make sheets of rows 0-19, 20-39 and 40-44, hence three pages. It is
    // set before buildMatrix so that the cells of all the rows get made.
    ct->rowCount = 45;
    ct->buildMatrix();
    EXPECT_EQ(ct->rowsPerSheet(), 20);
    EXPECT_EQ(engine.getPage(1)->crossTabPageCount(), 3);
    EXPECT_EQ(cell(ct, "f00")->value, "A");
    EXPECT_EQ(cell(ct, "f10")->value, "B");
    EXPECT_TRUE(cell(ct, "f20")->value.isEmpty()) << "a total cell, no caption";
    EXPECT_TRUE(ct->isHeaderField(cell(ct, "f020"))) << "each sheet starts with a header row";
    EXPECT_EQ(cell(ct, "f020")->value, "A");
    EXPECT_EQ(cell(ct, "f00")->rect.width(), 40);
    EXPECT_EQ(cell(ct, "f10")->rect.left(), 40);
    EXPECT_EQ(cell(ct, "f10")->rect.width(), 100) << "the default width does not shrink";
    EXPECT_EQ(cell(ct, "f20")->rect.left(), 140);
    EXPECT_EQ(cell(ct, "f144")->rect.top(), 44 * 20);
    EXPECT_EQ(cell(ct, "f00")->backgroundColor, QColor(220, 220, 255));

    // A column total sums its own sheet; the header row is left alone.
    cell(ct, "f01")->value = "5";
    cell(ct, "f021")->value = "7";
    ct->computeTotal(cell(ct, "f00"));
    EXPECT_EQ(cell(ct, "f00")->value, "A");
    // Row 1 is on the first sheet and row 21 on the second, while this total is in row 44 on the
    // third, so 5 + 7 = 12 shows that the last row reaches across sheets.
    ct->computeTotal(cell(ct, "f044"));
    EXPECT_EQ(cell(ct, "f044")->value, "12") << "the last row totals every sheet";
}

TEST_F(CrossTabTemplate, ZeroRowHeightIsOneRowPerSheet)
{
    RptCrossTabObject* ct = grid(2);
    EXPECT_EQ(ct->rowHeight, 0);
    ct->rowCount = 4;
    ct->subtotalIsVisible = true;
    ct->buildMatrix();
    EXPECT_EQ(ct->rowsPerSheet(), 1);
    EXPECT_EQ(engine.getPage(2)->crossTabPageCount(), 1);
    for (RptFieldObject* c : ct->cells) {
        EXPECT_TRUE(ct->isTotalField(c)) << "every row ends a sheet";
        ct->computeTotal(c);
    }
}

TEST_F(CrossTabTemplate, EmptyGridMakesNoCells)
{
    RptCrossTabObject* ct = grid(0);
    ct->colCount = 0;
    ct->buildMatrix();
    EXPECT_TRUE(ct->cells.isEmpty());
    EXPECT_FALSE(ct->built);
}
