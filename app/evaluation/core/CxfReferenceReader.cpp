// Reading a ReferenceFile from CxF3: the Target objects with their CIE, density, spectral and device
// values, and the maker's custom resources that describe extra colorants. Element names are matched
// with their prefixes as written; namespace URIs are not examined.
#include "evaluationcore/ReferenceFile.h"

#include "evaluationcore/TextUtil.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>

using namespace textutil;
using tinyxml2::XMLElement;

namespace {

const XMLElement* child(const XMLElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

std::string text(const XMLElement* element)
{
    const char* t = element ? element->GetText() : nullptr;
    return t ? t : "";
}

// Element numbers are single precision, as the file's writers keep them.
double number(const XMLElement* element)
{
    return static_cast<float>(toNumber(text(element)));
}

// Reads the named children as numbers when all of them exist.
template <std::size_t N>
bool numbers(const XMLElement* parent, const std::array<const char*, N>& names, std::array<double, N>& out)
{
    for (std::size_t k = 0; k < N; ++k) {
        const XMLElement* e = child(parent, names[k]);
        if (!e)
            return false;
        out[k] = number(e);
    }
    return true;
}

} // namespace

bool ReferenceFile::loadCxf(const std::string& filePath, const std::string* layout)
{
    path = boundedText(filePath, PathLimit);
    const auto bytes = readFile(filePath, 256u << 20);
    return bytes && loadCxfFromMemory(*bytes, layout);
}

bool ReferenceFile::loadCxfFromMemory(const std::string& bytes, const std::string* layout)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const XMLElement* root = document.FirstChildElement("cc:CxF");
    if (!root)
        return false;

    if (const XMLElement* info = child(root, "cc:FileInformation")) {
        if (const XMLElement* e = child(info, "cc:Creator"))
            originator = boundedText(text(e), TextLimit);
        if (const XMLElement* e = child(info, "cc:CreationDate"))
            created = boundedText(text(e), CreatedLimit);
        if (const XMLElement* e = child(info, "cc:Description"))
            descriptor = boundedText(text(e), TextLimit);
    }
    rowLength = 1;

    const bool ownSpectra = layout && startsWith(*layout, "QUENVARI");
    int targetCount = 0;
    const XMLElement* collection = child(child(root, "cc:Resources"), "cc:ObjectCollection");
    for (const XMLElement* object = collection ? collection->FirstChildElement() : nullptr; object;
         object = object->NextSiblingElement()) {
        const char* type = object->Attribute("ObjectType");
        if (!type || std::string_view(type) != "Target")
            continue;
        std::unique_ptr<ReferenceFileSet> set = ownSpectra ? std::make_unique<QuenvariReferenceFileSet>(this)
                                                           : std::make_unique<ReferenceFileSet>(this);
        set->sampleId = ++targetCount;
        if (const char* idText = object->Attribute("Id"))
            set->sampleName = boundedText(idText, ReferenceFileSet::SampleNameLimit);

        const XMLElement* values = child(object, "cc:ColorValues");
        if (const XMLElement* e = child(values, "cc:ColorCIELab")) {
            hasLab = true;
            const XMLElement* a = child(e, "cc:a") ? child(e, "cc:a") : child(e, "cc:A");
            const XMLElement* b = child(e, "cc:b") ? child(e, "cc:b") : child(e, "cc:B");
            if (child(e, "cc:L") && a && b) {
                set->labL = number(child(e, "cc:L"));
                set->labA = number(a);
                set->labB = number(b);
            }
        }
        if (const XMLElement* e = child(values, "cc:ColorDensity")) {
            hasRgb = true;
            std::array<double, 4> d{};
            if (numbers<4>(e, {"cc:D_RED", "cc:D_GREEN", "cc:D_BLUE", "cc:D_VIS"}, d)) {
                set->red = d[0];
                set->green = d[1];
                set->blue = d[2];
            }
        }
        if (const XMLElement* e = child(values, "cc:ReflectanceSpectrum")) {
            std::array<double, ReferenceFileSet::SpectrumSize> spectrum{};
            const std::vector<std::string> parts = split(text(e), ' ');
            for (std::size_t k = 0; k < parts.size() && k < spectrum.size(); ++k)
                spectrum[k] = static_cast<float>(toNumber(parts[k]));
            set->setSpectrum(spectrum.data());
        }
        if (const XMLElement* e = child(values, "cc:ColorCIEXYZ")) {
            hasXyz = true;
            std::array<double, 3> v{};
            if (numbers<3>(e, {"cc:X", "cc:Y", "cc:Z"}, v)) {
                set->x = v[0];
                set->y = v[1];
                set->z = v[2];
            }
        }

