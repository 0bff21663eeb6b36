/*
 * Keeps a grid of patch cells in chart coordinates and paints it; cellRect() alone maps them to
 * the display, so painting, partial repaints, tool tips and clicks agree. Calls for a single cell
 * reach it through at() and do nothing for an address outside the grid; those that change its data
 * also rebuild its tool tip. Table size, widget size and the fit setting feed fitCells(), which
 * sets the cell size. Whatever changes names, cell size or font must call textsChanged(), because
 * the common text size is cached. setTableSize() comes first: until then there are no cells to
 * fill.
 */
#include "analyzer/DualColorTable.h"

#include <lcms2.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QFontMetrics>
#include <QSet>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// These limits bind only sizes reckoned by fitCells(); without fitting, the cells keep the size
// they last had.
constexpr int MinCell = 18;
constexpr int MaxCell = 90;

// Dark text on light cells, light text on dark ones.
QColor textColorOn(const QColor& background)
{
    // Lightness runs from 0 to 255, so the default grey of 245 takes black text, and exactly 140
    // still takes white.
    return background.lightness() > 140 ? Qt::black : Qt::white;
}

constexpr double SmallestText = 5.0;

// The largest size from the given one down to 5 points at which the wrapped text fits the cell; none
// when even 5 points do not fit (the cell's tool tip still names it).
std::optional<double> fittingSize(QFont font, double largest, const QRect& cell, const QString& text)
{
    // Steps down by half a point and ends on exactly 5: from 7.27 it tries 6.77, 6.27, 5.77, 5.27
    // and then 5.0, since 4.77 is raised to the minimum. The test after a failed fit ends the loop
    // there.
    for (double size = largest;; size = std::max(SmallestText, size - 0.5)) {
        font.setPointSizeF(size);
        const QRect needed = QFontMetrics(font).boundingRect(cell, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.width() <= cell.width() && needed.height() <= cell.height())
            return size;
        if (size <= SmallestText)
            return std::nullopt;
    }
}

// Texts show only in cells tall enough for a line of the smallest size.
bool cellTakesText(const QRect& cell)
{
    // Callers pass the cell without its one-pixel line at the top, so a cell must be at least 25
    // pixels high to show text.
    return cell.height() >= 24;
}

// A value list such as "CMYK: (100.0,100.0,0.0,50.0)" has no blank to wrap at: a zero-width space
// after each comma lets a narrow cell break it into lines instead of cutting it on both sides.
QString breakableAtCommas(const QString& text)
{
    QString shown = text;
    return shown.replace(QLatin1Char(','), QStringLiteral(",\u200B"));
}

// A cell of a chart without reference shows its measured colour alone: it goes back to the colour
// it had before.
void showReferenceOnly(DualColorTable::Cell& c)
{
    // Must come before measuredOnly is cleared, since that flag alone tells that unmeasured holds
    // the colour to restore.
    if (c.measuredOnly)
        c.reference = c.unmeasured;
    c.measuredOnly = false;
    c.twoColors = false;
    c.measured = c.reference;
    c.measuredText.clear();
    c.outOfTolerance = false;
    c.difference = -1.0;
    c.selected = false;
}

} // namespace

DualColorTable::DualColorTable(QWidget* parent, bool rowClickSelection, bool fitCells)
    : QWidget(parent), rowClickSelection(rowClickSelection), fitToWidget(fitCells)
{
    // paintEvent() leaves the area around the grid untouched, so Qt has to fill the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(MinCell, MinCell);
}

void DualColorTable::setTableSize(int columns, int rowCount)
{
    // Every cell is thrown away, with its colours and texts, even when the size stays the same;
    // pointers got from cell() are invalid afterwards.
    cells.clear();
    rows = std::max(rowCount, 0);
    for (int c = 0; c < std::max(columns, 0); ++c)
        cells.append(QList<Cell>(rows));
    highlightedRow = -1;
    selectedColumn = selectedRowOfCell = -1;
    textsChanged();
    // Needs the new column and row counts. The explicit fitCells() after it is needed because a
    // new minimum size need not resize the widget, and then no resize event would refit the cells.
    keepCellsReachable();
    fitCells();
    updateGeometry();
    update();
}

DualColorTable::Cell* DualColorTable::at(int column, int row)
{
    // The single bounds check for cell access by address; the -1 of an absent selection also ends
    // here as null.
    if (column < 0 || column >= cells.size() || row < 0 || row >= rows)
        return nullptr;
    return &cells[column][row];
}

