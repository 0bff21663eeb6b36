// The two-colour patch table: square cells sized by the tighter direction, the tool tip texts,
// colour differences against the tolerance, and row clicks only while idle.
#include "analyzer/DualColorTable.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QTest>

#include <gtest/gtest.h>

// The program's main() (FlowLayoutTest.cpp) makes the application object.

namespace {

QColor pixel(DualColorTable& table, QPoint at)
{
    return table.grab().toImage().pixelColor(at);
}

} // namespace

TEST(DualColorTable, CellsAreSquareAndSizedByTheSmallerSide)
{
    struct Case {
        QSize widget;
        int cell;
    };
    for (const Case& c : {Case{{500, 1000}, 47}, Case{{100, 1000}, 18}, Case{{2000, 2000}, 90}, Case{{1000, 300}, 28}}) {
        DualColorTable table;
        table.setTableSize(10, 10);
        table.resize(c.widget);
        table.show();
        QApplication::processEvents();
        EXPECT_EQ(table.sizeHint(), QSize(10 * c.cell + 2, 10 * c.cell + 2)) << c.widget.width() << "x" << c.widget.height();
    }
}

TEST(DualColorTable, ToolTipTextsFollowTheCell)
{
    DualColorTable table;
    table.setTableSize(3, 2);
    DualColorTable::PatchReference lab{7, "A1", true};
    table.setPatchColors(0, 0, Qt::gray, "Lab: (50.2,-1.5,3.0)", DualColorTable::Lab{50.2, -1.5, 3.0}, lab);
    EXPECT_EQ(table.cell(0, 0)->toolTip, "Reference ID 7\nReference Name A1\n\nReference Data Lab: (50.2,-1.5,3.0)");
    table.setMeasuredColor(0, 0, Qt::darkGray, "Lab: (52.0,-1.0,2.0)");
    table.compareWithReference(0, 0, 52.0f, -1.0f, 2.0f, 2.0);
    EXPECT_EQ(table.cell(0, 0)->toolTip, "Reference ID 7\nReference Name A1\n\nReference Data Lab: (50.2,-1.5,3.0)"
                                          "\nMeasurement Data Lab: (52.0,-1.0,2.0)\ndelta E: 2.12"
                                          "\nRed triangle: the measured colour is far from the reference colour (difference 2.1).");
    EXPECT_TRUE(table.cell(0, 0)->outOfTolerance);

    // Device values as reference: no delta E in the tool tip, whatever was computed.
    DualColorTable::PatchReference cmyk{-1, "", false};
    table.setPatchColors(1, 0, Qt::cyan, "CMYK: (10.0,0.0,5.5,100.0)", std::nullopt, cmyk);
    table.setMeasuredColor(1, 0, Qt::blue, "Lab: (40.0,1.0,1.0)");
    table.setDeltaE(1, 0, 3.5f, 4.0f);
    EXPECT_EQ(table.cell(1, 0)->toolTip, "Reference Data CMYK: (10.0,0.0,5.5,100.0)\nMeasurement Data Lab: (40.0,1.0,1.0)");

    // Without a reference row the cell's own name stands.
    table.setReferenceColor(2, 1, Qt::white, "3|2");
    EXPECT_EQ(table.cell(2, 1)->toolTip, "Reference Name 3|2");
    table.setMeasuredColorOnly(2, 1, Qt::red, "Lab: (50.0,60.0,40.0)");
    EXPECT_EQ(table.cell(2, 1)->toolTip, "Reference Name 3|2\nMeasurement Data Lab: (50.0,60.0,40.0)");
    table.resetToSingleColor();
    EXPECT_EQ(table.cell(2, 1)->toolTip, "Reference Name 3|2");
}

