/*
 * Turns a target size in millimetres into corner points in table units and works out the limits
 * for such points. The connected flags and the model text pick a factor or a constant, the extent
 * functions scale by it and cut the product to an integer, and the corner functions build on one
 * another: first corner, second, then third. defaultRecordCorners runs that chain and files the
 * points by the slots of cornerSlots. The functions keep no state between calls.
 */
#include "chart/positioning/ManualPositioningGeometry.h"

#include <QStringList>

#include <algorithm>

namespace {

// Table units per millimetre of target, by model.
struct ExtentFactors {
    double x; // of the size that runs along table X
    double y;
};

constexpr double PvqFactorX = 6.6889;
constexpr ExtentFactors QmxS2{3.344, 3.317};
constexpr ExtentFactors Qmx{2.84666667, 2.84666667};
constexpr ExtentFactors T40{7.0, 7.7};
constexpr ExtentFactors TableS2{7.96, 6.46};
constexpr ExtentFactors Table{6.33333333, 7.65333333};

// Y factor of the control range on the tables that are not QMX, T50 or T100.
constexpr double RangeFactorT40 = 7.0;
constexpr double RangeFactorS2 = 6.46;
constexpr double RangeFactor = 7.65333333;
constexpr int MinimumRangeY = 3000;

constexpr QPoint PvqFirstCorner{1765, 190};
constexpr QPoint QmxS2FirstCorner{775, 65};
constexpr QPoint QmxFirstCorner{754, 73};
constexpr QPoint T40FirstCorner{130, 1100};
constexpr int PivraFirstX = 130;
constexpr int PivraS2FirstX = 220;
constexpr double PivraFirstYOffset = 64.6;
constexpr int T100RectangleFactor = 40;

bool s2AnyCase(const PositioningTable& t)
{
    return ModelWords::hasS2(t.model, ModelWords::Case::AnyCase);
}

bool t40AnyCase(const PositioningTable& t)
{
    return ModelWords::hasT40(t.model, ModelWords::Case::AnyCase);
}

const ExtentFactors& connectedQmxFactors(const PositioningTable& t)
{
    return s2AnyCase(t) ? QmxS2 : Qmx;
}

} // namespace

// The connected flags are tested before the model text, so a connected PVQ or QMX wins over a T40
// word in the model. For a connected QMX with an S2 model, a sizeX of 200 gives 200 * 3.344 =
// 668.8, cut to 668.
int targetExtentX(const PositioningTable& t, double sizeX, double sizeY)
{
    if (t.connectedPvq)
        return static_cast<int>(sizeX * PvqFactorX);
    if (t.connectedQmx)
        return static_cast<int>(sizeX * connectedQmxFactors(t).x);
    if (t40AnyCase(t))
        return static_cast<int>(sizeY * T40.x);
    return static_cast<int>(sizeY * (s2AnyCase(t) ? TableS2 : Table).x);
}

int targetExtentY(const PositioningTable& t, double sizeX, double sizeY)
{
    // PVQ shares the QMX factors along Y, although it has a factor of its own along X.
    if (t.connectedPvq || t.connectedQmx)
        return static_cast<int>(sizeY * connectedQmxFactors(t).y);
    if (t40AnyCase(t))
        return static_cast<int>(sizeX * T40.y);
    return static_cast<int>(sizeX * (s2AnyCase(t) ? TableS2 : Table).y);
}

QPoint defaultFirstCorner(const PositioningTable& t)
{
    if (t.connectedPvq)
        return PvqFirstCorner;
    if (t.connectedQmx)
        return t.s2() ? QmxS2FirstCorner : QmxFirstCorner;
    if (t.t40())
        return T40FirstCorner;
    // The division by 3 is an integer one. With headY 1000 and offsetY 100 the sum 1164.6 is cut
    // to 1164, then 2 * 33 is taken off, which leaves a Y of 1098.
    if (t.pivraTable())
        return {t.s2() ? PivraS2FirstX : PivraFirstX,
            static_cast<int>(t.headY + t.offsetY + PivraFirstYOffset) - 2 * (t.offsetY / 3)};
    return {0, 0};
}

QPoint defaultSecondCorner(const PositioningTable& t, QPoint first, double sizeX, double sizeY)
{
    if (t.qmx())
        return {first.x() - targetExtentX(t, sizeX, sizeY), first.y()};
    return {first.x(), first.y() + targetExtentY(t, sizeX, sizeY)};
}

QPoint defaultThirdCorner(const PositioningTable& t, QPoint neighbour, double sizeX, double sizeY)
{
    if (t.qmx())
        return {neighbour.x(), targetExtentY(t, sizeX, sizeY)};
    return {neighbour.x() + targetExtentX(t, sizeX, sizeY), neighbour.y()};
}

