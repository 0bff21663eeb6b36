#include "soap/SoapType.h"

#include "soap/SoapTypeRegistry.h"

#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>

#include <algorithm>

namespace {

// The position of a name is its type code, so the order has to follow SoapType::Code: boolean at
// 9, string at 17, int at 32. The assertion below checks only the number of entries.
// SoapSimpleType::parse() also relies on the numeric types standing together from decimal to
// unsignedByte.
const char* const TypeNames[] = {"duration", "dateTime", "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay",
    "gMonth", "boolean", "base64Binary", "hexBinary", "float", "double", "anyURI", "QName", "NOTATION", "string",
    "normalizedString", "token", "language", "name", "NMToken", "NCName", "ID", "IDREF", "ENTITY", "decimal", "integer",
    "nonPositiveInteger", "negativeInteger", "long", "int", "short", "byte", "nonNegativeInteger", "unsignedLong",
    "positiveInteger", "unsignedInt", "unsignedShort", "unsignedByte", "array", "struct", "other"};
static_assert(std::size(TypeNames) == SoapType::Other + 1);

struct PrefixTable {
    QReadWriteLock lock;
    QHash<QString, QString> prefixes;
};

PrefixTable& prefixTable()
{
    static PrefixTable table;
    return table;
}

// "xsd:int" → "int": the part after the last colon.
QString withoutPrefix(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
}

// The tag without its prefix: after the first colon, or the whole tag when it has none or begins with one.
QString localPart(const QString& tag)
{
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    return colon > 0 ? tag.mid(colon + 1) : tag;
}

// An attribute by local name, whatever its prefix: "xsi:type" and "type" alike.
QDomAttr attributeNamed(const QDomElement& element, const QString& name)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // An attribute created without a namespace has no localName(), hence the look at
        // nodeName() as well.
        if (attribute.nodeName() == name || attribute.localName() == name)
            return attribute;
    }
    return {};
}

// Reads each element child of element through the factory, in document order; comments are
// skipped. add receives the child's value and its node index; false ends the walk with failure.
template <class Add>
bool readChildren(const QDomElement& element, QString& errorText, bool describe, Add add)
{
    const QDomNodeList nodes = element.childNodes();
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        if (node.isComment())
            continue;
        // Text between elements fails the walk. Line breaks and indentation do no harm, as QDom
        // drops whitespace-only text by default.
        if (!node.isElement()) {
            if (describe)
                errorText = QStringLiteral("In the struct element %1, the %2th child is not an element.").arg(element.tagName()).arg(i);
            return false;
        }
        SoapValuePointer value = SoapTypeRegistry::instance().createValue(node);
        if (!value) {
            if (describe)
                errorText = QStringLiteral("In the struct element %1, child #%2, %3, was not recognized as a SOAP type.")
                                .arg(element.tagName())
                                .arg(i)
                                .arg(node.toElement().tagName());
            return false;
        }
        // What was added before a failure stays with the caller, whose container then holds the
        // children up to the bad one.
        add(value, node.toElement());
    }
    return true;
}

} // namespace

bool SoapQualifiedName::matches(const SoapQualifiedName& key) const
{
    // The two sides are not interchangeable: key is what is looked for. A key "Fault" without URI
    // finds a Fault in any namespace, while a key with a URI does not match a stored name that has
    // none.
    if (name.compare(key.name, Qt::CaseInsensitive) != 0)
        return false;
    return key.uri.isEmpty() || uri.compare(key.uri, Qt::CaseInsensitive) == 0;
}

void SoapNamespaces::registerPrefix(const QString& uri, const QString& prefix)
{
    QWriteLocker locker(&prefixTable().lock);
    prefixTable().prefixes.insert(uri, prefix);
}

QString SoapNamespaces::prefix(const QString& uri)
{
    QReadLocker locker(&prefixTable().lock);
    return prefixTable().prefixes.value(uri);
}

// ---- SoapType ----

SoapType::SoapType() = default;

SoapType::SoapType(const SoapQualifiedName& name, int type)
    : typeCode(type)
    , qualifiedName(name)
{
}

SoapType::~SoapType() = default;