// Large and small differences alike read as numbers with two decimals, never in exponent form.
TEST(DualColorTable, ToolTipDeltaEHasTwoDecimals)
{
    struct Case {
        float value;
        const char* shown;
    };
    for (const Case& c : {Case{100.0f, "delta E: 100.00"}, Case{131.36f, "delta E: 131.36"}, Case{0.3f, "delta E: 0.30"},
                          Case{4.0f, "delta E: 4.00"}}) {
        DualColorTable table;
        table.setTableSize(1, 1);
        table.setPatchColors(0, 0, Qt::gray, "Lab: (50.0,0.0,0.0)", DualColorTable::Lab{50.0, 0.0, 0.0},
                             DualColorTable::PatchReference{1, "A1", true});
        table.setMeasuredColor(0, 0, Qt::darkGray, "Lab: (40.0,0.0,0.0)");
        table.setDeltaE(0, 0, c.value, 200.0f);
        const QString tip = table.cell(0, 0)->toolTip;
        EXPECT_TRUE(tip.endsWith(QLatin1String("\n") + c.shown)) << tip.toStdString();
    }
}

TEST(DualColorTable, HoveringShowsTheCellsToolTipAsShownWhenRotated)
{
    DualColorTable table;
    table.setTableSize(2, 1);
    table.resize(200, 100);
    table.show();
    QApplication::processEvents();
    table.setReferenceColor(0, 0, Qt::white, "1|1");
    table.setReferenceColor(1, 0, Qt::white, "2|1");
    table.setRotated(true);
    // The left cell on screen is the chart's last column.
    QHelpEvent hover(QEvent::ToolTip, QPoint(40, 50), table.mapToGlobal(QPoint(40, 50)));
    QApplication::sendEvent(&table, &hover);
    EXPECT_EQ(QToolTip::text(), "Reference Name 2|1");
    QToolTip::hideText();
}

TEST(DualColorTable, ADifferenceEqualToTheToleranceIsNotFlagged)
{
    DualColorTable table;
    table.setTableSize(2, 2);
    table.setRotated(true, true); // differences are given by chart position, not by display
    table.setDeltaE(0, 1, 2.5f, 2.5f);
    EXPECT_FLOAT_EQ(table.cell(0, 1)->difference, 2.5f);
    EXPECT_FALSE(table.cell(0, 1)->outOfTolerance);
    table.setDeltaE(0, 1, 2.51f, 2.5f);
    EXPECT_TRUE(table.cell(0, 1)->outOfTolerance);
    table.setDeltaE(5, 5, 9.0f, 1.0f); // outside: nothing
    EXPECT_EQ(table.cell(5, 5), nullptr);
}

TEST(DualColorTable, TwoColoursSplitAlongTheDiagonalWithTheWarningTriangle)
{
    DualColorTable table;
    table.setTableSize(1, 1);
    table.resize(100, 100); // one cell of 90
    table.show();
    QApplication::processEvents();
    table.setPatchColors(0, 0, QColor(200, 0, 0), "RGB: (200,0,0)", DualColorTable::Lab{50, 0, 0});
    table.setMeasuredColor(0, 0, QColor(0, 0, 200), "");
    int column = -1, row = -1;
    ASSERT_TRUE(table.cellAt(QPoint(50, 50), &column, &row));
    const QRect r(5, 5, 90, 90);
    EXPECT_EQ(pixel(table, r.topLeft() + QPoint(10, 10)), QColor(200, 0, 0)) << "reference above the diagonal";
    EXPECT_EQ(pixel(table, r.bottomRight() - QPoint(10, 10)), QColor(0, 0, 200)) << "measured below it";
    table.compareWithReference(0, 0, 60.0f, 0.0f, 0.0f, 5.0);
    // The triangle's base runs along 80 % of the height.
    const QPoint onBase(r.left() + 45, r.top() + 1 + static_cast<int>(0.8 * 88));
    EXPECT_EQ(pixel(table, onBase), QColor(Qt::red));
    EXPECT_TRUE(table.hasMarkedCells()) << "the page's legend shows";
    table.setMarkerMode(0);
    table.update();
    EXPECT_NE(pixel(table, onBase), QColor(Qt::red));
    EXPECT_FALSE(table.hasMarkedCells()) << "no marks drawn, no legend";
}

