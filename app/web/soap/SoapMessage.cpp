/*
 * Builds a request as a tree of SOAP values under one Envelope and turns an answer back into such
 * a tree. Writing goes through body() and faultStruct(), which make missing parts on demand;
 * reading uses const lookups that end in an invalid value instead of failing. setContent() parses
 * the bytes, has checkStructure() look at the DOM and only then fills the envelope. Faults it
 * records sit in the tree like those a server sent, so faultCode() and faultString() read both the
 * same way.
 */
#include "soap/SoapMessage.h"

#include <QDebug>
#include <QDomImplementation>

namespace {

// Indexed by FaultCode. FaultWords keeps the same order in lower case, because faultCode() returns
// the index of the word it finds.
const char* const FaultTexts[] = {"SOAP-ENV:VersionMismatch", "SOAP-ENV:MustUnderstand", "SOAP-ENV:Client", "SOAP-ENV:Server", "Other"};
const char* const FaultWords[] = {"versionmismatch", "mustunderstand", "client", "server"};

SoapQualifiedName inEnvelope(const QString& name)
{
    return {name, SoapNamespaces::Envelope};
}

// The local part of a tag, upper-cased, as the structure check compares names.
QString upperLocal(const QString& tag)
{
    return tag.mid(tag.indexOf(QLatin1Char(':')) + 1).toUpper();
}

} // namespace

SoapMessage::SoapMessage()
    : envelope(inEnvelope(QStringLiteral("Envelope")))
{
    registerNamespaces();
}

// The copied envelope points at the same child values: a change inside the Body of one message
// shows in the other, while clear() only drops one message's pointers.
SoapMessage::SoapMessage(const SoapMessage& other)
    : messageKind(other.messageKind)
    , envelope(other.envelope)
{
    registerNamespaces();
}

SoapMessage& SoapMessage::operator=(const SoapMessage& other) = default;

void SoapMessage::registerNamespaces()
{
    // createElement() and toXml() look these prefixes up, so they must be there before a message
    // is written; registering them again changes nothing.
    SoapNamespaces::registerPrefix(SoapNamespaces::Envelope, QStringLiteral("SOAP-ENV"));
    SoapNamespaces::registerPrefix(SoapNamespaces::Encoding, QStringLiteral("SOAP-ENC"));
    SoapNamespaces::registerPrefix(SoapNamespaces::SchemaInstance, QStringLiteral("xsi"));
    SoapNamespaces::registerPrefix(SoapNamespaces::Schema, QStringLiteral("xsd"));
}

void SoapMessage::clear()
{
    messageKind = New;
    envelope.clear();
}

void SoapMessage::addHeaderItem(SoapType* item)
{
    // Parts are written in the order they were made, so the first header item has to come before
    // setMethod() or body() makes the Body; SOAP 1.1 wants the Header first.
    envelope.structChild(inEnvelope(QStringLiteral("Header"))).insert(item);
}

SoapStruct& SoapMessage::body()
{
    return envelope.structChild(inEnvelope(QStringLiteral("Body")));
}

void SoapMessage::setMethod(const QString& method)
{
    // Only a fault is thrown away here; header items of a new message stay. A second call on a
    // request appends another struct, and method() still returns the first.
    if (messageKind != MethodRequest && messageKind != New)
        clear();
    messageKind = MethodRequest;
    body().insert(new SoapStruct({method, {}}));
}

const SoapType& SoapMessage::method() const
{
    const SoapType& bodyValue = std::as_const(envelope).child(inEnvelope(QStringLiteral("Body")));
    return bodyValue.child(0);
}

const SoapType& SoapMessage::returnValue() const
{
    const SoapType& element = method();
    if (element.type() != SoapType::Struct || element.count() == 0)
        return SoapType::invalid();
    return element.child(0);
}

QString SoapMessage::toXml() const
{
    QDomImplementation implementation;
    QDomDocument document = implementation.createDocument(QString(), QStringLiteral("placeholder"), QDomDocumentType());
    document.removeChild(document.documentElement());
    QDomElement root = envelope.toDomElement(document);
    document.appendChild(root);
    root.setAttribute(SoapNamespaces::prefix(SoapNamespaces::Envelope) + QStringLiteral(":encodingStyle"), SoapNamespaces::Encoding);
    // Type values such as "xsd:int" are plain attribute text to the DOM, which therefore does not
    // declare the xsd prefix by itself.
    root.setAttribute(QStringLiteral("xmlns:") + SoapNamespaces::prefix(SoapNamespaces::Schema), SoapNamespaces::Schema);
    return document.toString(0);
}