const DualColorTable::Cell* DualColorTable::cell(int column, int row) const
{
    // Borrows the bounds check of the non-const at() but hands the cell out read-only.
    return const_cast<DualColorTable*>(this)->at(column, row);
}

void DualColorTable::setPatchColors(int column, int row, const QColor& color, const QString& text,
                                    const std::optional<Lab>& lab, const PatchReference& reference)
{
    if (Cell* c = at(column, row)) {
        c->reference = color;
        // Both halves get the same colour, so a cell switched to two colours before it is measured
        // still looks like one plain patch.
        c->measured = color;
        c->name = text;
        // The name is the text drawn in the cell, so the common size has to be reckoned anew.
        textsChanged();
        c->referenceText = text;
        c->referenceRow = reference;
        c->referenceLab = lab;
        c->twoColors = false;
        c->measuredOnly = false;
        refreshToolTip(*c);
        update(cellRect(column, row));
    }
}

void DualColorTable::setReferenceColor(int column, int row, const QColor& color, const QString& name)
{
    if (Cell* c = at(column, row)) {
        c->reference = color;
        c->measured = color;
        c->name = name;
        textsChanged();
        c->referenceText.clear();
        // Without a reference Lab, compareWithReference() leaves this cell alone.
        c->referenceLab.reset();
        c->twoColors = false;
        c->measuredOnly = false;
        refreshToolTip(*c);
        update(cellRect(column, row));
    }
}

void DualColorTable::setMeasuredColor(int column, int row, const QColor& color, const QString& text)
{
    if (Cell* c = at(column, row)) {
        c->measured = color;
        c->measuredText = text;
        // This flag splits the cell and also lets the difference and the warning triangle show;
        // the difference itself comes separately, from compareWithReference() or setDeltaE().
        c->twoColors = true;
        refreshToolTip(*c);
        update(cellRect(column, row));
    }
}

void DualColorTable::setMeasuredColorOnly(int column, int row, const QColor& color, const QString& text)
{
    if (Cell* c = at(column, row)) {
        // Only the first measurement saves the old colour. If a grey cell is measured red and then
        // blue, unmeasured stays grey; saving again would keep red, and a reset would bring back a
        // measurement.
        if (!c->measuredOnly)
            c->unmeasured = c->reference;
        c->reference = color;
        c->measured = color;
        c->measuredText = text;
        c->twoColors = false;
        c->measuredOnly = true;
        refreshToolTip(*c);
        update(cellRect(column, row));
    }
}

bool DualColorTable::selectCell(int column, int row)
{
    // A cell outside the grid is refused before anything changes, so the earlier selection stays.
    Cell* c = at(column, row);
    if (!c)
        return false;
    // Clearing the old cell before marking the new one keeps a single selection and also works
    // when both are the same cell.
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
    // Any row outside the table, such as -1, removes the highlight.
    highlightedRow = row >= 0 && row < rows ? row : -1;
    update();
}

void DualColorTable::setSingleColorMode(bool single)
{
    for (auto& column : cells)
        for (Cell& c : column) {
            // Applies to every cell, measured or not. Measured colours and texts are kept, so
            // switching back shows them again.
            c.twoColors = !single;
            refreshToolTip(c);
        }
    update();
}

void DualColorTable::resetToSingleColor()
{
    for (auto& column : cells)
        for (Cell& c : column) {
            showReferenceOnly(c);
            refreshToolTip(c);
        }
    // The cells have just lost their selected flag, so the remembered position must go too; the
    // highlighted row stays.
    selectedColumn = selectedRowOfCell = -1;
    update();
}

void DualColorTable::resetCellToSingleColor(int column, int row)
{
    Cell* c = at(column, row);
    if (!c)
        return;
    showReferenceOnly(*c);
    refreshToolTip(*c);
    // Forgets the selection only if it was this cell, because showReferenceOnly() cleared the flag
    // of no other.
    if (column == selectedColumn && row == selectedRowOfCell)
        selectedColumn = selectedRowOfCell = -1;
    update();
}

