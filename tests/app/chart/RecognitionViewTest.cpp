// The recognition page's picture view with a real widget: corner clicks, the rebuilt grid against an
// independent recomputation, the rectangle and its fading, and the centres it hands to the page.
#include "../TestHome.h"

#include "chart/recognition/GStepRecognizeTargetView.h"

#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// SetUp shows a generated picture in a real view and sets a transform of known scale, so the tests
// can aim the mouse at picture pixels. click() and drag() turn scene points into viewport points
// and send events there, and the tests then read corners, lines and centres back from the view.
// The grid is checked against a Python script that gets the same corners.
class RecognitionViewTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        picture = home.filePath(QStringLiteral("image.jpg"));
        QImage image(400, 500, QImage::Format_RGB32);
        image.fill(QColor(200, 180, 160));
        ASSERT_TRUE(image.save(picture, "JPG"));
        view = std::make_unique<GStepRecognizeTargetView>();
        view->resize(700, 700);
        view->show();
        // Mouse positions are mapped through the widget's real size, which is settled only once
        // the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy shown(view.get(), &GStepRecognizeTargetView::pictureSuccessfullyDispalyed);
        view->displayChartPicture(true, picture);
        // The signal has to come during the call itself, since no event loop runs between the two
        // lines.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0][0].toBool());
        EXPECT_FALSE(view->pictureMissing);
        // Scale 1, turned by a quarter: a click lands on the scene pixel it aims at.
        view->setTransform(QTransform().rotate(90));
        // The centre of the 400 x 500 picture. Turned by a quarter it takes 500 x 400 pixels, so
        // it fits into the view and each of its points can be reached by the mouse.
        view->centerOn(200, 250);
        view->patchesX = 3;
        view->patchesY = 2;
    }

    // The events go to the viewport, since that is the widget that receives mouse input in a
    // graphics view.
    void click(const QPoint& scenePoint)
    {
        const QPoint at = view->mapFromScene(scenePoint);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    void drag(const QPoint& from, const QPoint& to)
    {
        QWidget* port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, view->mapFromScene(from));
        // Built by hand so that the event names the left button as held down while no button
        // changes, which is what a drag looks like to the view.
        QMouseEvent move(QEvent::MouseMove, view->mapFromScene(to), port->mapToGlobal(view->mapFromScene(to)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, view->mapFromScene(to));
    }

    // The script gets the two patch counts and then x and y of each corner in click order. It
    // answers with one line for the sorted corners and one for each centre. If it cannot run, the
    // list is empty and the caller's size check fails.
    static QStringList recompute(int nx, int ny, const QList<QPoint>& corners)
    {
        QStringList args{QStringLiteral(TESSORA_SOURCE_DIR "/tests/checkers/corner_grid.py"), QString::number(nx),
            QString::number(ny)};
        for (const QPoint& p : corners)
            args << QString::number(p.x()) << QString::number(p.y());
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), args);
        python.waitForFinished(30000);
        return QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString picture;
    std::unique_ptr<GStepRecognizeTargetView> view;
};

TEST_F(RecognitionViewTest, CornersSortAroundTheirCentroid)
{
    QList<QPoint> corners{{100, 100}, {300, 110}, {310, 400}, {90, 390}};
    // The mean of the four corners: 800 / 4 and 1000 / 4.
    const QPoint centroid(200, 250);
    std::sort(corners.begin(), corners.end(), [&](const QPoint& a, const QPoint& b) {
        return GStepRecognizeTargetView::cornerAngleLess(a, b, centroid);
    });
    // Ascending angle from 0 to 360 degrees with y pointing down: about 54 for (310, 400), 128 for
    // (90, 390), 236 for (100, 100) and 305 for (300, 110). Angles from -180 to 180 would put
    // (100, 100) first.
    EXPECT_EQ(corners, (QList<QPoint>{{310, 400}, {90, 390}, {100, 100}, {300, 110}}));
    // Three steps give four points. The parts are cut towards zero, not rounded: 6.67 becomes 6
    // and -6.67 becomes -6, while the end point is met exactly. Zero steps give the start point
    // alone, without a division by zero.
    EXPECT_EQ(GStepRecognizeTargetView::interpolateEdgePoints(3, {0, 0}, {10, -10}),
        (QList<QPoint>{{0, 0}, {3, -3}, {6, -6}, {10, -10}}));
    EXPECT_EQ(GStepRecognizeTargetView::interpolateEdgePoints(0, {4, 5}, {10, 10}), (QList<QPoint>{{4, 5}}));
}

