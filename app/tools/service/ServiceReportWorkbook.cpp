/*
 * Turns rows of text into a finished spreadsheet document held in memory. An XML writer fills a
 * byte buffer, first with the column settings and the header row, then with one row for each list
 * in the input, both through the same row helper. Nothing is kept between calls and no file is
 * touched, so the caller has to save the bytes it gets back.
 */
#include "tools/ServiceReportWorkbook.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace {

const QString SpreadsheetNamespace = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// A row gets four cells whatever the list holds, because value(c) gives an empty string past the
// end: a list of two texts makes two filled and two empty cells, and a fifth text is left out.
// Typing the cells as String keeps a value such as 1.50 exactly as written.
void writeRow(QXmlStreamWriter& xml, const QStringList& cells)
{
    xml.writeStartElement(QStringLiteral("Row"));
    for (int c = 0; c < 4; ++c) {
        xml.writeStartElement(QStringLiteral("Cell"));
        xml.writeStartElement(QStringLiteral("Data"));
        xml.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("String"));
        xml.writeCharacters(cells.value(c));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

QByteArray serviceReportWorkbook(const QList<QStringList>& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    // The prefixes are written as plain attributes so that they stand exactly as the format
    // declares them, the default namespace and "ss" naming the same URI.
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeAttribute(QStringLiteral("xmlns"), SpreadsheetNamespace);
    xml.writeAttribute(QStringLiteral("xmlns:o"), QStringLiteral("urn:schemas-microsoft-com:office:office"));
    xml.writeAttribute(QStringLiteral("xmlns:x"), QStringLiteral("urn:schemas-microsoft-com:office:excel"));
    xml.writeAttribute(QStringLiteral("xmlns:ss"), SpreadsheetNamespace);
    xml.writeAttribute(QStringLiteral("xmlns:html"), QStringLiteral("http://www.w3.org/TR/REC-html40"));
    xml.writeStartElement(QStringLiteral("Worksheet"));
    xml.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("ServiceReportAnalyzer"));
    xml.writeStartElement(QStringLiteral("Table"));
    for (int c = 0; c < 4; ++c) {
        // The tag of an empty element stays open until the next element is written, which is why
        // its attributes can still follow here.
        xml.writeEmptyElement(QStringLiteral("Column"));
        xml.writeAttribute(QStringLiteral("ss:AutoFitWidth"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("ss:Width"), QStringLiteral("100.00"));
    }
    writeRow(xml, {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Error/Warning"),
                   QStringLiteral("Description")});
    for (const QStringList& row : rows)
        writeRow(xml, row);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    // The root element starts on the declaration's line, as the format's own files have it.
    return QByteArray("<?xml version=\"1.0\"?>") + bytes.trimmed() + '\n';
}
