// The analyzer's table as a spreadsheet in the Excel 2003 XML format: one worksheet, a header row
// and one row of four text cells per table row.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

QByteArray serviceReportWorkbook(const QList<QStringList>& rows);