TEST(DualColorTable, RowClicksSelectOnlyWhileIdle)
{
    DualColorTable table(nullptr, true);
    table.setTableSize(4, 4);
    table.resize(400, 400);
    table.show();
    QApplication::processEvents();
    int column = -1, row = -1;
    ASSERT_TRUE(table.cellAt(QPoint(200, 250), &column, &row));
    table.setRowSelectionEnabled(false); // a measurement runs
    QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(200, 250));
    EXPECT_EQ(table.selectedRow(), -1);
    table.setRowSelectionEnabled(true);
    QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(200, 250));
    EXPECT_EQ(table.selectedRow(), row);
    // 4 cells of 95 from 10: row 2 starts at 200, its frame runs one pixel inside, across the row.
    EXPECT_EQ(row, 2);
    for (int x : {20, 200, 380})
        EXPECT_EQ(pixel(table, QPoint(x, 201)), QColor(Qt::blue)) << x;
}

// A value list has no blank to wrap at: a cell breaks it after its commas rather than cutting it at
// both sides, and a cell too small for it even so shows its colour alone (the tool tip names it).
TEST(DualColorTable, AValueListWrapsAtItsCommasOrStaysOut)
{
    struct Case {
        int widgetSide;
        bool textShown;
    };
    for (const Case& c : {Case{70, true}, Case{20, false}}) {
        DualColorTable table;
        table.setTableSize(1, 1);
        table.setReferenceColor(0, 0, Qt::white, QStringLiteral("CMYK: (100.0,100.0,0.0,50.0)"));
        table.resize(c.widgetSide, c.widgetSide);
        table.show();
        QApplication::processEvents();
        const QImage image = table.grab().toImage();
        const QRect cell(1, 1, table.sizeHint().width() - 3, table.sizeHint().height() - 3);
        bool inkInside = false;
        bool inkAtTheSides = false;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            for (int x = cell.left() + 1; x < cell.right(); ++x) {
                const bool ink = image.pixelColor(x, y).lightness() < 200;
                inkInside = inkInside || ink;
                if (x == cell.left() + 1 || x == cell.right() - 1)
                    inkAtTheSides = inkAtTheSides || ink;
            }
        }
        EXPECT_EQ(inkInside, c.textShown) << c.widgetSide;
        EXPECT_FALSE(inkAtTheSides) << c.widgetSide << ": the text runs into the cell's sides";
    }
}

// Every cell of a page writes its text at one size: the largest at which each text fits its cell,
// so a short name is not written larger than a value list beside it. A text that fits at no size
// shows in no cell and leaves the others their size.
TEST(DualColorTable, EveryCellWritesAtTheOneSizeThatFitsThemAll)
{
    const QString name = QStringLiteral("3|2"), list = QStringLiteral("CMYK: (100.0,100.0,0.0,50.0)"),
                  endless = QString(300, QLatin1Char('W'));
    const auto sizeFor = [](const QStringList& names) {
        DualColorTable table;
        table.setTableSize(static_cast<int>(names.size()), 1);
        for (int column = 0; column < names.size(); ++column)
            table.setReferenceColor(column, 0, Qt::white, names[column]);
        table.resize(74 * static_cast<int>(names.size()), 74); // cells of 70
        table.show();
        QApplication::processEvents();
        return table.textPointSize();
    };
    const double nameAlone = sizeFor({name}), listAlone = sizeFor({list});
    EXPECT_GT(nameAlone, listAlone);
    EXPECT_GE(listAlone, 5.0);
    EXPECT_EQ(sizeFor({name, list}), listAlone);
    EXPECT_EQ(sizeFor({list, name, name}), listAlone);
    EXPECT_EQ(sizeFor({name, endless}), nameAlone);

    // A new text counts at once.
    DualColorTable table;
    table.setTableSize(2, 1);
    table.setReferenceColor(0, 0, Qt::white, name);
    table.resize(148, 74);
    table.show();
    QApplication::processEvents();
    EXPECT_EQ(table.textPointSize(), nameAlone);
    table.setReferenceColor(1, 0, Qt::white, list);
    EXPECT_EQ(table.textPointSize(), listAlone);
}