void DualColorTable::compareWithReference(int column, int row, float L, float a, float b, double threshold)
{
    Cell* c = at(column, row);
    // Leaving here keeps the difference and tolerance flag the cell already had.
    if (!c || !c->referenceLab || (*c->referenceLab)[0] > 100.0)
        return;
    const Lab& r = *c->referenceLab;
    const cmsCIELab reference{r[0], r[1], r[2]};
    const cmsCIELab measured{L, a, b};
    const double deltaE = cmsDeltaE(&reference, &measured);
    // Both values must be small: near grey the hue angle hardly means anything, so the whole delta
    // E counts. A reference with a* 5 and b* 30 already takes the hue branch.
    if (std::abs(r[1]) < 20.0 && std::abs(r[2]) < 20.0) {
        c->difference = deltaE;
    } else {
        // The hue difference: what of delta E is neither lightness nor chroma.
        const double dL = measured.L - reference.L;
        const double dC = std::hypot(measured.a, measured.b) - std::hypot(reference.a, reference.b);
        // For reference (50, 30, 40) and measured (60, 40, 30), delta E squared is 300, dL is 10
        // and both chromas are 50, so the square root of 200, about 14.14, remains. Rounding can
        // push the remainder slightly below zero; the maximum keeps the root from becoming NaN.
        c->difference = std::sqrt(std::max(0.0, deltaE * deltaE - dL * dL - dC * dC));
    }
    c->outOfTolerance = c->difference > threshold;
    refreshToolTip(*c);
    update(cellRect(column, row));
}

void DualColorTable::setDeltaE(int column, int row, float value, float tolerance)
{
    Cell* c = at(column, row);
    if (!c)
        return;
    c->difference = value;
    // A value equal to the tolerance still passes.
    c->outOfTolerance = value > tolerance;
    refreshToolTip(*c);
    update(cellRect(column, row));
}

bool DualColorTable::hasMarkedCells() const
{
    // Mode, split and tolerance are the same three conditions under which paintEvent() draws the
    // triangle; change them together.
    if (markerMode != 1)
        return false;
    for (const QList<Cell>& column : cells)
        for (const Cell& c : column)
            if (c.twoColors && c.outOfTolerance)
                return true;
    return false;
}

void DualColorTable::refreshToolTip(Cell& c) const
{
    QString text;
    // Only setPatchColors() gives a cell a data row; a cell filled by setReferenceColor() alone
    // falls back to its name.
    if (c.referenceRow) {
        if (c.referenceRow->id >= 0)
            text += QStringLiteral("Reference ID ") + QString::number(c.referenceRow->id) + QLatin1Char('\n');
        if (!c.referenceRow->name.isEmpty())
            text += QStringLiteral("Reference Name ") + c.referenceRow->name;
    } else if (!c.name.isEmpty()) {
        text += QStringLiteral("Reference Name ") + c.name;
    }
    if (!c.referenceText.isEmpty()) {
        // The blank line separates two blocks, so it is left out when no reference ID or name
        // precedes it.
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Reference Data ") + c.referenceText;
    }
    if (!c.measuredText.isEmpty())
        text += QStringLiteral("\nMeasurement Data ") + c.measuredText;
    // A difference is only meaningful where the reference is a colour, not device values.
    if (c.referenceRow && c.difference >= 0.0 && c.twoColors && c.referenceRow->labOnly)
        text += QStringLiteral("\ndelta E: ") + QString::number(c.difference, 'f', 2);
    // The red triangle explains itself where it is drawn.
    if (markerMode == 1 && c.twoColors && c.outOfTolerance)
        text += QCoreApplication::translate("DualColorTable",
                    "\nRed triangle: the measured colour is far from the reference colour (difference %1).")
                    .arg(QString::number(c.difference, 'f', 1));
    c.toolTip = text;
}

void DualColorTable::setFitCellsToWidget(bool on)
{
    fitToWidget = on;
    // With fitting switched off, this takes the last fitted cell size as the new minimum, and
    // fitCells() then returns without changing it.
    keepCellsReachable();
    fitCells();
    update();
}

void DualColorTable::setRotated(bool on, bool mirrorRows)
{
    // Row mirroring counts only while rotated, so (false, true) is the same state as (false,
    // false) and causes no repaint.
    if (rotated == on && rotatedRows == (on && mirrorRows))
        return;
    rotated = on;
    rotatedRows = on && mirrorRows;
    update();
}

QSize DualColorTable::sizeHint() const
{
    // An empty table asks for the room of one cell. Ten columns and five rows of 40 pixels give
    // 402 by 202.
    return {std::max<int>(1, static_cast<int>(cells.size())) * cellWidth + 2, std::max(1, rows) * cellHeight + 2};
}