bool SoapMessage::setContent(const QByteArray& bytes)
{
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, true, &error, &line, &column)) {
        setFaultCode(VersionMismatch);
        setFaultString(QStringLiteral("XML parse error"));
        addFaultDetail(new SoapSimpleType({QStringLiteral("ParseError"), {}},
            QStringLiteral("%1 at line %2, column %3").arg(error).arg(line).arg(column)));
        return false;
    }
    if (!checkStructure(document))
        return false;
    QDomNode root = document.firstChild();
    if (!root.isElement())
        root = root.nextSibling();
    // messageKind stays as it was, so on a New message a later setFaultCode() adds to the parsed
    // Body instead of clearing it.
    if (!envelope.parse(root)) {
        qDebug("SoapMessage::setContent(), parsing failed: %s", qUtf8Printable(envelope.errorString()));
        return false;
    }
    return true;
}

bool SoapMessage::checkStructure(const QDomDocument& document)
{
    QDomNode root = document.firstChild();
    if (root.isNull())
        return false;
    // QDom keeps the XML declaration as a processing instruction in front of the root.
    if (root.isProcessingInstruction())
        root = root.nextSibling();
    if (root.isNull() || !root.isElement())
        return false;
    const QDomElement envelopeElement = root.toElement();
    if (upperLocal(envelopeElement.tagName()) != QLatin1String("ENVELOPE")) {
        recordStructureFault(QStringLiteral("root element \"%1\"/\"%2\" is not envelope")
                                 .arg(envelopeElement.tagName().mid(envelopeElement.tagName().indexOf(QLatin1Char(':')) + 1),
                                     envelopeElement.tagName()));
        return false;
    }
    QDomNode part = envelopeElement.firstChild();
    if (part.isNull() || !part.isElement()) {
        recordStructureFault(QStringLiteral("mandatory body element missing"));
        return false;
    }
    if (upperLocal(part.toElement().tagName()) == QLatin1String("HEADER"))
        part = part.nextSibling();
    if (part.isNull() || !part.isElement() || upperLocal(part.toElement().tagName()) != QLatin1String("BODY")) {
        recordStructureFault(QStringLiteral("mandatory body element missing"));
        return false;
    }
    // The names are checked first, so a SOAP 1.2 envelope, whose element names are the same, is
    // refused here.
    if (envelopeElement.namespaceURI() != SoapNamespaces::Envelope) {
        recordStructureFault(QStringLiteral("Unsupported namespace for envelope element"));
        return false;
    }
    return true;
}

void SoapMessage::recordStructureFault(const QString& detail)
{
    setFaultCode(VersionMismatch);
    setFaultString(QStringLiteral("SOAP structure invalid"));
    addFaultDetail(new SoapSimpleType({QStringLiteral("extra"), {}}, detail));
}

void SoapMessage::prepareFault()
{
    // A request is emptied, header included, before a fault goes in. A New message, as an answer
    // read after clear() still is, keeps its content.
    if (messageKind != Fault && messageKind != New) {
        clear();
        messageKind = Fault;
    }
}

SoapStruct& SoapMessage::faultStruct()
{
    prepareFault();
    return body().structChild(inEnvelope(QStringLiteral("Fault")));
}

void SoapMessage::setFaultCode(int code)
{
    // A code out of range writes an empty text, which faultCode() reads as OtherFault. The insert
    // below appends, so after two calls the first code counts.
    const QString text = code >= 0 && code <= OtherFault ? QLatin1String(FaultTexts[code]) : QString();
    faultStruct().insert(new SoapSimpleType({QStringLiteral("Faultcode"), {}}, text));
}

void SoapMessage::setFaultString(const QString& text)
{
    faultStruct().insert(new SoapSimpleType({QStringLiteral("Faultstring"), {}}, text));
}

void SoapMessage::addFaultDetail(SoapType* item)
{
    faultStruct().structChild(inEnvelope(QStringLiteral("Faultdetail"))).insert(item);
}

int SoapMessage::faultCode() const
{
    // By local name in any namespace and letter case: a standard "faultcode" counts too.
    const SoapType& bodyValue = std::as_const(envelope).child(inEnvelope(QStringLiteral("Body")));
    const SoapType& code = bodyValue.child(QStringLiteral("Fault")).child(QStringLiteral("Faultcode"));
    // A missing fault ends here too, since the invalid value has type Other; OtherFault alone does
    // not prove that there is a fault.
    if (code.type() != SoapType::String && code.type() != SoapType::QName)
        return OtherFault;
    QString text = code.toString();
    // Cuts the subcode at the first dot, then the prefix: "SOAP-ENV:Client.Authentication" becomes
    // "client", index 2.
    text = text.left(text.indexOf(QLatin1Char('.')) < 0 ? text.size() : text.indexOf(QLatin1Char('.'))).toLower();
    text = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    for (int i = 0; i < OtherFault; ++i)
        if (text == QLatin1String(FaultWords[i]))
            return i;
    return OtherFault;
}

QString SoapMessage::faultString() const
{
    const SoapType& bodyValue = std::as_const(envelope).child(inEnvelope(QStringLiteral("Body")));
    return bodyValue.child(QStringLiteral("Fault")).child(QStringLiteral("Faultstring")).toString();
}