// These defaults are the behaviour of the invalid value: lookups lead back to it, so a chain of
// child() calls closed by toString() ends in an empty text without checks in between. The derived
// types override what they support; a struct, for one, keeps the empty toString().
void SoapType::clear() {}
bool SoapType::parse(const QDomNode&) { return false; }
bool SoapType::isValid() const { return false; }
int SoapType::count() const { return 0; }
QVariant SoapType::value() const { return {}; }
SoapType& SoapType::child(const QString&) { return invalid(); }
SoapType& SoapType::child(const SoapQualifiedName&) { return invalid(); }
const SoapType& SoapType::child(int) const { return invalid(); }
const SoapType& SoapType::child(const QString&) const { return invalid(); }
const SoapType& SoapType::child(const SoapQualifiedName&) const { return invalid(); }
SoapType& SoapType::child(int) { return invalid(); }
QDomElement SoapType::toDomElement(QDomDocument&) const { return {}; }
int SoapType::type() const { return typeCode; }
QString SoapType::firstAuxiliaryText() const { return firstAuxiliary; }
QString SoapType::secondAuxiliaryText() const { return secondAuxiliary; }
QString SoapType::typeName() const { return typeToName(typeCode); }
SoapQualifiedName SoapType::name() const { return qualifiedName; }
QString SoapType::toString() const { return {}; }
int SoapType::toInt() const { return 0; }
bool SoapType::toBool() const { return false; }

QString SoapType::typeToName(int type)
{
    return QLatin1String(TypeNames[type >= 0 && type < Other ? type : Other]);
}

// Expects the prefix to be removed: "int" gives 32, "xsd:int" would give Other. The search stops
// at unsignedByte, so "array" and "struct" give Other as well.
int SoapType::nameToType(const QString& name)
{
    const QString wanted = name.trimmed().toLower();
    for (int code = 0; code <= UnsignedByte; ++code)
        if (QLatin1String(TypeNames[code]).compare(wanted, Qt::CaseInsensitive) == 0)
            return code;
    return Other;
}

SoapType& SoapType::invalid()
{
    // Callers may only read it; a fresh copy each time would not outlive the returned reference.
    static SoapType nothing;
    return nothing;
}

QDomElement SoapType::createElement(QDomDocument& document) const
{
    if (qualifiedName.uri.isEmpty())
        return document.createElement(qualifiedName.name);
    // The URI must be registered by now, since an unknown one has an empty prefix.
    return document.createElementNS(
        qualifiedName.uri, SoapNamespaces::prefix(qualifiedName.uri) + QLatin1Char(':') + qualifiedName.name);
}

SoapQualifiedName SoapType::nameOf(const QDomElement& element)
{
    return {localPart(element.tagName()), element.namespaceURI()};
}

// ---- SoapStruct ----

SoapStruct::SoapStruct()
    : SoapType({}, Struct)
{
}

SoapStruct::SoapStruct(const SoapQualifiedName& name)
    : SoapType(name, Struct)
{
}

// The pointer must come from new and belong to no one else, as the shared pointer deletes it.
// Equal names are not merged: both are written, and a lookup by name gives the first.
void SoapStruct::insert(SoapType* child)
{
    children.append(SoapValuePointer(child));
}

// The returned reference stays good when siblings are added, because the list holds pointers and
// the struct itself does not move. It ends with clear() or parse() on the parent, unless a copy of
// the parent still holds the value.
SoapStruct& SoapStruct::structChild(const SoapQualifiedName& name)
{
    for (SoapValuePointer& value : children) {
        if (!value->name().matches(name))
            continue;
        if (auto* found = dynamic_cast<SoapStruct*>(value.data()))
            return *found;
        // An empty element read from the wire is a string: a struct takes its place.
        value = SoapValuePointer(new SoapStruct(name));
        return static_cast<SoapStruct&>(*value);
    }
    auto* made = new SoapStruct(name);
    insert(made);
    return *made;
}

void SoapStruct::clear()
{
    children.clear();
}

bool SoapStruct::parse(const QDomNode& node)
{
    if (!node.isElement())
        return false;
    const QDomElement element = node.toElement();
    children.clear();
    // A failed read leaves the children taken so far and the old name; the name is set only after
    // a full read.
    if (!readChildren(element, errorText, true, [this](const SoapValuePointer& value, const QDomElement&) { children.append(value); }))
        return false;
    qualifiedName = nameOf(element);
    return true;
}

SoapType& SoapStruct::child(const QString& localName)
{
    return child(SoapQualifiedName{localName, {}});
}

SoapType& SoapStruct::child(const SoapQualifiedName& name)
{
    for (const SoapValuePointer& value : children)
        if (value->name().matches(name))
            return *value;
    return invalid();
}

