// The table geometry of positioning a target by hand, free of widgets: which model class a table
// is, how a target's size in millimetres becomes table units, the default corners, the ranges of the
// corner controls and the text under which a job keeps its three reference points.
#pragma once

#include "foundation/InstrumentModelWords.h"

#include <QPoint>
#include <QString>

#include <array>
#include <optional>

// The table as the device library describes it, and the connected model's class.
struct PositioningTable {
    QString model; // the device library's model text
    bool connectedQmx = false;
    bool connectedPvq = false;
    int maxX = 0;
    int maxY = 0;
    int homeX = 0;
    int offsetX = 0;
    int offsetY = 0;
    int headY = 0; // the head's current Y

    bool qmx() const { return ModelWords::hasQmx(model, ModelWords::Case::Exact); }
    bool qmxAnyCase() const { return ModelWords::hasQmx(model, ModelWords::Case::AnyCase); }
    bool t100() const { return ModelWords::hasT100(model, ModelWords::Case::Exact); }
    bool t50() const { return ModelWords::hasT50(model, ModelWords::Case::Exact); }
    bool t40() const { return ModelWords::hasT40(model, ModelWords::Case::Exact); }
    bool s2() const { return ModelWords::hasS2(model, ModelWords::Case::Exact); }
    bool pivraTable() const { return ModelWords::hasPivra(model, ModelWords::Case::Exact); }
    // T40 or a Pivra table: the tables that position on markers only and shift the stored corners.
    bool markerTable() const { return t40() || pivraTable(); }
};

// Along the table's X and Y axes; QMX tables carry the target's X size along X, the others turned.
int targetExtentX(const PositioningTable& table, double sizeX, double sizeY);
int targetExtentY(const PositioningTable& table, double sizeX, double sizeY);

// The first corner of a job without stored positions; (0, 0) where the model has none.
QPoint defaultFirstCorner(const PositioningTable& table);
// The second corner from the first: across the target's width on QMX, along its height elsewhere.
QPoint defaultSecondCorner(const PositioningTable& table, QPoint first, double sizeX, double sizeY);

// The third corner of a job without stored positions, from its neighbour (the second corner, or the
// first with the lower-left option): on QMX at the target's Y extent below the neighbour's X, on the
// other tables across the target's extent along X.
QPoint defaultThirdCorner(const PositioningTable& table, QPoint neighbour, double sizeX, double sizeY);

// The corners by the page's order: first, second, third lower right, third lower left.
struct PageCorners {
    QPoint first;
    QPoint second;
    QPoint lowerRight;
    QPoint lowerLeft;
};

// The rectangle a T100 starts from when its first corner is unset: near the far end of the table
// in X, its sides 40 table units per millimetre of target.
PageCorners t100DefaultRectangle(const PositioningTable& table, double sizeX, double sizeY);

// The four corners the page stores for a job without stored positions when the user leaves them as
// they come (the third corner the lower right one), by record slot.
std::array<QPoint, 4> defaultRecordCorners(const PositioningTable& table, double sizeX, double sizeY);

// The maxima of the corner controls (minima are 0).
QPoint controlMaxima(const PositioningTable& table, double sizeX);

// Keeps a head position on the table: X always, Y on QMX tables only.
QPoint clampToTable(const PositioningTable& table, QPoint point);

// The record slots of the first, second and third (lower right, lower left) corner.
struct CornerSlots {
    int tl;
    int tr;
    int lr;
    int ll;
};
CornerSlots cornerSlots(bool qmxLayout);

// The six integers of a stored position text; none when it holds fewer or one is no number.
std::optional<std::array<int, 6>> parsePositionText(const QString& text);
QString positionText(const std::array<int, 6>& values);

// Whether the four corner points lie within the table's travel (0 to its maxima; a table that
// reports no maxima holds any point). The head cannot measure a patch beyond them.
bool cornersWithinTable(const PositioningTable& table, const int cornerX[4], const int cornerY[4]);