PageCorners t100DefaultRectangle(const PositioningTable& t, double sizeX, double sizeY)
{
    PageCorners r;
    // With maxX 10000, maxY 5000 and a target of 100 by 50 the corners are (9000, 1000), (5000,
    // 1000), (5000, 3000) and (9000, 3000).
    r.first = {t.maxX - t.maxX / 10, t.maxY / 5};
    r.second = {r.first.x() - static_cast<int>(sizeX * T100RectangleFactor), r.first.y()};
    r.lowerRight = {r.second.x(), static_cast<int>(sizeY * T100RectangleFactor + r.first.y())};
    r.lowerLeft = {r.first.x(), r.lowerRight.y()};
    return r;
}

std::array<QPoint, 4> defaultRecordCorners(const PositioningTable& t, double sizeX, double sizeY)
{
    PageCorners page;
    if (t.t100()) {
        page = t100DefaultRectangle(t, sizeX, sizeY);
    } else {
        // On a connected QMX S2 with enough travel, a target of 200 by 280 gives (775, 65), then
        // (107, 65), then (107, 928), and the parallelogram closes at (775, 928).
        page.first = defaultFirstCorner(t);
        page.second = defaultSecondCorner(t, page.first, sizeX, sizeY);
        // In this chain only the third corner is held to the table's upper limits; the loop at the
        // end merely lifts negative values to 0.
        page.lowerRight = clampToTable(t, defaultThirdCorner(t, page.second, sizeX, sizeY));
    }
    // Leaving completes the parallelogram.
    page.lowerLeft = page.lowerRight + page.first - page.second;
    const CornerSlots layout = cornerSlots(t.qmxAnyCase());
    std::array<QPoint, 4> record;
    record[static_cast<std::size_t>(layout.tl)] = page.first;
    record[static_cast<std::size_t>(layout.tr)] = page.second;
    record[static_cast<std::size_t>(layout.lr)] = page.lowerRight;
    record[static_cast<std::size_t>(layout.ll)] = page.lowerLeft;
    for (QPoint& p : record)
        p = {std::max(0, p.x()), std::max(0, p.y())};
    return record;
}

QPoint controlMaxima(const PositioningTable& t, double sizeX)
{
    if (t.t100())
        return {t.maxX, t.maxY};
    if (t.t50() || t.qmx())
        return {t.maxX - t.offsetX, t.maxY - t.offsetY};
    // On a T40 with headY 500, a sizeX of 300 gives 1.5 * 300 * 7 + 500 = 3650. A sizeX of 200
    // gives 2600, which is raised to 3000.
    const double factor = t.t40() ? RangeFactorT40 : t.s2() ? RangeFactorS2 : RangeFactor;
    return {t.maxX, std::max(MinimumRangeY, static_cast<int>(1.5 * sizeX * factor + t.headY))};
}

QPoint clampToTable(const PositioningTable& t, QPoint p)
{
    // std::clamp needs a lower bound that is not above the upper one, so a negative maximum is
    // taken as 0.
    p.setX(std::clamp(p.x(), 0, std::max(0, t.maxX)));
    if (t.qmxAnyCase())
        p.setY(std::clamp(p.y(), 0, std::max(0, t.maxY)));
    return p;
}

CornerSlots cornerSlots(bool qmxLayout)
{
    // Off the QMX layout each pair is swapped: the first corner goes to slot 1, the second to 0,
    // the lower right to 3 and the lower left to 2.
    return qmxLayout ? CornerSlots{0, 1, 2, 3} : CornerSlots{1, 0, 3, 2};
}

std::optional<std::array<int, 6>> parsePositionText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // Fields after the sixth are ignored. An empty text splits into a single field and so yields
    // nothing.
    if (fields.size() < 6)
        return std::nullopt;
    std::array<int, 6> values{};
    for (int i = 0; i < 6; ++i) {
        bool number = false;
        values[static_cast<std::size_t>(i)] = fields[i].trimmed().toInt(&number, 10);
        if (!number)
            return std::nullopt;
    }
    return values;
}

QString positionText(const std::array<int, 6>& v)
{
    // Plain ASCII digits and commas in every interface language.
    return QStringLiteral("%1,%2,%3,%4,%5,%6").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]);
}

bool cornersWithinTable(const PositioningTable& table, const int cornerX[4], const int cornerY[4])
{
    for (int i = 0; i < 4; ++i) {
        // Both limits are inclusive, and each axis is skipped by itself when its maximum is 0 or
        // less.
        if (table.maxX > 0 && (cornerX[i] < 0 || cornerX[i] > table.maxX))
            return false;
        if (table.maxY > 0 && (cornerY[i] < 0 || cornerY[i] > table.maxY))
            return false;
    }
    return true;
}
