// Where a measuring line lies in the record. The device library measures a chart line by line: a
// line is a row, except on the T40 in fast mode and on the Pivra tables (which always scan fast),
// where it is one column scanned in one movement. Every road files a patch in the same record column
// (column 0 is the one next to corner A), and column scans begin there: line l fills column l. The
// step clears the line a cancel cut and resumes after the last measured line through these, so both
// name the patches the library really fills.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

struct ZudiruvTarget;

namespace MeasuringLines {

// Whether the record's lines are columns on an instrument of these families.
bool linesAreColumns(bool t40, bool pivra, const ZudiruvTarget& record);
// The same from the instrument's model text (as the library reports it).
bool linesAreColumns(const QString& model, const ZudiruvTarget& record);

// The record column a column scan's line fills, and the line that fills a column (the same mapping).
int columnOfLine(const ZudiruvTarget& record, int line);

// How many lines a page has.
int lineCount(const ZudiruvTarget& record, bool columns);

// Marks every patch of the line on the page (1-based) unmeasured and gives them back as (column,
// row); out-of-range pages or lines change nothing and give none.
QList<QPoint> markUnmeasured(ZudiruvTarget& record, int page, int line, bool columns);

// Whether every patch of the page (1-based) is measured; false for a page the record does not have.
bool pageMeasured(const ZudiruvTarget& record, int page);
// The first page (1-based) with a patch not measured yet; 0 when every page is measured.
int firstUnmeasuredPage(const ZudiruvTarget& record);

} // namespace MeasuringLines
