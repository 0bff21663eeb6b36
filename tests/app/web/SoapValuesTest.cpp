// The SOAP layer's values and message: written to XML, read back, faults of their own.
#include "soap/SoapMessage.h"
#include "soap/SoapTypeRegistry.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

const QString Xsi = SoapNamespaces::SchemaInstance;

// The value the factory reads from one element in a document that declares xsi and xsd.
SoapValuePointer read(const QString& element, QString* error = nullptr)
{
    // Never read again: it stands here only for what its construction does.
    SoapMessage registersPrefixes;
    QDomDocument document;
    // The four values are filled in by one call, so a percent sign inside the element is not taken
    // for a placeholder.
    const QString text = QStringLiteral("<root xmlns:xsi=\"%1\" xmlns:xsd=\"%2\" xmlns:SOAP-ENC=\"%3\" xmlns:q=\"urn:q\">%4</root>")
                             .arg(Xsi, SoapNamespaces::Schema, SoapNamespaces::Encoding, element);
    // The second argument turns namespace processing on; without it the elements would have no
    // namespace address or local name to read.
    EXPECT_TRUE(document.setContent(text, true)) << element.toStdString();
    SoapValuePointer value = SoapTypeRegistry::instance().createValue(document.documentElement().firstChild());
    // The text belongs to the shared registry, so it is fetched right after the value it speaks of
    // and before another one is read.
    if (error)
        *error = SoapTypeRegistry::instance().errorString();
    return value;
}

// The -1 switches off indentation and line breaks, so callers can search the text for exact pieces
// and read it back without stray blanks between elements.
QString written(const SoapType& value)
{
    SoapMessage registersPrefixes;
    QDomDocument document;
    document.appendChild(value.toDomElement(document));
    return document.toString(-1);
}

} // namespace

TEST(SoapValues, NamesAndCodesMapBothWays)
{
    struct Case {
        const char* name;
        int code;
    };
    // Case and surrounding blanks do not matter in a name. Names without a code of their own give
    // 43, and so do array and struct, although these two have codes.
    for (const Case c : {Case{"hexBinary", 11}, {"HEXBINARY", 11}, {" dateTime ", 1}, {"nonPositiveInteger", 29}, {"NMToken", 22},
             {"id", 24}, {"string", 17}, {"unsignedByte", 40}, {"nmtokens", 43}, {"array", 43}, {"struct", 43}, {"", 43}})
        EXPECT_EQ(SoapType::nameToType(QLatin1String(c.name)), c.code) << c.name;
    // The way there and back holds for 0 to 40. 41 and 42 are written as array and struct, and
    // both names read back as 43.
    for (int code = 0; code <= 42; ++code)
        EXPECT_EQ(SoapType::nameToType(SoapType::typeToName(code)), code <= 40 ? code : 43) << code;
    EXPECT_EQ(SoapType::typeToName(41), "array");
    EXPECT_EQ(SoapType::typeToName(42), "struct");
    EXPECT_EQ(SoapType::typeToName(43), "other");
    // A code outside the table gets the same name as 43 instead of failing.
    EXPECT_EQ(SoapType::typeToName(99), "other");
}

