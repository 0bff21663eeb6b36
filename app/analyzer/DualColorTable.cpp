#include "analyzer/DualColorTable.h"

#include <lcms2.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MinCell = 18;
constexpr int MaxCell = 90;
const QColor EmptyColor(245, 245, 245);

// Dark text on light cells, light text on dark ones.
QColor textColorOn(const QColor& background)
{
    return background.lightness() > 140 ? Qt::black : Qt::white;
}

// A cell of a chart without reference shows its measured colour alone: it goes back to the colour
// it had before.
void showReferenceOnly(DualColorTable::Cell& c)
{
    if (c.measuredOnly)
        c.reference = c.unmeasured;
    c.measuredOnly = false;
    c.twoColors = false;
    c.measured = c.reference;
    c.measuredText.clear();
    c.outOfTolerance = false;
    c.selected = false;
}

} // namespace

DualColorTable::DualColorTable(QWidget* parent, bool rowClickSelection, bool fitCells)
    : QWidget(parent), rowClickSelection(rowClickSelection), fitToWidget(fitCells)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(MinCell, MinCell);
}

void DualColorTable::setTableSize(int columns, int rowCount)
{
    cells.clear();
    rows = std::max(rowCount, 0);
    for (int c = 0; c < std::max(columns, 0); ++c)
        cells.append(QList<Cell>(rows));
    highlightedRow = -1;
    selectedColumn = selectedRowOfCell = -1;
    fitCells();
    updateGeometry();
    update();
}

DualColorTable::Cell* DualColorTable::at(int column, int row)
{
    if (column < 0 || column >= cells.size() || row < 0 || row >= rows)
        return nullptr;
    return &cells[column][row];
}

const DualColorTable::Cell* DualColorTable::cell(int column, int row) const
{
    return const_cast<DualColorTable*>(this)->at(column, row);
}

void DualColorTable::setPatchColors(int column, int row, const QColor& color, const QString& text,
                                    const std::optional<Lab>& lab)
{
    if (Cell* c = at(column, row)) {
        c->reference = color;
        c->measured = color;
        c->name = text;
        c->referenceLab = lab;
        c->twoColors = false;
        c->measuredOnly = false;
        update(cellRect(column, row));
    }
}

void DualColorTable::setReferenceColor(int column, int row, const QColor& color, const QString& name)
{
    if (Cell* c = at(column, row)) {
        c->reference = color;
        c->measured = color;
        c->name = name;
        c->referenceLab.reset();
        c->twoColors = false;
        c->measuredOnly = false;
        update(cellRect(column, row));
    }
}

void DualColorTable::setMeasuredColor(int column, int row, const QColor& color, const QString& text)
{
    if (Cell* c = at(column, row)) {
        c->measured = color;
        c->measuredText = text;
        c->twoColors = true;
        update(cellRect(column, row));
    }
}

void DualColorTable::setMeasuredColorOnly(int column, int row, const QColor& color, const QString& text)
{
    if (Cell* c = at(column, row)) {
        if (!c->measuredOnly)
            c->unmeasured = c->reference;
        c->reference = color;
        c->measured = color;
        c->measuredText = text;
        c->twoColors = false;
        c->measuredOnly = true;
        update(cellRect(column, row));
    }
}

bool DualColorTable::selectCell(int column, int row)
{
    Cell* c = at(column, row);
    if (!c)
        return false;
    if (Cell* previous = at(selectedColumn, selectedRowOfCell)) {
        previous->selected = false;
        update(cellRect(selectedColumn, selectedRowOfCell));
    }
    c->selected = true;
    selectedColumn = column;
    selectedRowOfCell = row;
    update(cellRect(column, row));
    return true;
}

void DualColorTable::selectRow(int row)
{
    highlightedRow = row >= 0 && row < rows ? row : -1;
    update();
}

void DualColorTable::setSingleColorMode(bool single)
{
    for (auto& column : cells)
        for (Cell& c : column)
            c.twoColors = !single;
    update();
}

void DualColorTable::resetToSingleColor()
{
    for (auto& column : cells)
        for (Cell& c : column)
            showReferenceOnly(c);
    selectedColumn = selectedRowOfCell = -1;
    update();
}

void DualColorTable::resetCellToSingleColor(int column, int row)
{
    Cell* c = at(column, row);
    if (!c)
        return;
    showReferenceOnly(*c);
    if (column == selectedColumn && row == selectedRowOfCell)
        selectedColumn = selectedRowOfCell = -1;
    update();
}

