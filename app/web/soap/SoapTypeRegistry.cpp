/*
 * Maps lower-cased type names to the constructors that build values from XML elements. createValue
 * tries the element's type attribute first, falls back to its shape, and lets the chosen
 * constructor parse the node. The constructors vector owns what the registry makes for itself,
 * while byName holds plain pointers, so one constructor can serve several names.
 */
#include "soap/SoapTypeRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <QDomAttr>
#include <QDomNamedNodeMap>

namespace {

// Reading is recursive (a struct reads its children through the factory), and the clients of two
// threads read answers at the same time: the error texts are shared, so reads take turns.
QRecursiveMutex& readingLock()
{
    static QRecursiveMutex lock;
    return lock;
}

QString nameWithoutPrefix(const QString& text)
{
    // Without a colon lastIndexOf gives -1, so mid(0) keeps the whole text; "xsd:Int" has its
    // colon at 3 and gives "int".
    return text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).toLower();
}

} // namespace

SoapTypeRegistry& SoapTypeRegistry::instance()
{
    static SoapTypeRegistry registry;
    return registry;
}

SoapTypeRegistry::SoapTypeRegistry()
{
    SoapTypeConstructorBase* structs = own(new SoapTypeConstructor<SoapStruct>);
    SoapTypeConstructorBase* simple = own(new SoapTypeConstructor<SoapSimpleType>);
    registerType(QStringLiteral("struct"), structs);
    registerType(QStringLiteral("array"), own(new SoapTypeConstructor<SoapArray>));
    for (const char* name : {"string", "normalizedstring", "token", "language", "name", "ncname", "id", "idref", "entity",
             "nmtoken", "nmtokens", "boolean", "decimal", "integer", "nonpositiveinteger", "negativeinteger", "int", "long",
             "short", "byte", "nonnegativeinteger", "unsignedlong", "unsignedint", "unsignedshort", "unsignedbyte",
             "positiveinteger", "float", "double"})
        registerType(QLatin1String(name), simple);
    registerType(QStringLiteral("other"), structs);
}

SoapTypeConstructorBase* SoapTypeRegistry::own(SoapTypeConstructorBase* constructor)
{
    constructors.emplace_back(constructor);
    return constructor;
}

bool SoapTypeRegistry::registerType(const QString& typeName, SoapTypeConstructorBase* constructor)
{
    // Lower case to match nameWithoutPrefix. Ownership is not taken here: a constructor registered
    // from outside must outlive its use by the registry.
    const QString key = typeName.toLower();
    if (byName.contains(key)) {
        errorText = QStringLiteral("A handler for %1 is already registered.").arg(typeName);
        return false;
    }
    byName.insert(key, constructor);
    return true;
}

SoapValuePointer SoapTypeRegistry::createValue(const QDomNode& node)
{
    if (node.isNull() || !node.isElement())
        return {};
    QMutexLocker locker(&readingLock());
    const QDomElement element = node.toElement();
    SoapTypeConstructorBase* constructor = nullptr;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count() && !constructor; ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // An unregistered type name leaves constructor null, so the shape decides below.
        if (attribute.nodeName() == QLatin1String("type") || attribute.localName() == QLatin1String("type"))
            constructor = byName.value(nameWithoutPrefix(attribute.value()));
    }
    if (!constructor) {
        const QDomNode first = element.firstChild();
        QString shape = QStringLiteral("string");
        // Only the first child counts: an element that begins with text stays a string.
        if (first.isElement())
            shape = nameWithoutPrefix(element.nodeName()) == QLatin1String("array") ? QStringLiteral("array") : QStringLiteral("struct");
        // Not null: the registry's constructor registers all three shapes and nothing removes
        // them.
        constructor = byName.value(shape);
    }
    SoapValuePointer value = constructor->create(node);
    // Copied under the lock, since another failing read may overwrite the constructor's text.
    if (!value)
        errorText = constructor->errorString();
    return value;
}
