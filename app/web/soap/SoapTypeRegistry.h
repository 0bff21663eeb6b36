// Decides which kind of value reads an incoming element: by its xsi:type when one is registered,
// else by its shape (child elements make a struct, or an array when the first child is named
// "array"; a leaf is a string).
#pragma once

#include "soap/SoapType.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class SoapTypeConstructorBase {
public:
    virtual ~SoapTypeConstructorBase() = default;
    // A new value read from node, or null with errorString() telling why.
    virtual SoapValuePointer create(const QDomNode& node) = 0;
    QString errorString() const { return errorText; }

protected:
    QString errorText;
};

template <class Value>
class SoapTypeConstructor : public SoapTypeConstructorBase {
public:
    SoapValuePointer create(const QDomNode& node) override
    {
        auto value = SoapValuePointer(new Value);
        if (value->parse(node))
            return value;
        errorText = value->errorString();
        return {};
    }
};

class SoapTypeRegistry {
public:
    static SoapTypeRegistry& instance();

    // Refused when typeName is taken: errorString() then says so.
    bool registerType(const QString& typeName, SoapTypeConstructorBase* constructor);
    SoapValuePointer createValue(const QDomNode& node);
    QString errorString() const { return errorText; }

private:
    SoapTypeRegistry();
    SoapTypeConstructorBase* own(SoapTypeConstructorBase* constructor);

    QString errorText;
    std::vector<std::unique_ptr<SoapTypeConstructorBase>> constructors;
    QMap<QString, SoapTypeConstructorBase*> byName;
};