void DualColorTable::compareWithReference(int column, int row, float L, float a, float b, double threshold)
{
    Cell* c = at(column, row);
    if (!c || !c->referenceLab || (*c->referenceLab)[0] > 100.0)
        return;
    const Lab& r = *c->referenceLab;
    const cmsCIELab reference{r[0], r[1], r[2]};
    const cmsCIELab measured{L, a, b};
    const double deltaE = cmsDeltaE(&reference, &measured);
    if (std::abs(r[1]) < 20.0 && std::abs(r[2]) < 20.0) {
        c->difference = deltaE;
    } else {
        // The hue difference: what of delta E is neither lightness nor chroma.
        const double dL = measured.L - reference.L;
        const double dC = std::hypot(measured.a, measured.b) - std::hypot(reference.a, reference.b);
        c->difference = std::sqrt(std::max(0.0, deltaE * deltaE - dL * dL - dC * dC));
    }
    c->outOfTolerance = c->difference > threshold;
    update(cellRect(column, row));
}

void DualColorTable::setFitCellsToWidget(bool on)
{
    fitToWidget = on;
    fitCells();
    update();
}

void DualColorTable::setRotated(bool on, bool mirrorRows)
{
    if (rotated == on && rotatedRows == (on && mirrorRows))
        return;
    rotated = on;
    rotatedRows = on && mirrorRows;
    update();
}

QSize DualColorTable::sizeHint() const
{
    return {std::max<int>(1, static_cast<int>(cells.size())) * cellWidth + 2, std::max(1, rows) * cellHeight + 2};
}

void DualColorTable::fitCells()
{
    if (!fitToWidget || cells.isEmpty() || rows == 0)
        return;
    cellWidth = std::clamp(static_cast<int>(width() * 0.95 / cells.size()), MinCell, MaxCell);
    cellHeight = std::clamp(static_cast<int>(height() * 0.95 / rows), MinCell, MaxCell);
}

void DualColorTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCells();
}

QRect DualColorTable::cellRect(int column, int row) const
{
    const int shownColumn = rotated ? static_cast<int>(cells.size()) - 1 - column : column;
    const int shownRow = rotatedRows ? rows - 1 - row : row;
    const int left = (width() - static_cast<int>(cells.size()) * cellWidth) / 2;
    const int top = (height() - rows * cellHeight) / 2;
    return {std::max(left, 0) + shownColumn * cellWidth, std::max(top, 0) + shownRow * cellHeight, cellWidth,
            cellHeight};
}

namespace {

// The font, made smaller down to 5 points, at which the wrapped text fits the cell: a value list
// such as "CMYK: (100.0,100.0,0.0,50.0)" has no blank to wrap at and would be cut on both sides.
QFont fittingFont(QFont font, const QRect& cell, const QString& text)
{
    for (;;) {
        const QRect needed = QFontMetrics(font).boundingRect(cell, Qt::AlignCenter | Qt::TextWordWrap, text);
        if ((needed.width() <= cell.width() && needed.height() <= cell.height()) || font.pointSizeF() <= 5.0)
            return font;
        font.setPointSizeF(std::max(5.0, font.pointSizeF() - 0.5));
    }
}

} // namespace

void DualColorTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QFont small = font();
    small.setPointSizeF(std::max(5.0, std::min(cellWidth, cellHeight) / 5.5));
    painter.setFont(small);
    for (int column = 0; column < cells.size(); ++column) {
        for (int row = 0; row < rows; ++row) {
            if (!event->region().intersects(cellRect(column, row)))
                continue;
            const Cell& c = cells[column][row];
            const QRect r = cellRect(column, row).adjusted(1, 1, -1, -1);
            if (c.twoColors) {
                QRect left = r, right = r;
                left.setWidth(r.width() / 2);
                right.setLeft(left.right() + 1);
                painter.fillRect(left, c.reference);
                painter.fillRect(right, c.measured);
            } else {
                painter.fillRect(r, c.reference);
            }
            if (!c.name.isEmpty() && r.height() >= 24) {
                painter.setPen(textColorOn(c.reference));
                painter.setFont(fittingFont(small, r, c.name));
                painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, c.name);
                painter.setFont(small);
            }
            if (markerMode == 1 && c.outOfTolerance) {
                painter.setPen(QPen(Qt::red, 2));
                painter.drawLine(r.topLeft(), r.bottomRight());
                painter.drawLine(r.topRight(), r.bottomLeft());
            }
            if (c.selected) {
                painter.setPen(QPen(palette().highlight().color(), 3));
                painter.drawRect(r.adjusted(1, 1, -1, -1));
            }
        }
    }
    if (highlightedRow >= 0 && !cells.isEmpty()) {
        const QRect first = cellRect(0, highlightedRow), last = cellRect(static_cast<int>(cells.size()) - 1, highlightedRow);
        painter.setPen(QPen(palette().highlight().color(), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(first.united(last).adjusted(0, 0, -1, -1));
    }
}

void DualColorTable::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!rowClickSelection || !rowSelectionEnabled)
        return;
    for (int row = 0; row < rows; ++row) {
        if (cellRect(0, row).top() <= event->position().y() && event->position().y() < cellRect(0, row).bottom() + 1) {
            selectRow(row);
            emit rowClicked(row);
            return;
        }
    }
}
