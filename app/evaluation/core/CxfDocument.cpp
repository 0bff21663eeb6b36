/*
 * Turns the bytes of a CxF file into a Document of plain texts; of the values, just the location
 * tags become numbers. readDocument trims the bytes if asked, parses them, picks the root and has
 * targetOf build one Target for each object it accepts. The helpers pass null along, so a missing
 * branch of the tree ends as an absent or incomplete value, not as an error. Texts are copied into
 * strings, so the result outlives the XML tree it was read from.
 */
#include "evaluationcore/CxfDocument.h"

#include <tinyxml2.h>

#include <initializer_list>

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace cxf {
namespace {

// A null parent gives null, so calls can be nested without checks between them. A null name
// matches the first child element whatever it is called.
const XMLElement* child(const XMLNode* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

std::optional<std::string> textOf(const XMLElement* element)
{
    if (!element)
        return std::nullopt;
    // GetText gives null for an element without text, and a std::string must not be built from
    // null. "" therefore means present but empty, nullopt means missing.
    const char* text = element->GetText();
    return std::string(text ? text : "");
}

// Each entry names a value element and the name taken when it is missing.
Values valuesOf(const XMLElement* colour, std::initializer_list<std::pair<const char*, const char*>> names)
{
    Values values;
    values.present = colour != nullptr;
    if (!colour)
        return values;
    values.complete = true;
    for (const auto& [name, otherwise] : names) {
        const XMLElement* element = child(colour, name);
        if (!element && otherwise)
            element = child(colour, otherwise);
        // An element that exists but is empty still counts as complete. One text is pushed per
        // name either way, so indexes stay aligned: with "cc:a" and "cc:A" both missing, texts is
        // {L, "", b} and complete is false.
        values.complete = values.complete && element;
        values.texts.push_back(textOf(element).value_or(""));
    }
    return values;
}

std::vector<Spot> spotsOf(const XMLElement* parent)
{
    std::vector<Spot> spots;
    for (const XMLElement* spot = child(parent, "cc:SpotColor"); spot; spot = spot->NextSiblingElement("cc:SpotColor"))
        spots.push_back({textOf(child(spot, "cc:Name")), textOf(child(spot, "cc:Percentage"))});
    return spots;
}

Target targetOf(const XMLElement& object)
{
    Target target;
    if (const char* id = object.Attribute("Id"))
        target.id = id;
    const XMLElement* colour = child(&object, "cc:ColorValues");
    target.lab = valuesOf(child(colour, "cc:ColorCIELab"), {{"cc:L", nullptr}, {"cc:a", "cc:A"}, {"cc:b", "cc:B"}});
    target.density = valuesOf(child(colour, "cc:ColorDensity"),
                              {{"cc:D_RED", nullptr}, {"cc:D_GREEN", nullptr}, {"cc:D_BLUE", nullptr}, {"cc:D_VIS", nullptr}});
    target.xyz = valuesOf(child(colour, "cc:ColorCIEXYZ"), {{"cc:X", nullptr}, {"cc:Y", nullptr}, {"cc:Z", nullptr}});
    target.spectrum = textOf(child(colour, "cc:ReflectanceSpectrum"));

    const XMLElement* device = child(&object, "cc:DeviceColorValues");
    target.rgb = valuesOf(child(device, "cc:ColorRGB"), {{"cc:R", nullptr}, {"cc:G", nullptr}, {"cc:B", nullptr}});
    static const std::initializer_list<std::pair<const char*, const char*>> cmyk = {
        {"cc:Cyan", nullptr}, {"cc:Magenta", nullptr}, {"cc:Yellow", nullptr}, {"cc:Black", nullptr}};
    target.cmyk = valuesOf(child(device, "cc:ColorCMYK"), cmyk);
    const XMLElement* plusN = child(device, "cc:ColorCMYKPlusN");
    target.cmykPlusN = valuesOf(plusN, cmyk);
    target.plusNSpots = spotsOf(plusN);
    const XMLElement* custom = child(device, "cc:ColorCustom");
    // Kept apart from the spot list, because an empty list alone could not tell a missing element
    // from one without spots.
    target.hasCustom = custom != nullptr;
    target.customSpots = spotsOf(custom);
    for (const XMLElement* tags = child(&object, "cc:TagCollection"); tags;
         tags = tags->NextSiblingElement("cc:TagCollection")) {
        if (!tags->Attribute("Name", "Location"))
            continue;
        for (const XMLElement* tag = child(tags, "cc:Tag"); tag; tag = tag->NextSiblingElement("cc:Tag")) {
            int value = -1;
            // Missing, non-numeric and negative values all end as -1, so "-3" is stored as -1. If
            // a tag name occurs twice, the later one wins.
            if (tag->QueryIntAttribute("Value", &value) != tinyxml2::XML_SUCCESS || value < 0)
                value = -1;
            if (tag->Attribute("Name", "Row"))
                target.locationRow = value;
            else if (tag->Attribute("Name", "Column"))
                target.locationColumn = value;
            else if (tag->Attribute("Name", "Page"))
                target.locationPage = value;
        }
    }
    return target;
}

// The XML of a file: from the first "<" that opens no declaration to the last ">".
std::string_view xmlPart(std::string_view text)
{
    std::size_t at = text.find('<');
    // A declaration is skipped to the end of its line, not to its "?>". The size test comes first
    // so that a "<" as the last character is not read past.
    while (at != std::string_view::npos && at + 1 < text.size() && text[at + 1] == '?') {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string_view::npos)
            return {};
        at = text.find('<', lineEnd);
    }
    const std::size_t end = text.rfind('>');
    if (at == std::string_view::npos || end == std::string_view::npos || end < at)
        return {};
    // For "<?xml?>\n<R/>junk", at is 8 and end is 11, which gives the 4 characters "<R/>". The
    // check above keeps end - at from wrapping around when the last ">" stands before the "<".
    return text.substr(at, end - at + 1);
}

void readResources(const XMLElement* custom, Document& document)
{
    document.hasCustomResources = custom != nullptr;
    if (const XMLElement* attributes = child(child(custom, "xrp:Prism"), "xrp:CustomAttributes"))
        for (const tinyxml2::XMLAttribute* a = attributes->FirstAttribute(); a; a = a->Next())
            document.prismAttributes.emplace_back(a->Name(), a->Value());
    for (const XMLElement* channel = child(child(custom, "bb:ChannelInfo"), "bb:Channel"); channel;
         channel = channel->NextSiblingElement("bb:Channel")) {
        const char* name = channel->Attribute("name");
        const char* L = channel->Attribute("L");
        const char* a = channel->Attribute("a");
        const char* b = channel->Attribute("b");
        // A channel lacking one of the four is left out whole, so positions in the list count
        // complete channels.
        if (name && L && a && b)
            document.channels.push_back({name, L, a, b});
    }
}

} // namespace

std::optional<Document> readDocument(std::string_view bytes, const Rules& rules)
{
    if (rules.lenient) {
        bytes = xmlPart(bytes);
        if (bytes.empty())
            return std::nullopt;
    }
    tinyxml2::XMLDocument xml(true, tinyxml2::PRESERVE_WHITESPACE);
    if (xml.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return std::nullopt;
    // FirstChild takes a node of whatever kind, so a declaration still in the text would become
    // the root; xmlPart has to run first.
    const XMLNode* root = rules.lenient ? xml.FirstChild() : xml.FirstChildElement("cc:CxF");
    if (!root)
        return std::nullopt;

    Document document;
    if (const XMLElement* info = child(root, "cc:FileInformation")) {
        document.creator = textOf(child(info, "cc:Creator"));
        document.creationDate = textOf(child(info, "cc:CreationDate"));
        document.description = textOf(child(info, "cc:Description"));
    }
    const XMLElement* collection = child(child(root, "cc:Resources"), "cc:ObjectCollection");
    for (const XMLElement* object = child(collection, nullptr); object; object = object->NextSiblingElement()) {
        const char* type = object->Attribute("ObjectType");
        const std::string_view typeText = type ? type : "";
        // rfind at position 0 is a test for the beginning: "TargetX" counts when lenient and is
        // skipped otherwise. An object without the attribute is skipped in both modes.
        if (!type || (rules.lenient ? typeText.rfind("Target", 0) != 0 : typeText != "Target"))
            continue;
        document.targets.push_back(targetOf(*object));
    }
    readResources(child(root, "cc:CustomResources"), document);
    return document;
}

} // namespace cxf
