/*
 * Checks how FlowLayout breaks tiles into rows, what heights and sizes it reports, and where its
 * spacing and margins come from. Where positions matter, a test calls setGeometry() on the layout
 * directly, so the tiles can be read at once without showing the host or running an event loop.
 * Values that depend on the style are asked of the host's style at run time instead of being
 * written down as numbers. The main() at the end creates the QApplication that the widgets need
 * before the tests run.
 */
#include "analyzer/FlowLayout.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A host widget whose flow holds fixed-size tiles and no margins, so positions are plain numbers.
struct Flow
{
    explicit Flow(int horizontalSpacing = 0)
    {
        layout = new FlowLayout(horizontalSpacing);
        // setLayout() makes the host the owner of the layout, so the raw pointer must not be
        // deleted here.
        host.setLayout(layout);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* add(int w, int h)
    {
        auto* tile = new QWidget(&host);
        tile->setFixedSize(w, h);
        layout->addWidget(tile);
        return tile;
    }
    int vSpacing() const { return host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &host); }

    QWidget host;
    FlowLayout* layout;
};

} // namespace

TEST(FlowLayout, WrapsAtTheLastPixelColumnAndNeverWrapsTheFirstItemOfARow)
{
    struct Case
    {
        const char* what;
        int width;
        std::vector<int> tiles;
        std::vector<QPoint> expected; // y given in rows
    };
    // A tile must end before the last pixel column to stay in its row: at width 101 the second
    // tile ends at 100 and fits, at width 100 the same tile wraps. The 60 wide tile overflows its
    // 40 wide area yet stays in row 0, and the next one starts row 1.
    const std::vector<Case> cases = {
        {"two fit with a pixel to spare", 101, {50, 50}, {{0, 0}, {50, 0}}},
        {"ending on the last column wraps", 100, {50, 50}, {{0, 0}, {0, 1}}},
        {"a tile wider than the area sits alone", 40, {60, 10}, {{0, 0}, {0, 1}}},
        {"rows refill", 61, {30, 30, 30}, {{0, 0}, {30, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        Flow flow;
        std::vector<QWidget*> tiles;
        for (int w : c.tiles)
            tiles.push_back(flow.add(w, 20));
        flow.layout->setGeometry(QRect(0, 0, c.width, 500));
        const int rowStep = 20 + flow.vSpacing();
        for (size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i]->pos(), QPoint(c.expected[i].x(), c.expected[i].y() * rowStep)) << c.what << " tile " << i;
        // The last tile is in the last row, so its row index plus one is the row count; two rows
        // need 40 plus one vertical spacing.
        const int rows = c.expected.back().y() + 1;
        EXPECT_EQ(flow.layout->heightForWidth(c.width), rows * 20 + (rows - 1) * flow.vSpacing()) << c.what;
    }
}

TEST(FlowLayout, HeightForWidthMovesNothingAndHiddenTilesKeepTheirSpacing)
{
    Flow flow(5);
    QWidget* a = flow.add(50, 10);
    QWidget* b = flow.add(50, 30);
    QWidget* c = flow.add(50, 10);
    flow.layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(c->pos(), QPoint(110, 0));

    // A hidden tile has no size but is still placed, with its spacing.
    b->hide();
    flow.layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    // 50 + 5 for the first tile and 0 + 5 for the hidden one give 60, where the visible tile gave
    // 110.
    EXPECT_EQ(c->pos(), QPoint(60, 0));

    // At width 60 the third tile would end at 110 and wraps. The hidden tile's height of 30 does
    // not count, so the first row is 10 high.
    EXPECT_EQ(flow.layout->heightForWidth(60), 10 + flow.vSpacing() + 10);
    EXPECT_EQ(c->pos(), QPoint(60, 0)) << "asking for a height moves nothing";
}

TEST(FlowLayout, SpacingComesFromTheLayoutOrTheStyle)
{
    Flow spaced(7);
    QWidget* a = spaced.add(10, 10);
    QWidget* b = spaced.add(10, 10);
    spaced.layout->setGeometry(QRect(0, 0, 200, 50));
    EXPECT_EQ(b->x() - a->x(), 17);

    Flow fromStyle(-1);
    QWidget* c = fromStyle.add(10, 10);
    QWidget* d = fromStyle.add(10, 10);
    fromStyle.layout->setGeometry(QRect(0, 0, 200, 50));
    int expected = fromStyle.host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &fromStyle.host);
    // A style may answer -1 for the metric, meaning it has no uniform spacing; the distance then
    // depends on the kinds of controls that meet.
    if (expected == -1)
        expected = c->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    EXPECT_EQ(d->x() - c->x(), 10 + expected);
}

TEST(FlowLayout, EmptyLayoutItemAccessAndDefaultMargins)
{
    QWidget host;
    auto* layout = new FlowLayout(0);
    host.setLayout(layout);
    const QMargins m = layout->contentsMargins();
    EXPECT_EQ(m.left(), host.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &host));
    EXPECT_EQ(layout->heightForWidth(300), m.top() + m.bottom());
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());

    auto* tile = new QWidget(&host);
    tile->setFixedSize(40, 25);
    auto* wide = new QWidget(&host);
    wide->setFixedSize(80, 5);
    layout->addWidget(tile);
    layout->addWidget(wide);
    EXPECT_EQ(layout->count(), 2);
    for (int bad : {-1, 2}) {
        EXPECT_EQ(layout->itemAt(bad), nullptr);
        EXPECT_EQ(layout->takeAt(bad), nullptr);
    }
    // Width and height come from different tiles: 80 from the wide one, 25 from the tall one, with
    // the margins added once.
    EXPECT_EQ(layout->minimumSize(), QSize(80 + m.left() + m.right(), 25 + m.top() + m.bottom()));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());

    // takeAt() passes the item to the caller, who must delete it; the widget itself stays a child
    // of the host.
    std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
    EXPECT_EQ(taken->widget(), tile);
    EXPECT_EQ(layout->count(), 1);
}

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the test's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