TEST_F(RecognitionViewTest, FourClickedCornersRebuildTheGridAndAFifthAddsNothing)
{
    view->editEnabled = true;
    view->editMode = GStepRecognizeTargetView::CornerPoints;
    QSignalSpy completed(view.get(), &GStepRecognizeTargetView::editModeCompleted);
    const QList<QPoint> clicks{{100, 100}, {300, 110}, {310, 400}, {90, 390}};
    for (const QPoint& p : clicks)
        click(p);
    // The list keeps the order of the clicks; the sorting shows only in the grid. Equality to the
    // pixel depends on the scale of 1 set in SetUp.
    ASSERT_EQ(view->cornerPointList(), clicks);
    EXPECT_EQ(completed.size(), 1);
    // One line more than there are patches: 2 + 1 across and 3 + 1 along.
    EXPECT_EQ(view->rowLines().size(), 3);
    EXPECT_EQ(view->columnLines().size(), 4);

    const QStringList expected = recompute(3, 2, clicks);
    // One line of sorted corners and 3 x 2 centres. The centres are compared as a list, so their
    // order has to agree as well as their places.
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(expected[0], QStringLiteral("310,400 90,390 100,100 300,110"));
    QStringList centres;
    for (const QPointF& c : view->patchCenters())
        centres << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
    EXPECT_EQ(centres, expected.mid(1));

    // With four corners set, a further click changes neither the grid nor the number of completion
    // signals.
    click({200, 200});
    EXPECT_EQ(view->cornerPointList().size(), 4);
    EXPECT_EQ(view->patchCenters().size(), 6);
    EXPECT_EQ(completed.size(), 1);

    view->clearEditItems(true);
    EXPECT_TRUE(view->patchCenters().isEmpty());
    EXPECT_TRUE(view->rowLines().isEmpty());
}

TEST_F(RecognitionViewTest, RecognisedCentresReplaceEachOtherAndHideTheRebuiltOnes)
{
    view->editEnabled = true;
    view->editMode = GStepRecognizeTargetView::CornerPoints;
    for (const QPoint& p : {QPoint(100, 100), QPoint(300, 110), QPoint(310, 400), QPoint(90, 390)})
        click(p);
    view->drawPatchCenters({{1, 2}, {3, 4}, {5, 6}}, GStepRecognizeTargetView::CentreColour);
    // Drawing again replaces the markers, so two remain and not five. While there are any,
    // patchCenters() gives them instead of the six rebuilt from the corners.
    view->drawPatchCenters({{7, 8}, {9, 10}}, GStepRecognizeTargetView::CentreColour);
    EXPECT_EQ(view->recognizedMarkerCount(), 2);
    EXPECT_EQ(view->patchCenters(), (QList<QPointF>{{7, 8}, {9, 10}}));
    view->removeRecognizedMarkers();
    EXPECT_EQ(view->patchCenters().size(), 6) << "the rebuilt centres";
    // Removing the markers leaves the last recognised list in place, and the redraw takes it from
    // there. Drawn again, it once more goes before the rebuilt centres.
    EXPECT_TRUE(view->redrawRecognizedCenters());
    EXPECT_EQ(view->patchCenters(), (QList<QPointF>{{7, 8}, {9, 10}}));
}

TEST_F(RecognitionViewTest, ADraggedRectangleFadesTheRestOfThePicture)
{
    view->editEnabled = true;
    view->editMode = GStepRecognizeTargetView::TargetLimits;
    QSignalSpy completed(view.get(), &GStepRecognizeTargetView::editTargetLimitsCompleted);
    QSignalSpy cropped(view.get(), &GStepRecognizeTargetView::setCroppedImage);
    click({150, 150});
    EXPECT_TRUE(completed.isEmpty()) << "a click without dragging draws nothing";
    EXPECT_TRUE(cropped.isEmpty());

    drag({100, 120}, {300, 420});
    ASSERT_EQ(completed.size(), 1);
    ASSERT_EQ(cropped.size(), 1);
    // The signal carries the left and top edge and then width and height, not the opposite corner:
    // 300 - 100 = 200 and 420 - 120 = 300.
    EXPECT_EQ(cropped[0][0].toFloat(), 100.0f);
    EXPECT_EQ(cropped[0][1].toFloat(), 120.0f);
    EXPECT_EQ(cropped[0][2].toFloat(), 200.0f);
    EXPECT_EQ(cropped[0][3].toFloat(), 300.0f);

    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    // The rectangle covers x 10 to 29 and y 5 to 14, both ends included, so (29, 14) is its last
    // pixel. The outside points lie in two picture corners and on all four sides. Each must have
    // alpha 100 exactly, so no pixel may be faded twice.
    GStepRecognizeTargetView::fadeOutsideRect(image, QRect(10, 5, 20, 10));
    for (const QPoint& outside : {QPoint(0, 0), QPoint(39, 29), QPoint(15, 2), QPoint(35, 8), QPoint(5, 10), QPoint(20, 20)})
        EXPECT_EQ(qAlpha(image.pixel(outside)), 100) << outside.x() << "," << outside.y();
    for (const QPoint& inside : {QPoint(10, 5), QPoint(29, 14), QPoint(20, 10)})
        EXPECT_EQ(image.pixelColor(inside), QColor(10, 20, 30)) << inside.x() << "," << inside.y();
}

TEST_F(RecognitionViewTest, AMissingPictureIsReported)
{
    // SetUp has already shown a picture, so this checks that a missing file resets the earlier
    // good state. No centres were recognised here, and the redraw reports that with false.
    QSignalSpy shown(view.get(), &GStepRecognizeTargetView::pictureSuccessfullyDispalyed);
    view->displayChartPicture(true, home.filePath(QStringLiteral("none.jpg")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0][0].toBool());
    EXPECT_TRUE(view->pictureMissing);
    EXPECT_FALSE(view->redrawRecognizedCenters());
}

} // namespace