TEST(SoapValues, ElementsReadAsTheirTypeOrShape)
{
    struct Case {
        const char* element;
        int type;
        QVariant value;
        const char* error; // null: reads
    };
    // Numbers and booleans differ in strictness: a blank before an int is an error, yet an empty
    // int or a lone minus reads as 0, while a boolean may have blanks and capitals. The word yes
    // gives a boolean with an empty value and no error, so callers cannot rely on the error text
    // alone. An element without a type is a string, and one with an unknown type keeps its text
    // under 43.
    const Case cases[] = {
        {"<x xsi:type=\"xsd:hexBinary\">0aff</x>", 11, QStringLiteral("0aff"), nullptr},
        {"<x xsi:type=\"xsd:dateTime\">2026-01-02T03:04:05</x>", 1, QStringLiteral("2026-01-02T03:04:05"), nullptr},
        {"<x xsi:type=\"xsd:nonPositiveInteger\">-4</x>", 29, -4, nullptr},
        {"<x xsi:type=\"xsd:nmtokens\">a b</x>", 43, QStringLiteral("a b"), nullptr},
        {"<x xsi:type=\"xsd:int\"> 5</x>", 32, {}, "Type error at element \"x\""},
        {"<x xsi:type=\"xsd:int\"></x>", 32, 0, nullptr},
        {"<x xsi:type=\"xsd:int\">-</x>", 32, 0, nullptr},
        {"<x xsi:type=\"xsd:boolean\"> TRUE </x>", 9, true, nullptr},
        {"<x xsi:type=\"xsd:boolean\">yes</x>", 9, {}, nullptr},
        {"<x xsi:type=\"xsd:double\">2.5</x>", 13, 2.5, nullptr},
        {"<x>plain</x>", 17, QStringLiteral("plain"), nullptr},
        {"<x xsi:type=\"xsd:unknown\">leaf</x>", 43, QStringLiteral("leaf"), nullptr},
    };
    for (const Case& c : cases) {
        QString error;
        const SoapValuePointer value = read(QLatin1String(c.element), &error);
        // A failure gives a null pointer along with the text, so there is no value to look at.
        if (c.error) {
            EXPECT_FALSE(value) << c.element;
            EXPECT_EQ(error, QLatin1String(c.error)) << c.element;
            continue;
        }
        ASSERT_TRUE(value) << c.element << " " << error.toStdString();
        EXPECT_EQ(value->type(), c.type) << c.element;
        EXPECT_EQ(value->value(), c.value) << c.element;
        EXPECT_EQ(value->name().name, "x");
    }
}