        const XMLElement* device = child(object, "cc:DeviceColorValues");
        auto readCmyk = [&](const XMLElement* e) {
            std::array<double, 4> v{};
            if (!numbers<4>(e, {"cc:Cyan", "cc:Magenta", "cc:Yellow", "cc:Black"}, v))
                return false;
            set->cyan = v[0];
            set->magenta = v[1];
            set->yellow = v[2];
            set->black = v[3];
            return true;
        };
        auto readSpots = [&](const XMLElement* e) {
            std::array<double, MaxExtraChannels> tones{};
            int k = 0;
            for (const XMLElement* spot = e->FirstChildElement("cc:SpotColor"); spot && k < MaxExtraChannels;
                 spot = spot->NextSiblingElement("cc:SpotColor")) {
                ++k;
                if (k > extraChannelCount) {
                    const XMLElement* spotName = child(spot, "cc:Name");
                    extraChannelNames[static_cast<std::size_t>(k - 1)] = spotName ? text(spotName) : "Spot " + std::to_string(k);
                    extraChannelCount = k;
                }
                const XMLElement* percentage = child(spot, "cc:Percentage");
                tones[static_cast<std::size_t>(k - 1)] = percentage ? number(percentage) : 0.0;
            }
            set->setChannelValues(tones.data());
        };
        if (const XMLElement* e = child(device, "cc:ColorRGB")) {
            hasRgb = true;
            std::array<double, 3> v{};
            if (numbers<3>(e, {"cc:R", "cc:G", "cc:B"}, v)) {
                set->red = v[0];
                set->green = v[1];
                set->blue = v[2];
            }
        }
        if (const XMLElement* e = child(device, "cc:ColorCMYK")) {
            hasCmyk = true;
            readCmyk(e);
        }
        if (const XMLElement* e = child(device, "cc:ColorCMYKPlusN")) {
            hasCmyk = true;
            if (readCmyk(e))
                readSpots(e);
        }
        if (const XMLElement* e = child(device, "cc:ColorCustom"))
            readSpots(e);
        sets.push_back(std::move(set));
    }

    initProcessChannelLab();

    // Custom resources: names and Lab of the extra channels, Lab of the process colours.
    if (const XMLElement* custom = child(root, "cc:CustomResources")) {
        if (const XMLElement* attributes = child(child(custom, "xrp:Prism"), "xrp:CustomAttributes")) {
            for (int i = 0; i < extraChannelCount; ++i) {
                const std::string key = "PLUS_" + std::to_string(i + 1) + "_COLOR";
                const char* value = attributes->Attribute(key.c_str());
                if (value && *value && setExtraChannelInfo(split(value, '|'), i))
                    extraChannelDescriptors[static_cast<std::size_t>(i)] = value;
            }
        }
        static const std::array<std::string_view, 4> process{"Cyan", "Magenta", "Yellow", "Black"};
        int extra = 0;
        for (const XMLElement* channel = child(child(custom, "bb:ChannelInfo"), "bb:Channel"); channel;
             channel = channel->NextSiblingElement("bb:Channel")) {
            const char* name = channel->Attribute("name");
            const char* L = channel->Attribute("L");
            const char* a = channel->Attribute("a");
            const char* b = channel->Attribute("b");
            if (!name || !L || !a || !b)
                continue;
            const LabValue lab{toNumber(L), toNumber(a), toNumber(b)};
            const auto processIndex = std::find(process.begin(), process.end(), std::string_view(name)) - process.begin();
            if (processIndex < 4) {
                // A process colour has an entry only in a file with CMYK values.
                if (hasCmyk && static_cast<std::size_t>(processIndex) < channelLab.size())
                    channelLab[static_cast<std::size_t>(processIndex)] = lab;
                continue;
            }
            if (extra >= MaxExtraChannels)
                continue;
            extraChannelNames[static_cast<std::size_t>(extra)] = name;
            extraChannelLab[static_cast<std::size_t>(extra)] = lab;
            setChannelLab(static_cast<std::size_t>(extra) + (hasCmyk ? 4 : 0), lab);
            ++extra;
        }
    }

    deriveLabIfMissing();
    return true;
}
