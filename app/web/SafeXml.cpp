#include "web/SafeXml.h"

#include <QXmlStreamReader>

namespace SafeXml {

bool read(const QByteArray& bytes, QDomDocument& document, QString* error)
{
    // A first pass refuses the declaration before the DOM reader could act on it.
    QXmlStreamReader scan(bytes);
    while (!scan.atEnd()) {
        if (scan.readNext() == QXmlStreamReader::DTD) {
            if (error)
                *error = QStringLiteral("document type declarations are not accepted");
            return false;
        }
    }
    if (scan.hasError()) {
        if (error)
            *error = scan.errorString();
        return false;
    }
    QString message;
    if (document.setContent(bytes, &message))
        return true;
    if (error)
        *error = message;
    return false;
}

} // namespace SafeXml