TEST(SoapValues, ShapeDecidesBetweenStructAndArray)
{
    // No type is given: the child elements alone make it a struct. Its prefix is resolved to the
    // address urn:q and does not stay in the name.
    const SoapValuePointer record = read(QStringLiteral("<q:Rec><Username>u</Username><N xsi:type=\"xsd:int\">3</N></q:Rec>"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type(), SoapType::Struct);
    EXPECT_EQ(record->name().name, "Rec");
    EXPECT_EQ(record->name().uri, "urn:q");
    // Children are found without regard to case.
    EXPECT_EQ(record->child(QStringLiteral("username")).toString(), "u");
    EXPECT_EQ(record->child(SoapQualifiedName{QStringLiteral("n"), {}}).toInt(), 3);
    // With a qualified name the address has to match too; the child has none, so the same name
    // under another address is not found.
    EXPECT_FALSE(record->child(SoapQualifiedName{QStringLiteral("n"), QStringLiteral("urn:other")}).isValid());
    EXPECT_FALSE(record->child(QStringLiteral("missing")).isValid());
    // A lookup that fails gives a value of type 43 and not a null pointer, so calls can be chained
    // without a check at each step.
    EXPECT_EQ(record->child(7).type(), 43);

    // The element's name makes this an array, though its children would fit a struct as well.
    const SoapValuePointer namedArray = read(QStringLiteral("<array><i>1</i><i SOAP-ENV:position=\"4\" "
                                                            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">2</i></array>"));
    ASSERT_TRUE(namedArray);
    EXPECT_EQ(namedArray->type(), SoapType::Array);
    // The second element names position 4, so it is found there and not at 1. The count is of the
    // elements present, 2, and not of the places up to the highest position.
    EXPECT_EQ(namedArray->count(), 2);
    EXPECT_EQ(namedArray->child(4).toString(), "2");

    QString error;
    EXPECT_FALSE(read(QStringLiteral("<r><a>1</a>text</r>"), &error));
    // Children are counted from 0: a is child 0 and the loose text is child 1.
    EXPECT_EQ(error, "In the struct element r, the 1th child is not an element.");
    // One child that cannot be read makes the whole struct fail; the error names that child but
    // not its own reason.
    EXPECT_FALSE(read(QStringLiteral("<r><a xsi:type=\"xsd:int\">x</a></r>"), &error));
    EXPECT_EQ(error, "In the struct element r, child #0, a, was not recognized as a SOAP type.");
}

TEST(SoapValues, WritingAndReadingBackKeepsTheValues)
{
    SoapStruct record({QStringLiteral("Rec"), {}});
    // The text holds the characters that XML needs escaped, so an error in either direction would
    // change it.
    record.insert(new SoapSimpleType({QStringLiteral("Name"), {}}, QStringLiteral("a < b & \"c\"")));
    record.insert(new SoapSimpleType({QStringLiteral("Count"), {}}, -12));
    record.insert(new SoapSimpleType({QStringLiteral("Empty"), {}}, QString()));
    const QString xml = written(record);
    // A code without a name of its own is written as "other" (which reads back as a struct).
    EXPECT_TRUE(written(SoapSimpleType({QStringLiteral("Odd"), {}}, QStringLiteral("v"), SoapType::Other)).contains("xsi:type=\"xsd:other\""));
    const SoapValuePointer back = read(xml);
    ASSERT_TRUE(back) << xml.toStdString();
    EXPECT_EQ(back->child(QStringLiteral("Name")).toString(), "a < b & \"c\"");
    EXPECT_EQ(back->child(QStringLiteral("Count")).toInt(), -12);
    // No type was given for the number on insertion; it follows from the C++ int and survives the
    // round trip.
    EXPECT_EQ(back->child(QStringLiteral("Count")).type(), SoapType::Int);
    // A null string comes back as an empty one and keeps its type.
    EXPECT_EQ(back->child(QStringLiteral("Empty")).toString(), "");
    EXPECT_EQ(back->child(QStringLiteral("Empty")).type(), SoapType::String);
}

TEST(SoapValues, ArrayTypesOfNestedAndEmptyArrays)
{
    struct Case {
        const char* what;
        std::function<SoapArray*()> make;
        const char* arrayType;
    };
    // The arrays are made by functions, so each one is built only when its turn comes. The
    // expected text is compared up to the closing quote: a plain array of ints is written without
    // a size.
    const Case cases[] = {
        {"ints", [] {
             auto* a = new SoapArray({QStringLiteral("A"), {}}, SoapType::Int, {2});
             a->insert(0, new SoapSimpleType({QStringLiteral("i"), {}}, 1));
             return a;
         },
            "xsd:int"},
        {"array of arrays", [] {
             // The inner array is 2 by 3 and the outer one has 4 places: the outer size is written
             // first and the inner one after it, as [4][2,3], before the type of the innermost
             // values.
             auto* inner = new SoapArray({QStringLiteral("in"), {}}, SoapType::Int, {2, 3});
             inner->insert(0, new SoapSimpleType({QStringLiteral("i"), {}}, 7));
             auto* outer = new SoapArray({QStringLiteral("A"), {}}, SoapType::Array, {4});
             outer->insert(0, inner);
             return outer;
         },
            "xsd:int[4][2,3]"},
        {"three levels", [] {
             // Each level adds one pair of brackets, and the type at the end is that of the
             // deepest array.
             auto* deepest = new SoapArray({QStringLiteral("d"), {}}, SoapType::String, {1});
             deepest->insert(0, new SoapSimpleType({QStringLiteral("s"), {}}, QStringLiteral("x")));
             auto* middle = new SoapArray({QStringLiteral("m"), {}}, SoapType::Array, {1});
             middle->insert(0, deepest);
             auto* outer = new SoapArray({QStringLiteral("A"), {}}, SoapType::Array, {1});
             outer->insert(0, middle);
             return outer;
         },
            "xsd:string[1][1][1]"},
        {"empty array of arrays", [] { return new SoapArray({QStringLiteral("A"), {}}, SoapType::Array, {0}); }, "xsd:int"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SoapArray> array(c.make());
        const QString xml = written(*array);
        EXPECT_TRUE(xml.contains(QStringLiteral("SOAP-ENC:arrayType=\"%1\"").arg(QLatin1String(c.arrayType)))) << c.what << ": " << xml.toStdString();
        EXPECT_TRUE(xml.contains("xsi:type=\"xsd:Array\"")) << c.what;
    }
    // Two dimensions: positions are row-major.
    SoapArray grid({QStringLiteral("G"), {}}, SoapType::Int, {2, 3});
    // Index 4 in rows of 3 is row 4 / 3 = 1 and column 4 % 3 = 1, hence [1,1].
    grid.insert(4, new SoapSimpleType({QStringLiteral("i"), {}}, 9));
    EXPECT_TRUE(written(grid).contains("SOAP-ENV:position=\"[1,1]\"")) << written(grid).toStdString();
}

TEST(SoapValues, ATakenTypeNameIsRefused)
{
    SoapTypeConstructor<SoapStruct> extra;
    // The type names are unique in the registry: a second handler is turned away and the reason,
    // with the name as it was given, is left in the error string.
    EXPECT_FALSE(SoapTypeRegistry::instance().registerType(QStringLiteral("Struct"), &extra));
    EXPECT_EQ(SoapTypeRegistry::instance().errorString(), "A handler for Struct is already registered.");
}

namespace {

const char* const Envelope = "http://schemas.xmlsoap.org/soap/envelope/";

// Puts the inner text into an envelope. Each %p in it is replaced by the prefix before the outer
// text is filled in, so <%p:Body/> becomes <soap:Body/>. Another namespace can be passed to make
// an envelope that has to be refused.
QByteArray envelope(const char* inner, const char* ns = Envelope, const char* prefix = "soap")
{
    return QStringLiteral("<?xml version=\"1.0\"?><%1:Envelope xmlns:%1=\"%2\">%3</%1:Envelope>")
        .arg(QLatin1String(prefix), QLatin1String(ns), QString::fromLatin1(inner).replace(QStringLiteral("%p"), QLatin1String(prefix)))
        .toUtf8();
}

} // namespace

TEST(SoapMessages, AnswersAndTheirFaults)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool reads;
        int faultCode;
        const char* faultString;
        const char* detail; // the first detail's text begins with it
    };
    // An answer that cannot be accepted returns false and leaves a fault made by the message
    // itself, with code 0. A fault sent by the service is valid SOAP, so it returns true and shows
    // only in its code. In p:Server.x both the prefix and the part after the dot are ignored,
    // which gives 3. The plain answer has 4 and no fault text.
    const Case cases[] = {
        {"not XML", "<Envelope><Body>", false, 0, "XML parse error", ""},
        {"plain answer", envelope("<%p:Body><GetResponse><return>E1</return></GetResponse></%p:Body>"), true, 4, "", nullptr},
        {"foreign namespace", envelope("<%p:Body/>", "urn:other"), false, 0, "SOAP structure invalid",
            "Unsupported namespace for envelope element"},
        {"header only", envelope("<%p:Header><a>1</a></%p:Header>"), false, 0, "SOAP structure invalid", "mandatory body element missing"},
        {"no envelope", "<Answer><Body/></Answer>", false, 0, "SOAP structure invalid",
            "root element \"Answer\"/\"Answer\" is not envelope"},
        {"server fault", envelope("<%p:Body><%p:Fault><faultcode>p:Server.x</faultcode><faultstring>down</faultstring></%p:Fault></%p:Body>"),
            true, 3, "down", nullptr},
        {"client fault", envelope("<%p:Body><%p:Fault><faultcode>Client</faultcode></%p:Fault></%p:Body>"), true, 2, "", nullptr},
    };
    for (const Case& c : cases) {
        SoapMessage message;
        EXPECT_EQ(message.setContent(c.bytes), c.reads) << c.what;
        EXPECT_EQ(message.faultCode(), c.faultCode) << c.what;
        EXPECT_EQ(message.faultString(), QLatin1String(c.faultString)) << c.what;
        if (c.detail) {
            // In a refused message the fault takes the place of the method, so the details are
            // reached like the children of an answer.
            const SoapType& fault = message.method();
            EXPECT_EQ(fault.name().name, "Fault") << c.what;
            EXPECT_TRUE(fault.child(QStringLiteral("Faultdetail")).child(0).toString().startsWith(QLatin1String(c.detail)))
                << c.what << ": " << fault.child(QStringLiteral("Faultdetail")).child(0).toString().toStdString();
        }
    }
    // The parser's position comes with its message.
    SoapMessage broken;
    broken.setContent("<a>\n<b></a>");
    const QString parseError = broken.method().child(QStringLiteral("Faultdetail")).child(QStringLiteral("ParseError")).toString();
    EXPECT_TRUE(parseError.contains(QLatin1String(" at line 2, column "))) << parseError.toStdString();

    SoapMessage answer;
    ASSERT_TRUE(answer.setContent(envelope("<%p:Body><GetResponse><return>E1</return></GetResponse></%p:Body>")));
    // The method is the first element in the body, and the return value is that element's first
    // child.
    EXPECT_EQ(answer.method().name().name, "GetResponse");
    EXPECT_EQ(answer.returnValue().toString(), "E1");
    SoapMessage leaf;
    ASSERT_TRUE(leaf.setContent(envelope("<%p:Body><Leaf/></%p:Body>")));
    // An answer without children has no return value, but asking for it still gives an object
    // whose text is empty.
    EXPECT_FALSE(leaf.returnValue().isValid());
    EXPECT_EQ(leaf.returnValue().toString(), "");
}

