// The CxF reader of the report library: the measurement beside the measured file.
#include "reference/ReferenceFile.h"

#include "vltcore/NumberText.h"

#include <tinyxml2.h>

#include <fstream>
#include <iterator>

namespace kandrelvlt {
namespace {

using tinyxml2::XMLElement;

constexpr int MaxSpotColours = 12;

const XMLElement* child(const tinyxml2::XMLNode* node, const char* name)
{
    return node ? node->FirstChildElement(name) : nullptr;
}

// A missing or empty text reads as 0.
double number(const XMLElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? vltcore::scanDouble(text).value_or(0.0) : 0.0;
}

// The device library ends the value list with a blank: every piece but the last is a value.
std::vector<double> spectrumValues(const char* text)
{
    std::vector<double> values;
    if (!text)
        return values;
    const std::string_view all(text);
    std::size_t start = 0;
    for (std::size_t blank = all.find(' '); blank != std::string_view::npos; blank = all.find(' ', start)) {
        values.push_back(vltcore::scanDouble(all.substr(start, blank - start)).value_or(0.0));
        start = blank + 1;
    }
    return values;
}

// The XML of a CxF file: from the first "<" that opens no declaration to the last ">".
std::string_view xmlPart(std::string_view text)
{
    std::size_t at = text.find('<');
    while (at != std::string_view::npos && at + 1 < text.size() && text[at + 1] == '?') {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string_view::npos)
            return {};
        at = text.find('<', lineEnd);
    }
    const std::size_t end = text.rfind('>');
    if (at == std::string_view::npos || end == std::string_view::npos || end < at)
        return {};
    return text.substr(at, end - at + 1);
}

} // namespace

bool ReferenceFile::loadCxf(const std::string& path, const std::string& layoutName)
{
    path_ = path;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string_view xml = xmlPart(text);
    if (xml.empty())
        return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !document.FirstChild())
        return false;

    rowLength_ = 1;
    const bool quenvari = layoutName.rfind("QUENVARI", 0) == 0;
    const XMLElement* collection = child(child(document.FirstChild(), "cc:Resources"), "cc:ObjectCollection");
    for (const XMLElement* object = collection ? collection->FirstChildElement() : nullptr; object;
         object = object->NextSiblingElement()) {
        const char* type = object->Attribute("ObjectType");
        if (!type || std::string_view(type).rfind("Target", 0) != 0)
            continue;
        const int position = rowCount();
        std::unique_ptr<ReferenceFileSet> row = quenvari ? std::make_unique<QuenvariReferenceFileSet>(*this, position)
                                                         : std::make_unique<ReferenceFileSet>(*this, position);
        row->number = position + 1;
        if (const char* id = object->Attribute("Id"))
            row->name = id;

        const XMLElement* colour = child(object, "cc:ColorValues");
        if (const XMLElement* lab = child(colour, "cc:ColorCIELab")) {
            hasLab_ = true;
            const XMLElement* l = child(lab, "cc:L");
            const XMLElement* a = child(lab, "cc:a") ? child(lab, "cc:a") : child(lab, "cc:A");
            const XMLElement* b = child(lab, "cc:b") ? child(lab, "cc:b") : child(lab, "cc:B");
            if (l && a && b) {
                row->lab[0] = number(l);
                row->lab[1] = number(a);
                row->lab[2] = number(b);
            }
        }
        if (const XMLElement* density = child(colour, "cc:ColorDensity")) {
            hasRgb_ = true;
            const XMLElement* red = child(density, "cc:D_RED");
            const XMLElement* green = child(density, "cc:D_GREEN");
            const XMLElement* blue = child(density, "cc:D_BLUE");
            if (red && green && blue && child(density, "cc:D_VIS")) {
                row->r = number(red);
                row->g = number(green);
                row->b = number(blue);
            }
        }
        if (const XMLElement* spectrum = child(colour, "cc:ReflectanceSpectrum"))
            row->setSpectrum(spectrumValues(spectrum->GetText()));

        const XMLElement* device = child(object, "cc:DeviceColorValues");
        if (const XMLElement* rgb = child(device, "cc:ColorRGB")) {
            hasRgb_ = true;
            if (child(rgb, "cc:R") && child(rgb, "cc:G") && child(rgb, "cc:B")) {
                row->r = number(child(rgb, "cc:R"));
                row->g = number(child(rgb, "cc:G"));
                row->b = number(child(rgb, "cc:B"));
            }
        }
        auto readCmyk = [&](const XMLElement* cmyk) {
            hasCmyk_ = true;
            if (child(cmyk, "cc:Cyan") && child(cmyk, "cc:Magenta") && child(cmyk, "cc:Yellow") && child(cmyk, "cc:Black")) {
                row->c = number(child(cmyk, "cc:Cyan"));
                row->m = number(child(cmyk, "cc:Magenta"));
                row->y = number(child(cmyk, "cc:Yellow"));
                row->k = number(child(cmyk, "cc:Black"));
            }
        };
        auto countSpots = [&](const XMLElement* parent) {
            int spots = 0;
            for (const XMLElement* spot = child(parent, "cc:SpotColor"); spot && spots < MaxSpotColours;
                 spot = spot->NextSiblingElement("cc:SpotColor"))
                extraChannels_ = std::max(extraChannels_, ++spots);
        };
        if (const XMLElement* cmyk = child(device, "cc:ColorCMYK"))
            readCmyk(cmyk);
        if (const XMLElement* cmykPlus = child(device, "cc:ColorCMYKPlusN")) {
            readCmyk(cmykPlus);
            countSpots(cmykPlus);
        }
        if (const XMLElement* custom = child(device, "cc:ColorCustom"))
            countSpots(custom);
        rows_.push_back(std::move(row));
    }
    return true;
}

} // namespace kandrelvlt
