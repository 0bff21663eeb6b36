/*
 * Splits records written as XML attributes into text columns and looks them up by column name.
 * setProperty() keeps the heading row in rows as well, so getFieldValue() has to step over it:
 * record 0 is rows[1].
 */
#include "reportengine/RptDsInline.h"

void RptDsInline::setProperty(const QDomElement& e)
{
    dsName = e.attribute(QStringLiteral("name"));
    // Taken from the attribute, not counted from the rows; missing or non-numeric text gives 0.
    recordCount = e.attribute(QStringLiteral("rowCount")).toInt();
    const QString delimiter = e.attribute(QStringLiteral("delimiter"));
    auto split = [&delimiter](const QDomElement& row) {
        const QString value = row.attribute(QStringLiteral("value"));
        // An empty delimiter would split between every character: the row is one column then.
        return delimiter.isEmpty() ? QStringList{value} : value.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    };
    fieldNames = split(e.firstChildElement());
    fieldCount = int(fieldNames.size());
    rows.clear();
    for (QDomElement row = e.firstChildElement(QStringLiteral("Row")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("Row")))
        rows.append(split(row));
}

QString RptDsInline::getFieldValue(const QString& name, int recNo)
{
    const qsizetype column = fieldNames.indexOf(name);
    // With three rows, one heading and two records, recNo 1 passes (2 < 3) and recNo 2 is refused.
    if (column < 0 || recNo < 0 || recNo + 1 >= rows.size())
        return QString();
    // value() gives an empty string when the row is shorter than the heading.
    return rows.at(recNo + 1).value(column);
}
