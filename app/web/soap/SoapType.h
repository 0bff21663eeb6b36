// The values of a SOAP 1.1 message: structs (named children in order), arrays (items by index) and
// simple values (one text, number or boolean with its XML Schema type), written to and read from
// a namespace-aware DOM. Lookups that find nothing give a shared invalid value, so a caller can
// always ask the result for its validity, type or text.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <array>

// A local name with its namespace URI. A key without URI matches a name in any namespace.
struct SoapQualifiedName {
    QString name;
    QString uri;

    // Local names equal ignoring case and, when key names a URI, the URIs too.
    bool matches(const SoapQualifiedName& key) const;
};

// The process-wide map from namespace URI to prefix; an unregistered URI has an empty prefix.
namespace SoapNamespaces {
inline const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Encoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString SchemaInstance = QStringLiteral("http://www.w3.org/1999/XMLSchema-instance");
inline const QString Schema = QStringLiteral("http://www.w3.org/1999/XMLSchema");

void registerPrefix(const QString& uri, const QString& prefix);
QString prefix(const QString& uri);
} // namespace SoapNamespaces

class SoapType {
public:
    // The type codes of the XML Schema names; the table in SoapType.cpp holds all 44.
    enum Code {
        Boolean = 9,
        HexBinary = 11,
        Float = 12,
        Double = 13,
        QName = 15,
        String = 17,
        Decimal = 27,
        Int = 32,
        UnsignedByte = 40,
        Array = 41,
        Struct = 42,
        Other = 43,
    };

    SoapType();
    SoapType(const SoapQualifiedName& name, int type);
    virtual ~SoapType();

    virtual void clear();
    // Reads the value from a DOM element; false with errorString() when it cannot.
    virtual bool parse(const QDomNode& node);
    virtual bool isValid() const;
    virtual int count() const;
    virtual QVariant value() const;
    virtual SoapType& child(const QString& localName);
    virtual SoapType& child(const SoapQualifiedName& name);
    virtual const SoapType& child(int position) const;
    virtual const SoapType& child(const QString& localName) const;
    virtual const SoapType& child(const SoapQualifiedName& name) const;
    virtual SoapType& child(int position);
    virtual QDomElement toDomElement(QDomDocument& document) const;
    virtual int type() const;
    virtual QString firstAuxiliaryText() const;
    virtual QString secondAuxiliaryText() const;
    virtual QString typeName() const;
    virtual SoapQualifiedName name() const;
    virtual QString toString() const;
    virtual int toInt() const;
    virtual bool toBool() const;

    QString errorString() const { return errorText; }
    void setName(const SoapQualifiedName& name) { qualifiedName = name; }

    static QString typeToName(int type);
    static int nameToType(const QString& name);

    // The shared value that a lookup without match returns.
    static SoapType& invalid();

protected:
    // The element of this value's name: namespaced with the registered prefix when it has a URI.
    QDomElement createElement(QDomDocument& document) const;
    // The name an element read gives a value: its tag without prefix, with its namespace URI.
    static SoapQualifiedName nameOf(const QDomElement& element);

    int typeCode = Other;
    QString errorText = QStringLiteral("Unknown error");
    QString firstAuxiliary;
    SoapQualifiedName qualifiedName;
    QString secondAuxiliary;
};

using SoapValuePointer = QSharedPointer<SoapType>;

class SoapStruct : public SoapType {
public:
    SoapStruct();
    explicit SoapStruct(const SoapQualifiedName& name);

    // Appends child, taking ownership.
    void insert(SoapType* child);
    // The struct child named name, made (appended, or put in place of a value of another kind) when
    // there is none.
    SoapStruct& structChild(const SoapQualifiedName& name);

    void clear() override;
    bool parse(const QDomNode& node) override;
    bool isValid() const override { return true; }
    int count() const override { return int(children.size()); }
    SoapType& child(const QString& localName) override;
    SoapType& child(const SoapQualifiedName& name) override;
    const SoapType& child(int position) const override;
    const SoapType& child(const QString& localName) const override;
    const SoapType& child(const SoapQualifiedName& name) const override;
    SoapType& child(int position) override;
    QDomElement toDomElement(QDomDocument& document) const override;

private:
    QList<SoapValuePointer> children;
};

class SoapArray : public SoapType {
public:
    static constexpr int MaxDimensions = 5;

    SoapArray();
    // An array of elementType with one size per dimension (at most five).
    SoapArray(const SoapQualifiedName& name, int elementType, const QList<int>& sizes);

    // Stores item at index, taking ownership; an item already there is replaced.
    void insert(int index, SoapType* item);

    void clear() override;
    bool parse(const QDomNode& node) override;
    bool isValid() const override { return true; }
    int count() const override { return int(items.size()); }
    const SoapType& child(int position) const override;
    SoapType& child(int position) override;
    QDomElement toDomElement(QDomDocument& document) const override;
    using SoapType::child;

private:
    // "[n,m,...]" of this array's sizes, "[]" when the first size is -1.
    QString sizeText() const;
    // "int[2][3]" and the like: what follows "xsd:" in the arrayType attribute.
    QString arrayTypeText() const;
    QString positionText(int index) const;

    QMap<int, SoapValuePointer> items;
    int elementType = Other;
    int dimensions = 1;
    std::array<int, MaxDimensions> sizes{};
};

class SoapSimpleType : public SoapType {
public:
    SoapSimpleType();
    SoapSimpleType(const SoapQualifiedName& name, const QString& text);
    SoapSimpleType(const SoapQualifiedName& name, int number);
    // Any value with any type code, for values the program reads rather than builds.
    SoapSimpleType(const SoapQualifiedName& name, const QVariant& value, int type);

    void clear() override;
    bool parse(const QDomNode& node) override;
    bool isValid() const override { return true; }
    QVariant value() const override { return stored; }
    QDomElement toDomElement(QDomDocument& document) const override;
    QString toString() const override { return stored.toString(); }
    int toInt() const override { return stored.toInt(); }
    bool toBool() const override { return stored.toBool(); }

private:
    QVariant stored;
};