TEST(SoapMessages, AFaultOnANewMessageKeepsItsBody)
{
    SoapMessage message;
    message.body().insert(new SoapSimpleType({QStringLiteral("First"), {}}, QStringLiteral("x")));
    // On a message that was not read from an answer the code is only noted: kind and method stay,
    // whereas a refused answer has its method replaced by the fault.
    message.setFaultCode(SoapMessage::Client);
    EXPECT_EQ(message.kind(), SoapMessage::New);
    EXPECT_EQ(message.method().name().name, "First");
    EXPECT_EQ(message.faultCode(), SoapMessage::Client);
}

// python's xml.etree reads a request as the service would: the envelope's prefix, Header before
// Body, every simple value typed.
TEST(SoapMessages, PythonReadsARequest)
{
    SoapMessage request;
    auto* authenticate = new SoapStruct({QStringLiteral("Authenticate"), {}});
    authenticate->insert(new SoapSimpleType({QStringLiteral("Username"), {}}, QStringLiteral("press-room")));
    request.addHeaderItem(authenticate);
    request.setMethod(QStringLiteral("TrackList"));
    const QString xml = request.toXml();
    // The text begins with the envelope itself, without an XML declaration before it.
    EXPECT_TRUE(xml.startsWith(QLatin1String("<SOAP-ENV:Envelope"))) << xml.toStdString();

    QProcess python;
    // The script prints one line for each check: the envelope's name with its children in order,
    // the type and text of the user name, and whether the method stands in the body without a
    // namespace.
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                              "root = E.fromstring(sys.stdin.buffer.read())\n"
                                              "env = '{http://schemas.xmlsoap.org/soap/envelope/}'\n"
                                              "xsi = '{http://www.w3.org/1999/XMLSchema-instance}type'\n"
                                              "print(root.tag == env + 'Envelope', [c.tag.replace(env, '') for c in root])\n"
                                              "user = root.find(env + 'Header/Authenticate/Username')\n"
                                              "print(user.get(xsi), user.text)\n"
                                              "print(root.find(env + 'Body/TrackList') is not None)\n")});
    python.write(xml.toUtf8());
    // The script reads its input to the end, so without closing the channel it would wait until
    // the time limit below.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
        "True ['Header', 'Body']\nxsd:string press-room\nTrue\n")
        << python.readAllStandardError().toStdString();
}
