// The picture area of the recognition page: the camera picture turned by a quarter, the recognised
// patch centres over it, a rectangle that limits a new recognition, and four clicked corners from
// which the patch grid is rebuilt. Scene coordinates are the picture's pixels.
#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsPolygonItem;
class QImage;

class GStepRecognizeTargetView : public QGraphicsView {
    Q_OBJECT

public:
    enum EditMode { NoEdit = 0, CornerPoints = 1, TargetLimits = 2 };

    explicit GStepRecognizeTargetView(QWidget* parent = nullptr);

    static const QColor CentreColour;

    void drawPatchCenters(const QList<QPoint>& centres, const QColor& colour);
    // Draws the kept recognised centres again; true when there were any.
    bool redrawRecognizedCenters();
    void clearEditItems(bool remove);
    // The recognised centres, or the rebuilt ones when none are shown.
    QList<QPointF> patchCenters() const;
    // Removes the recognised-centre markers; the kept centres stay for a redraw.
    void removeRecognizedMarkers();
    // The whole scene without any item, and the placeholder picture in it.
    void clearPicture();
    void showPlaceholder(const QString& resource);
    // The picture again on top of everything, the rectangle emptied.
    void restorePicture();
    void forgetRecognizedCenters() { keptCenters.clear(); }
    void fitAll();

    // The corner order around their centroid: lower right, lower left, upper left, upper right.
    static bool cornerAngleLess(const QPoint& a, const QPoint& b, const QPoint& centroid);
    static QList<QPoint> interpolateEdgePoints(int n, const QPoint& from, const QPoint& to);
    // Every pixel outside rect keeps 100/255 of its opacity.
    static void fadeOutsideRect(QImage& image, const QRect& rect);

    bool editEnabled = false;
    bool pictureMissing = true;
    int editMode = NoEdit;
    int patchesX = 0;
    int patchesY = 0;
    QString picturePath;

    const QList<QGraphicsLineItem*>& rowLines() const { return gridLinesRows; }
    const QList<QGraphicsLineItem*>& columnLines() const { return gridLinesColumns; }
    const QList<QPoint>& cornerPointList() const { return cornerPoints; }
    int recognizedMarkerCount() const { return static_cast<int>(recognizedMarkers.size()); }
    QGraphicsPolygonItem* rectangleItem() const { return rectangle; }

signals:
    void editModeCompleted();
    void editTargetLimitsCompleted();
    void pictureSuccessfullyDispalyed(bool shown);
    void setCroppedImage(float x, float y, float width, float height);

public slots:
    void displayChartPicture(bool result, const QString& filePath);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addCornerPoint(const QPointF& p);
    void reconstructGrid(int nx, int ny, const QPoint& c0, const QPoint& c1, const QPoint& c2, const QPoint& c3);
    QGraphicsEllipseItem* marker(const QPointF& centre, double radius, const QColor& colour);
    void removeItems(auto& items);
    void replaceRectangle(const QRectF& rect);

    QList<QGraphicsEllipseItem*> recognizedMarkers;
    QList<QPoint> keptCenters;
    QList<QGraphicsEllipseItem*> reconstructedMarkers;
    QList<QGraphicsEllipseItem*> cornerMarkers;
    QList<QPoint> cornerPoints;
    QList<QGraphicsLineItem*> gridLinesRows;
    QList<QGraphicsLineItem*> gridLinesColumns;
    QPointF cropStart;
    QGraphicsPolygonItem* rectangle = nullptr;
};