const SoapType& SoapStruct::child(int position) const
{
    // Negative and too large positions both give the invalid value, so SoapMessage::method() can
    // ask an empty Body for child 0.
    return position >= 0 && position < children.size() ? *children.at(position) : invalid();
}

const SoapType& SoapStruct::child(const QString& localName) const
{
    return child(SoapQualifiedName{localName, {}});
}

const SoapType& SoapStruct::child(const SoapQualifiedName& name) const
{
    for (const SoapValuePointer& value : children)
        if (value->name().matches(name))
            return *value;
    return invalid();
}

SoapType& SoapStruct::child(int position)
{
    return position >= 0 && position < children.size() ? *children[position] : invalid();
}

QDomElement SoapStruct::toDomElement(QDomDocument& document) const
{
    QDomElement element = createElement(document);
    for (const SoapValuePointer& value : children)
        element.appendChild(value->toDomElement(document));
    return element;
}

// ---- SoapArray ----

SoapArray::SoapArray()
    : SoapType({}, Array)
{
}

// Keeps between one and five dimensions: no sizes give one dimension of size 0, and of seven sizes
// the first five are kept.
SoapArray::SoapArray(const SoapQualifiedName& name, int elementType, const QList<int>& dimensionSizes)
    : SoapType(name, Array)
    , elementType(elementType)
    , dimensions(int(std::clamp<qsizetype>(dimensionSizes.size(), 1, MaxDimensions)))
{
    for (int i = 0; i < dimensions && i < dimensionSizes.size(); ++i)
        sizes[i] = dimensionSizes[i];
}

void SoapArray::insert(int index, SoapType* item)
{
    // index is the flat, row-major position; positionText() splits it into coordinates when
    // writing. The map keeps the items sorted by it, whatever the order of the calls.
    items.insert(index, SoapValuePointer(item));
}

void SoapArray::clear()
{
    items.clear();
    elementType = Other;
    dimensions = -1;
    sizes.fill(0);
}

bool SoapArray::parse(const QDomNode& node)
{
    if (!node.isElement())
        return false;
    const QDomElement element = node.toElement();
    // The type attribute may be missing. When present, its part after the prefix has to be "array"
    // in any letter case, so "SOAP-ENC:Array" passes.
    const QDomAttr type = attributeNamed(element, QStringLiteral("type"));
    if (!type.isNull() && withoutPrefix(type.value()).toLower() != QLatin1String("array"))
        return false;
    items.clear();
    // Children without a position are numbered on from the one before; a second item at the same
    // index replaces the first.
    int index = 0;
    const bool read = readChildren(element, errorText, false, [&](const SoapValuePointer& value, const QDomElement& child) {
        const QDomAttr position = attributeNamed(child, QStringLiteral("position"));
        if (!position.isNull())
            index = position.value().toInt();
        items.insert(index, value);
        ++index;
    });
    if (!read)
        return false;
    qualifiedName = nameOf(element);
    return true;
}

const SoapType& SoapArray::child(int position) const
{
    const auto found = items.constFind(position);
    return found != items.constEnd() ? **found : invalid();
}

SoapType& SoapArray::child(int position)
{
    const auto found = items.find(position);
    return found != items.end() ? **found : invalid();
}

QString SoapArray::sizeText() const
{
    QString text = QStringLiteral("[");
    if (sizes[0] != -1) {
        text += QString::number(sizes[0]);
        for (int i = 1; i < dimensions && i < MaxDimensions; ++i)
            text += QLatin1Char(',') + QString::number(sizes[i]);
    }
    return text + QLatin1Char(']');
}

// For an array of arrays, the first item of each level serves as the pattern: an outer array of
// size 2 whose first item is an int array of size 3 collects "[2]", then "[3]", and gives
// "int[2][3]". Later items that differ do not show.
QString SoapArray::arrayTypeText() const
{
    if (elementType != Array)
        return typeToName(elementType);
    QString sizeTexts;
    const SoapArray* current = this;
    // Each step goes one level down into a distinct, smaller value: the walk ends.
    while (!current->items.isEmpty()) {
        sizeTexts += current->sizeText();
        const auto* inner = dynamic_cast<const SoapArray*>(current->items.first().data());
        if (!inner)
            break;
        current = inner;
    }
    // An empty array at the end has no item to name the type, so int stands in; the loop stopped
    // before adding that array's size.
    const QString innermost = current->items.isEmpty() ? QStringLiteral("int") : current->items.first()->typeName();
    return innermost + sizeTexts;
}

