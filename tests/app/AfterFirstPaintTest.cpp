// Work put off until a window has been painted runs once, after the window's first paint, and never
// for a window that goes before it is shown.
#include "TestHome.h"

#include "foundation/AfterFirstPaint.h"
#include "support/EventWait.h"

#include <QPaintEvent>
#include <QWidget>

#include <memory>

namespace {

class PaintCountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class AfterFirstPaint : public TestHome {};

} // namespace

TEST_F(AfterFirstPaint, TheWorkRunsOnceAfterTheWindowsFirstPaint)
{
    PaintCountingWindow window;
    window.resize(320, 200);
    int runs = 0;
    int paintsBeforeTheWork = -1;
    runAfterFirstPaint(&window, [&] {
        ++runs;
        paintsBeforeTheWork = window.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.show();
    EXPECT_EQ(runs, 0) << "ran within show()";
    ASSERT_TRUE(waitFor([&] { return runs > 0; }, 20000));
    EXPECT_GE(paintsBeforeTheWork, 1);

    // Later paints and a second showing leave it done.
    const int paints = window.paints;
    window.update();
    window.hide();
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.paints > paints; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstPaint, NothingRunsForAWindowThatGoesBeforeItIsShown)
{
    int runs = 0;
    {
        auto window = std::make_unique<PaintCountingWindow>();
        runAfterFirstPaint(window.get(), [&] { ++runs; });
    }
    PaintCountingWindow other;
    other.show();
    ASSERT_TRUE(waitFor([&] { return other.paints > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
