/*
 * Lays out a cross table as a grid of field objects and sums its totals. setProperty() loads the
 * layout, buildMatrix() creates the cells row by row, and computeTotal() later fills in one total
 * cell at a time. Whether a cell is a header, a total or data is not stored but worked out from
 * its row, its column and rowsPerSheet(), so changing the counts, the row height or the rectangle
 * after building changes the answer.
 */
#include "reportengine/RptCrossTabObject.h"

#include "reportengine/RptColorText.h"
#include "reportengine/RptFieldObject.h"

RptCrossTabObject::RptCrossTabObject() = default;

RptCrossTabObject::~RptCrossTabObject() { clearCells(); }

void RptCrossTabObject::clearCells()
{
    // The table owns its cells, which are created without a parent; pointers to them are invalid
    // after this.
    qDeleteAll(cells);
    cells.clear();
}

// rowCount is not read here and has to be set before buildMatrix() can create anything.
void RptCrossTabObject::setProperty(const QDomElement& e)
{
    rowHeight = e.attribute(QStringLiteral("rowHeight"), QStringLiteral("20")).toInt();
    colCount = e.attribute(QStringLiteral("colCount"), QStringLiteral("3")).toInt();
    totalByColVisible = e.attribute(QStringLiteral("totalByColVisible"), QStringLiteral("1")).toInt() != 0;
    totalByRowVisible = e.attribute(QStringLiteral("totalByRowVisible"), QStringLiteral("1")).toInt() != 0;
    subtotalIsVisible = e.attribute(QStringLiteral("subtotalIsVisible")).toInt() != 0;
    headerIsVisible = e.attribute(QStringLiteral("headerIsVisible")).toInt() != 0;
    totalBackgroundColor = colorFromString(
        e.attribute(QStringLiteral("totalBackgroundColor"), QStringLiteral("rgba(255,255,255,255)")));
    headerBackgroundColor = colorFromString(
        e.attribute(QStringLiteral("headerBackgroundColor"), QStringLiteral("rgba(255,255,255,255)")));
    dsName = e.attribute(QStringLiteral("dataSourceName"));
    columns.clear();
    for (QDomNode node = e.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement column = node.toElement();
        columns.append({column.attribute(QStringLiteral("caption")), column.attribute(QStringLiteral("value")),
                        column.attribute(QStringLiteral("width"), QStringLiteral("0")).toInt()});
    }
}

int RptCrossTabObject::rowsPerSheet() const
{
    // At least 1, because callers divide by the result. A height of 200 with rows of 20 gives 10
    // rows; a row height of 0 gives 1.
    const int rows = rowHeight > 0 ? rect.height() / rowHeight : 0;
    return rows > 0 ? rows : 1;
}

int RptCrossTabObject::cellColumn(const RptFieldObject* cell) const
{
    // A null cell or one from another table gives -1, which callers use as the sign of a foreign
    // cell.
    return cell && cell->parentCrossTab == this ? cell->crossTabColumn : -1;
}

int RptCrossTabObject::cellRow(const RptFieldObject* cell) const
{
    return cell && cell->parentCrossTab == this ? cell->crossTabRow : -1;
}

void RptCrossTabObject::buildMatrix()
{
    clearCells();
    nextCell = 0;
    if (colCount <= 0 || rowCount <= 0)
        return;
    const int defaultWidth = rect.width() / colCount;
    for (int i = 0; i < rowCount; ++i) {
        int x = 0;
        for (int j = 0; j < colCount; ++j) {
            auto* cell = new RptFieldObject(nullptr);
            // The owner and position must be set before isTotalField() and isHeaderField() are
            // called below, as both rely on them.
            cell->parentCrossTab = this;
            cell->crossTabColumn = j;
            cell->crossTabRow = i;
            cell->setName(QStringLiteral("f%1%2").arg(j).arg(i));
            cell->type = Text;
            const int top = int(float(rect.top()) + float(i) * float(rowHeight));
            // A column without an entry or with width 0 gets an equal share of the table's width.
            const int width = j < columns.size() && columns.at(j).width != 0 ? columns.at(j).width : defaultWidth;
            cell->rect = QRect(x, top, width, rowHeight);
            // QRect::right() is the last pixel inside, so a cell at 0 with width 100 ends at 99
            // and the next starts at 100.
            x = cell->rect.right() + 1;
            // Row-by-row order matters: computeTotal() gets row and column back from the index.
            cells.append(cell);
            // Totals are tested first, so a cell that is both total and header gets the total
            // colour and no caption.
            if (isTotalField(cell)) {
                cell->backgroundColor = cell->templateBackgroundColor = totalBackgroundColor;
                cell->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            } else if (isHeaderField(cell)) {
                cell->backgroundColor = cell->templateBackgroundColor = headerBackgroundColor;
                if (j < columns.size())
                    cell->value = columns.at(j).caption;
                cell->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            } else {
                cell->alignment = Qt::AlignLeft;
            }
        }
    }
    built = true;
}

bool RptCrossTabObject::isTotalField(const RptFieldObject* cell) const
{
    const int c = cellColumn(cell);
    const int r = cellRow(cell);
    if (c < 0)
        return false;
    const int s = r % rowsPerSheet();
    if (totalByRowVisible && c == colCount - 1)
        return true;
    if (totalByColVisible && r == rowCount - 1)
        return true;
    // A subtotal is the last row of each sheet and the last row before the grand total. With 25
    // rows, 10 per sheet and a total row 24, these are rows 9, 19 and 23.
    return subtotalIsVisible
        && (s == rowsPerSheet() - 1 || r == (totalByColVisible ? rowCount - 2 : rowCount - 1));
}

bool RptCrossTabObject::isHeaderField(const RptFieldObject* cell) const
{
    const int r = cellRow(cell);
    // The header repeats at the top of each sheet: with 10 rows per sheet, in rows 0, 10 and 20.
    return headerIsVisible && r >= 0 && r % rowsPerSheet() == 0;
}

void RptCrossTabObject::computeTotal(RptFieldObject* total) const
{
    const int c = cellColumn(total);
    const int r = cellRow(total);
    if (c < 0)
        return;
    const int perSheet = rowsPerSheet();
    // Cells in a header row are left untouched.
    if (headerIsVisible && r % perSheet == 0)
        return;
    double sum = 0;
    for (int k = 0; k < cells.size(); ++k) {
        const RptFieldObject* cell = cells.at(k);
        // Undoes the row-by-row order, so colCount must be the same as when the cells were built:
        // with 4 columns, index 9 is column 1, row 2.
        const int cp = k % colCount;
        const int rp = k / colCount;
        bool counts;
        if (c + 1 != colCount)
            counts = !isTotalField(cell) && cp == c && (r + 1 == rowCount || rp / perSheet == r / perSheet);
        else
            counts = cell != total && rp == r;
        if (counts)
            sum += cell->value.toDouble();
    }
    // Keeps six significant digits: 1234.567 becomes 1234.57.
    total->value = QString::number(sum, 'g', 6);
}
