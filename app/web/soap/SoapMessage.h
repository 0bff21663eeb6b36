// One SOAP 1.1 message, request or answer: an Envelope with an optional Header and a Body. Written
// as XML text for the transport and read back from the bytes of an HTTP answer; bytes that are not
// a usable SOAP message become a fault of the message's own.
#pragma once

#include "soap/SoapType.h"

#include <QByteArray>
#include <QString>

class SoapMessage {
public:
    enum Kind { Fault = 0, MethodRequest = 1, New = 3 };
    enum FaultCode { VersionMismatch = 0, MustUnderstand = 1, Client = 2, Server = 3, OtherFault = 4 };

    SoapMessage();
    SoapMessage(const SoapMessage& other);
    SoapMessage& operator=(const SoapMessage& other);

    void clear();
    int kind() const { return messageKind; }

    // Appends item to the Header, creating it first; takes ownership.
    void addHeaderItem(SoapType* item);
    SoapStruct& body();
    // Starts a method request: a new struct named method in the Body.
    void setMethod(const QString& method);
    // The first child of the Body, or an invalid value.
    const SoapType& method() const;
    // The first child of the method element when it is a struct with children, else invalid.
    const SoapType& returnValue() const;

    QString toXml() const;
    // Reads an answer; false (and, for bad XML or structure, a fault in the Body) when it is not SOAP.
    bool setContent(const QByteArray& bytes);

    void setFaultCode(int code);
    void setFaultString(const QString& text);
    void addFaultDetail(SoapType* item);
    int faultCode() const;
    QString faultString() const;

private:
    static void registerNamespaces();
    // The Envelope's child of that name in the envelope namespace, appended when missing.
    SoapStruct& envelopePart(const QString& name);
    SoapStruct& faultStruct();
    void prepareFault();
    // Empty when the parsed document is a SOAP 1.1 envelope, else the reason (recorded as a fault).
    bool checkStructure(const QDomDocument& document);
    void recordStructureFault(const QString& detail);

    int messageKind = New;
    SoapStruct envelope;
};
