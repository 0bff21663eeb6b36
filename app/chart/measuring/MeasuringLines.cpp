/*
 * Translates between the line numbers a scan counts in and the cells of the record, and answers
 * which lines and pages still lack readings. The record stores its pages one below the other in
 * Row_Table, so a page's rows start at (page - 1) * Patches_Y. Lines, rows and columns count from
 * 0 and pages from 1. The direction found by linesAreColumns has to be handed unchanged to
 * lineCount and markUnmeasured, or the wrong cells are counted and cleared.
 */
#include "chart/measuring/MeasuringLines.h"

#include "foundation/InstrumentModelWords.h"

#include <kandrel/records.h>

namespace MeasuringLines {

bool linesAreColumns(bool t40, bool pivra, const ZudiruvTarget& record)
{
    // The fast mode of the record matters to a T40 alone; a Pivra scans columns whatever the
    // record says.
    return pivra || (t40 && record.Fast_Measuring_Mode != 0);
}

bool linesAreColumns(const QString& model, const ZudiruvTarget& record)
{
    return linesAreColumns(ModelWords::hasT40(model, ModelWords::Case::Exact),
                           ModelWords::hasPivra(model, ModelWords::Case::Exact), record);
}

int columnOfLine(const ZudiruvTarget&, int line)
{
    return line;
}

int lineCount(const ZudiruvTarget& record, bool columns)
{
    return columns ? record.Patches_X : record.Patches_Y;
}

QList<QPoint> markUnmeasured(ZudiruvTarget& record, int page, int line, bool columns)
{
    QList<QPoint> cleared;
    // The table and range tests come before any access, so a bad page or line yields an empty list
    // and an untouched record.
    if (!record.Row_Table || page < 1 || page > record.Number_of_Pages || line < 0 ||
        line >= lineCount(record, columns))
        return cleared;
    if (columns) {
        for (int row = 0; row < record.Patches_Y; ++row)
            cleared.append(QPoint(columnOfLine(record, line), row));
    } else {
        for (int column = 0; column < record.Patches_X; ++column)
            cleared.append(QPoint(column, line));
    }
    // With 30 rows a page, page 2 starts at table row 30.
    const int firstRow = (page - 1) * record.Patches_Y;
    for (const QPoint& p : cleared)
        record.Row_Table[firstRow + p.y()][p.x()].Measured = 0;
    return cleared;
}

bool pageMeasured(const ZudiruvTarget& record, int page)
{
    if (!record.Row_Table || page < 1 || page > record.Number_of_Pages)
        return false;
    for (int row = 0; row < record.Patches_Y; ++row)
        for (int column = 0; column < record.Patches_X; ++column)
            if (record.Row_Table[(page - 1) * record.Patches_Y + row][column].Measured == 0)
                return false;
    return true;
}

int firstUnmeasuredPage(const ZudiruvTarget& record)
{
    // Without a Row_Table no page counts as measured, so this gives 1; a record with no pages
    // gives 0.
    for (int page = 1; page <= record.Number_of_Pages; ++page)
        if (!pageMeasured(record, page))
            return page;
    return 0;
}

} // namespace MeasuringLines