void DualColorTable::fitCells()
{
    // Besides honouring the setting, this keeps the divisions below away from zero columns or
    // rows.
    if (!fitToWidget || cells.isEmpty() || rows == 0)
        return;
    // Square cells, as large as the tighter direction allows.
    const int size = std::min(static_cast<int>(width() * 0.95 / cells.size()), static_cast<int>(height() * 0.95 / rows));
    // In a widget of 400 by 300 with 12 columns and 8 rows, 380 / 12 gives 31 and 285 / 8 gives
    // 35, so the cells become 31 pixels. The lower limit can make the grid larger than the widget.
    cellWidth = cellHeight = std::clamp(size, MinCell, MaxCell);
    textsChanged();
}

void DualColorTable::keepCellsReachable()
{
    // Never smaller than the grid at its smallest cells: a view that scrolls the table then reaches
    // every cell of a chart taller or wider than itself.
    const int cell = fitToWidget ? MinCell : cellWidth;
    setMinimumSize(std::max(1, static_cast<int>(cells.size())) * cell + 2, std::max(1, rows) * cell + 2);
}

void DualColorTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCells();
}

QRect DualColorTable::cellRect(int column, int row) const
{
    // Only the place on screen is mirrored, never the cell's address: with ten columns, column 0
    // is shown at 9.
    const int shownColumn = rotated ? static_cast<int>(cells.size()) - 1 - column : column;
    const int shownRow = rotatedRows ? rows - 1 - row : row;
    // Centres the grid. With ten columns of 40 in a width of 500 the margin is 50, so column 0
    // starts at 50, or at 410 when rotated. A grid larger than the widget would give a negative
    // margin, which is raised to 0 below so that its first cells stay visible.
    const int left = (width() - static_cast<int>(cells.size()) * cellWidth) / 2;
    const int top = (height() - rows * cellHeight) / 2;
    return {std::max(left, 0) + shownColumn * cellWidth, std::max(top, 0) + shownRow * cellHeight, cellWidth,
            cellHeight};
}

bool DualColorTable::cellAt(const QPoint& point, int* column, int* row) const
{
    // Searching through cellRect() accounts for centring and rotation without reversing the
    // arithmetic. Both outputs stay untouched when no cell contains the point.
    for (int c = 0; c < cells.size(); ++c)
        for (int r = 0; r < rows; ++r)
            if (cellRect(c, r).contains(point)) {
                *column = c;
                *row = r;
                return true;
            }
    return false;
}

bool DualColorTable::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        textsChanged();
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    int column = 0, row = 0;
    // The cell is read only after cellAt() has confirmed the indices, so an empty table is no
    // problem.
    const QString text = cellAt(help->pos(), &column, &row) ? cells[column][row].toolTip : QString();
    // An empty text hides a tool tip on show.
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

double DualColorTable::textPointSize() const
{
    if (sharedTextSize)
        return *sharedTextSize;
    // One size for the whole page, so that cells of one kind read alike: the default for the cell
    // size, made smaller until every text fits, broken after its commas only where it fits at no size
    // otherwise. A text that fits at no size shows in none and does not make the others smaller.
    double size = std::max(SmallestText, std::min(cellWidth, cellHeight) / 5.5);
    // The same inset as in paintEvent(), so that a text found to fit here also fits when drawn.
    const QRect r = QRect(0, 0, cellWidth, cellHeight).adjusted(1, 1, 0, 0);
    if (cellTakesText(r)) {
        QSet<QString> tried;
        for (const QList<Cell>& column : cells)
            for (const Cell& c : column)
                if (!c.name.isEmpty() && !tried.contains(c.name)) {
                    // Charts may repeat a name; each distinct one is measured once, as measuring
                    // at several sizes is costly.
                    tried.insert(c.name);
                    // The search starts from the size reached so far, so the result can only
                    // shrink and one pass over the cells is enough. A 40 pixel cell starts at
                    // about 7.27 points.
                    std::optional<double> fitting = fittingSize(font(), size, r, c.name);
                    if (!fitting)
                        fitting = fittingSize(font(), size, r, breakableAtCommas(c.name));
                    if (fitting)
                        size = *fitting;
                }
    }
    sharedTextSize = size;
    return size;
}

void DualColorTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QFont text = font();
    text.setPointSizeF(textPointSize());
    painter.setFont(text);
    const QFontMetrics metrics(text);
    const int lastColumn = static_cast<int>(cells.size()) - 1;
    for (int column = 0; column < cells.size(); ++column) {
        for (int row = 0; row < rows; ++row) {
            const QRect outer = cellRect(column, row);
            // Setters ask for a repaint of single cells, so the others are skipped here.
            if (!event->region().intersects(outer))
                continue;
            const Cell& c = cells[column][row];
            painter.setPen(Qt::white);
            painter.setBrush(Qt::NoBrush);
            // An outline reaches one pixel beyond its rectangle, hence the -1. The fill below
            // covers its right and bottom lines, which leaves a white line at the left and top to
            // part the cells.
            painter.drawRect(outer.adjusted(0, 0, -1, -1));
            const QRect r = outer.adjusted(1, 1, 0, 0);
            // right() and bottom() of a QRect name the last pixel inside, so the triangle corners
            // lie one further to fill the cell completely.
            if (c.twoColors) {
                // Reference above the diagonal from bottom-left to top-right, measured below it.
                const QPoint topLeft = r.topLeft(), bottomLeft(r.left(), r.bottom() + 1),
                             topRight(r.right() + 1, r.top()), bottomRight(r.right() + 1, r.bottom() + 1);
                painter.setPen(Qt::NoPen);
                painter.setBrush(c.reference);
                painter.drawPolygon(QPolygon({topLeft, bottomLeft, topRight}));
                painter.setBrush(c.measured);
                painter.drawPolygon(QPolygon({bottomLeft, bottomRight, topRight}));
                if (markerMode == 1 && c.outOfTolerance) {
                    // In a 40 pixel cell the mark is 38 wide and high: its tip lies at (19, 7.6)
                    // and its base runs from 7.6 to 30.4 at height 30.4.
                    const QRectF mark = QRectF(r).adjusted(0, 0, -1, -1);
                    QPen red(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
                    painter.setPen(red);
                    painter.setBrush(Qt::NoBrush);
                    const QPointF o = mark.topLeft();
                    const double w = mark.width(), h = mark.height();
                    painter.drawPolygon(QPolygonF({o + QPointF(w / 2, h * 0.2), o + QPointF(w * 0.8, h * 0.8),
                                                   o + QPointF(w * 0.2, h * 0.8)}));
                }
            } else {
                painter.fillRect(r, c.reference);
            }
            if (!c.name.isEmpty() && cellTakesText(r)) {
                // The contrast follows the reference colour in a split cell too.
                painter.setPen(textColorOn(c.reference));
                // Broken after its commas only where the whole text does not fit.
                for (const QString& shown : {c.name, breakableAtCommas(c.name)}) {
                    const QRect needed = metrics.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, shown);
                    if (needed.width() <= r.width() && needed.height() <= r.height()) {
                        painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, shown);
                        break;
                    }
                }
            }
            if (c.selected) {
                painter.setPen(QPen(palette().highlight().color(), 3));
                painter.setBrush(Qt::NoBrush);
                // The inset keeps the three-pixel pen inside the cell, so repainting the cell's
                // rectangle alone removes the old frame.
                painter.drawRect(r.adjusted(1, 1, -2, -2));
            }
            if (row == highlightedRow) {
                // Together the cells of the row draw one frame around it.
                painter.setPen(QPen(Qt::blue, 4));
                const int top = outer.top() + 1, bottom = outer.bottom() - 1;
                painter.drawLine(outer.left(), top, outer.right(), top);
                painter.drawLine(outer.left(), bottom, outer.right(), bottom);
                // The ends of the frame belong to the outermost columns as shown; when rotated,
                // chart column 0 closes the right side.
                const int shownColumn = rotated ? lastColumn - column : column;
                if (shownColumn == 0)
                    painter.drawLine(outer.left() + 1, outer.top(), outer.left() + 1, outer.bottom());
                else if (shownColumn == lastColumn)
                    painter.drawLine(outer.right() - 1, outer.top(), outer.right() - 1, outer.bottom());
            }
        }
    }
}

void DualColorTable::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Both switches must be on for a click to select a row.
    if (!rowClickSelection || !rowSelectionEnabled)
        return;
    for (int row = 0; row < rows; ++row) {
        // Only the height counts, so a click beside the grid selects the row level with it. The
        // position has fractions: a 40 pixel row starting at 50 has bottom() 89 and takes
        // everything from 50 up to, but not including, 90.
        if (cellRect(0, row).top() <= event->position().y() && event->position().y() < cellRect(0, row).bottom() + 1) {
            // Selected before the signal, so that a receiver already finds the new row in
            // selectedRow().
            selectRow(row);
            emit rowClicked(row);
            return;
        }
    }
}
