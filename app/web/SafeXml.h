// XML from outside (web answers, downloaded chart definitions) read without a document type
// declaration: no entity can be declared, so none is expanded or fetched.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace SafeXml {

// False (with the reason in error, when given) for a document that is not well-formed or that
// carries a DTD.
bool read(const QByteArray& bytes, QDomDocument& document, QString* error = nullptr);

} // namespace SafeXml