QString SoapArray::positionText(int index) const
{
    // Row-major over the sizes of dimensions 2 and up.
    QList<int> coordinates;
    int rest = index;
    // Peels coordinates off from the last dimension. With sizes {2, 3, 4}, index 23 gives 23 % 4 =
    // 3 and rest 5, then 5 % 3 = 2 and rest 1, so the text is "[1,2,3]".
    for (int dimension = dimensions - 1; dimension >= 1; --dimension) {
        // A size of 0 or less counts as 1, which avoids a division by zero.
        const int size = sizes[dimension] > 0 ? sizes[dimension] : 1;
        coordinates.prepend(rest % size);
        rest /= size;
    }
    coordinates.prepend(rest);
    QStringList texts;
    for (int c : coordinates)
        texts << QString::number(c);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QDomElement SoapArray::toDomElement(QDomDocument& document) const
{
    QDomElement element = createElement(document);
    const QString instance = SoapNamespaces::SchemaInstance;
    element.setAttributeNS(instance, SoapNamespaces::prefix(instance) + QStringLiteral(":type"), QStringLiteral("xsd:Array"));
    const QString encoding = SoapNamespaces::Encoding;
    element.setAttributeNS(
        encoding, SoapNamespaces::prefix(encoding) + QStringLiteral(":arrayType"), QStringLiteral("xsd:") + arrayTypeText());
    const QString envelope = SoapNamespaces::Envelope;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        QDomElement item = it.value()->toDomElement(document);
        // Only the DOM element is renamed: inside an array "item" replaces the child's own name,
        // which the value itself keeps.
        item.setTagName(QStringLiteral("item"));
        item.setAttributeNS(envelope, SoapNamespaces::prefix(envelope) + QStringLiteral(":position"), positionText(it.key()));
        element.appendChild(item);
    }
    return element;
}

// ---- SoapSimpleType ----

SoapSimpleType::SoapSimpleType() = default;

SoapSimpleType::SoapSimpleType(const SoapQualifiedName& name, const QString& text)
    : SoapType(name, String)
    , stored(text)
{
}

SoapSimpleType::SoapSimpleType(const SoapQualifiedName& name, int number)
    : SoapType(name, Int)
    , stored(number)
{
}

SoapSimpleType::SoapSimpleType(const SoapQualifiedName& name, const QVariant& value, int type)
    : SoapType(name, type)
    , stored(value)
{
}

void SoapSimpleType::clear()
{
    stored.clear();
}

bool SoapSimpleType::parse(const QDomNode& node)
{
    if (!node.isElement())
        return false;
    const QDomElement element = node.toElement();
    const QDomAttr type = attributeNamed(element, QStringLiteral("type"));
    // An element without a type attribute is read as a string. A type name not found in the table
    // gives Other, and the text is stored as it is.
    typeCode = nameToType(type.isNull() ? QStringLiteral("string") : withoutPrefix(type.value()).toLower());
    const QString text = element.text();
    if (typeCode == Boolean) {
        const QString word = text.trimmed().toLower();
        if (word == QLatin1String("false"))
            stored = false;
        else if (word == QLatin1String("true"))
            stored = true;
    } else if (typeCode == Float) {
        stored = text.toFloat();
    } else if (typeCode == Double) {
        stored = text.toDouble();
    } else if (typeCode >= Decimal && typeCode <= UnsignedByte) {
        // Looks at the first character only: "abc" and "+5" are refused, while an empty element
        // passes and is stored as 0.
        if (!text.isEmpty() && !text.front().isDigit() && text.front() != QLatin1Char('-')) {
            errorText = QStringLiteral("Type error at element \"%1\"").arg(element.tagName());
            return false;
        }
        stored = text.toInt();
    } else {
        stored = text;
    }
    qualifiedName = nameOf(element);
    return true;
}

QDomElement SoapSimpleType::toDomElement(QDomDocument& document) const
{
    QDomElement element = createElement(document);
    const QString instance = SoapNamespaces::SchemaInstance;
    element.setAttributeNS(instance, SoapNamespaces::prefix(instance) + QStringLiteral(":type"), QStringLiteral("xsd:") + typeName());
    // For a boolean, toString() gives "true" or "false", the words parse() reads. Escaping of
    // markup characters is left to the DOM.
    element.appendChild(document.createTextNode(toString()));
    return element;
}
