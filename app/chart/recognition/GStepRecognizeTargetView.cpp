/*
 * Shows the camera picture in a graphics scene and turns mouse input into either four corner
 * points or a limiting rectangle, depending on editMode while editEnabled is set. The fourth
 * corner sorts the points, rebuilds the patch grid from them and emits editModeCompleted;
 * releasing the mouse on a drawn rectangle fades its surroundings and emits the rectangle in
 * picture pixels. Item lists hold pointers to items the scene owns, so items and lists have to be
 * cleared together. The rectangle item exists between calls, empty when no limit is drawn, because
 * the mouse handlers use it without a check.
 */
#include "chart/recognition/GStepRecognizeTargetView.h"

#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

const QColor GStepRecognizeTargetView::CentreColour(144, 255, 5);

namespace {

const QColor CornerColour(255, 25, 25);
const QColor LineColour(58, 152, 242);
constexpr double CentreRadius = 10.0;
constexpr double CornerRadius = 20.0;

QPen gridPen()
{
    return QPen(LineColour, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen rectanglePen()
{
    return QPen(LineColour, 10, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
}

// Numbers the quadrants in the order the corners are sorted, with y growing downwards. Points on
// an axis fall into exactly one of them: (5, 0) gives 3, (0, 5) gives 1, (-5, 0) and (0, 0) give
// 2.
int quadrant(const QPoint& d)
{
    if (d.x() > 0 && d.y() > 0)
        return 0;
    if (d.x() <= 0 && d.y() > 0)
        return 1;
    if (d.x() <= 0)
        return 2;
    return 3;
}

QPoint meanOfFour(const QPoint& a, const QPoint& b, const QPoint& c, const QPoint& d)
{
    return {(a.x() + b.x() + c.x() + d.x()) / 4, (a.y() + b.y() + c.y() + d.y()) / 4};
}

} // namespace

GStepRecognizeTargetView::GStepRecognizeTargetView(QWidget* parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    rotate(90);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    replaceRectangle({});
}

void GStepRecognizeTargetView::removeItems(auto& items)
{
    // removeItem() hands ownership back to the caller, so the delete has to follow.
    for (QGraphicsItem* item : items) {
        scene()->removeItem(item);
        delete item;
    }
    items.clear();
}

void GStepRecognizeTargetView::replaceRectangle(const QRectF& rect)
{
    if (rectangle) {
        scene()->removeItem(rectangle);
        delete rectangle;
    }
    // A null rectangle still creates an item, with an empty polygon. Being added last, it lies
    // above the items already in the scene.
    rectangle = scene()->addPolygon(rect.isNull() ? QPolygonF() : QPolygonF(rect), rectanglePen(), Qt::NoBrush);
}

QGraphicsEllipseItem* GStepRecognizeTargetView::marker(const QPointF& centre, double radius, const QColor& colour)
{
    return scene()->addEllipse(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius, QPen(colour),
        QBrush(colour));
}

void GStepRecognizeTargetView::fitAll()
{
    fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void GStepRecognizeTargetView::displayChartPicture(bool result, const QString& filePath)
{
    // Kept even if loading fails; restorePicture(), redrawRecognizedCenters() and the fading read
    // the file again from this path.
    picturePath = filePath;
    const QPixmap picture(filePath);
    if (result && !picture.isNull()) {
        scene()->addPixmap(picture);
        pictureMissing = false;
        emit pictureSuccessfullyDispalyed(true);
    } else {
        if (result)
            pictureMissing = true;
        emit pictureSuccessfullyDispalyed(false);
    }
    fitAll();
}

void GStepRecognizeTargetView::clearPicture()
{
    // The scene deletes every item; the lists only forget them.
    rectangle = nullptr;
    // Deletes the rectangle as well, so its pointer is reset beforehand; otherwise
    // replaceRectangle() below would delete it a second time.
    scene()->clear();
    recognizedMarkers.clear();
    reconstructedMarkers.clear();
    cornerMarkers.clear();
    cornerPoints.clear();
    gridLinesRows.clear();
    gridLinesColumns.clear();
    replaceRectangle({});
}

void GStepRecognizeTargetView::showPlaceholder(const QString& resource)
{
    scene()->addPixmap(QPixmap(resource));
    pictureMissing = true;
    fitAll();
}

void GStepRecognizeTargetView::restorePicture()
{
    // Items of equal depth stack in the order they were added, so the new pixmap covers markers
    // and lines without removing them. The rectangle is replaced afterwards to lie above it.
    const QPixmap picture(picturePath);
    if (!picture.isNull())
        scene()->addPixmap(picture);
    fitAll();
    replaceRectangle({});
}

void GStepRecognizeTargetView::drawPatchCenters(const QList<QPoint>& centres, const QColor& colour)
{
    removeItems(recognizedMarkers);
    for (const QPoint& centre : centres)
        recognizedMarkers.append(marker(centre, CentreRadius, colour));
    // Remembered apart from the markers, so that the centres can be drawn again after
    // removeRecognizedMarkers() or clearPicture().
    keptCenters = centres;
}

bool GStepRecognizeTargetView::redrawRecognizedCenters()
{
    if (!QFileInfo::exists(picturePath))
        return false;
    editEnabled = false;
    const QList<QPoint> centres = keptCenters;
    drawPatchCenters(centres, CentreColour);
    return !centres.isEmpty();
}

void GStepRecognizeTargetView::removeRecognizedMarkers()
{
    removeItems(recognizedMarkers);
}

void GStepRecognizeTargetView::clearEditItems(bool remove)
{
    if (!remove)
        return;
    removeItems(cornerMarkers);
    removeItems(gridLinesRows);
    removeItems(gridLinesColumns);
    removeItems(reconstructedMarkers);
    cornerPoints.clear();
}

QList<QPointF> GStepRecognizeTargetView::patchCenters() const
{
    // Recognised markers win over rebuilt ones, so they must be removed before the centres from
    // clicked corners are returned. A marker's rectangle was built around its centre, which gives
    // the position back.
    const QList<QGraphicsEllipseItem*>& markers = recognizedMarkers.isEmpty() ? reconstructedMarkers : recognizedMarkers;
    QList<QPointF> centres;
    for (const QGraphicsEllipseItem* m : markers)
        centres.append(m->rect().center());
    return centres;
}

void GStepRecognizeTargetView::mousePressEvent(QMouseEvent* event)
{
    // After four corners, further clicks go to the base class until clearEditItems() empties the
    // list.
    if (editEnabled && editMode == CornerPoints && cornerMarkers.size() < 4) {
        addCornerPoint(mapToScene(event->position().toPoint()));
        return;
    }
    if (editEnabled && editMode == TargetLimits) {
        cropStart = mapToScene(event->position().toPoint());
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void GStepRecognizeTargetView::mouseMoveEvent(QMouseEvent* event)
{
    // The view tracks the mouse without a button too; only a drag draws.
    if (editMode == TargetLimits && editEnabled && !cropStart.isNull() && (event->buttons() & Qt::LeftButton)) {
        // Normalising allows a drag in any direction: from (300, 400) to (100, 150) it gives x
        // 100, y 150, width 200, height 250.
        replaceRectangle(QRectF(cropStart, mapToScene(event->position().toPoint())).normalized());
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void GStepRecognizeTargetView::mouseReleaseEvent(QMouseEvent* event)
{
    // Copied before the signals go out, so a slot that replaces the rectangle does not change the
    // area reported below. Before any drag the polygon is empty and has no size, so a mere click
    // completes nothing.
    const QRectF rect = rectangle->polygon().boundingRect();
    if (rect.width() > 0 && rect.height() > 0 && editEnabled && editMode == TargetLimits) {
        emit editTargetLimitsCompleted();
        QImage picture(picturePath);
        if (!picturePath.isEmpty() && !picture.isNull()) {
            fadeOutsideRect(picture, rect.toRect());
            scene()->addPixmap(QPixmap::fromImage(picture));
            emit setCroppedImage(static_cast<float>(rect.x()), static_cast<float>(rect.y()),
                static_cast<float>(rect.width()), static_cast<float>(rect.height()));
            fitAll();
        }
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void GStepRecognizeTargetView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The page is laid out after the picture was put in: it fills the view it finally gets.
    fitAll();
}

void GStepRecognizeTargetView::addCornerPoint(const QPointF& p)
{
    cornerMarkers.append(marker(p, CornerRadius, CornerColour));
    cornerPoints.append(QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))));
    if (cornerPoints.size() != 4)
        return;
    const QPoint centroid = meanOfFour(cornerPoints[0], cornerPoints[1], cornerPoints[2], cornerPoints[3]);
    // The copy is sorted; cornerPoints keeps the order of the clicks.
    QList<QPoint> sorted = cornerPoints;
    std::sort(sorted.begin(), sorted.end(),
        [&centroid](const QPoint& a, const QPoint& b) { return cornerAngleLess(a, b, centroid); });
    reconstructGrid(patchesX, patchesY, sorted[0], sorted[1], sorted[2], sorted[3]);
    emit editModeCompleted();
}

// Orders by quadrant first, then by the sign of the cross product within one. Corners (100, 100),
// (500, 100), (500, 400) and (100, 400) have the centroid (300, 250) and sort to (500, 400), (100,
// 400), (100, 100), (500, 100). The 64-bit products cannot overflow for pixel offsets.
bool GStepRecognizeTargetView::cornerAngleLess(const QPoint& a, const QPoint& b, const QPoint& centroid)
{
    const QPoint da = a - centroid;
    const QPoint db = b - centroid;
    const int qa = quadrant(da);
    const int qb = quadrant(db);
    if (qa != qb)
        return qa < qb;
    return static_cast<long long>(da.x()) * db.y() - static_cast<long long>(da.y()) * db.x() > 0;
}

// Divides the edge into n equal parts and returns n + 1 points, both ends included. The step is
// from minus to, hence the subtraction; fractions are cut off, so x from 0 to 10 in 4 parts gives
// 0, 2, 5, 7, 10.
QList<QPoint> GStepRecognizeTargetView::interpolateEdgePoints(int n, const QPoint& from, const QPoint& to)
{
    if (n <= 0)
        return {from};
    const double stepX = static_cast<double>(from.x() - to.x()) / n;
    const double stepY = static_cast<double>(from.y() - to.y()) / n;
    QList<QPoint> points;
    for (int k = 0; k <= n; ++k)
        points.append(QPoint(static_cast<int>(from.x() - k * stepX), static_cast<int>(from.y() - k * stepY)));
    return points;
}

// Takes the corners in sorted order. The ny parts run along the picture's x axis and the nx parts
// along y, since the view is turned by 90 degrees and rows appear horizontal there. With nx 2, ny
// 4 and the corners (500, 400), (100, 400), (100, 100), (500, 100) this draws 5 row lines, 3
// column lines and 8 markers.
void GStepRecognizeTargetView::reconstructGrid(int nx, int ny, const QPoint& c0, const QPoint& c1, const QPoint& c2,
    const QPoint& c3)
{
    const QList<QPoint> a = interpolateEdgePoints(ny, c2, c3);
    const QList<QPoint> b = interpolateEdgePoints(nx, c1, c2);
    const QList<QPoint> c = interpolateEdgePoints(nx, c0, c3);
    const QList<QPoint> d = interpolateEdgePoints(ny, c1, c0);
    for (int i = 0; i <= ny && i < a.size() && i < d.size(); ++i)
        gridLinesRows.append(scene()->addLine(QLineF(a[i], d[i]), gridPen()));
    for (int i = 0; i <= nx && i < b.size() && i < c.size(); ++i)
        gridLinesColumns.append(scene()->addLine(QLineF(b[i], c[i]), gridPen()));
    QList<QList<QPoint>> lattice;
    for (int i = 0; i <= ny && i < a.size() && i < d.size(); ++i)
        lattice.append(interpolateEdgePoints(nx, d[i], a[i]));
    for (int i = 1; i < lattice.size(); ++i)
        for (int j = 0; j + 1 < lattice[i].size(); ++j) {
            // Averages the four lattice points around a cell: (100, 400), (100, 250), (200, 400)
            // and (200, 250) give (150, 325). Markers are appended row by row from the upper left
            // as seen on screen, and patchCenters() returns them in that order.
            const QPoint centre = meanOfFour(lattice[i - 1][j], lattice[i - 1][j + 1], lattice[i][j], lattice[i][j + 1]);
            reconstructedMarkers.append(marker(centre, CentreRadius, CentreColour));
        }
}

void GStepRecognizeTargetView::fadeOutsideRect(QImage& image, const QRect& rect)
{
    // The reduced opacity needs an alpha channel to be stored in.
    if (!image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // The first column outside: x 100 and width 200 give 300, whereas QRect::right() would give
    // 299.
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    // The areas must not overlap, as a pixel painted twice would fade twice, from 255 to 100 and
    // then to about 39. Where the rectangle touches the border, an area has no width or height and
    // is skipped.
    const QRect areas[8] = {
        {0, 0, rect.x(), rect.y()},                 // corners
        {right, 0, w - right, rect.y()},
        {0, bottom, rect.x(), h - bottom},
        {right, bottom, w - right, h - bottom},
        {rect.x(), 0, rect.width(), rect.y()},      // bands along the sides
        {rect.x(), bottom, rect.width(), h - bottom},
        {0, rect.y(), rect.x(), rect.height()},
        {right, rect.y(), w - right, rect.height()},
    };
    QPainter painter(&image);
    // Keeps the colours and multiplies the opacity by that of the fill; the black itself is not
    // painted.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (const QRect& area : areas)
        if (area.width() > 0 && area.height() > 0)
            painter.fillRect(area, QColor(0, 0, 0, 100));
}
