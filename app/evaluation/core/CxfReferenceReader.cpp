// Reading a ReferenceFile from CxF3: the Target objects with their CIE, density, spectral and device
// values, and the maker's custom resources that describe extra colorants. Element names are matched
// with their prefixes as written; namespace URIs are not examined.
#include "evaluationcore/ReferenceFile.h"

#include "evaluationcore/CxfDocument.h"
#include "evaluationcore/TextUtil.h"
#include "vltcore/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace textutil;

namespace {

// Element numbers are single precision, as the file's writers keep them. A value that is no finite
// number ("nan", "inf", "1e400", or one beyond single precision) would be stored as 0 or infinity
// and then judged: it marks the file, which is refused.
double number(const std::string& text, bool& notFinite)
{
    const float value = static_cast<float>(toNumber(text));
    if (!std::isfinite(value) || vltcore::notFiniteNumber(text))
        notFinite = true;
    return value;
}

// Stores the values of a colour element that has them all, each where its slot says (none: not
// kept).
template <std::size_t N>
bool assign(const cxf::Values& values, const std::array<double*, N>& slots, bool& notFinite)
{
    if (!values.complete)
        return false;
    for (std::size_t k = 0; k < N; ++k)
        if (slots[k])
            *slots[k] = number(values.texts[k], notFinite);
    return true;
}

const std::string* prismAttribute(const cxf::Document& document, const std::string& name)
{
    for (const auto& [key, value] : document.prismAttributes)
        if (key == name)
            return &value;
    return nullptr;
}

} // namespace

bool ReferenceFile::loadCxf(const std::string& filePath, const std::string* layout)
{
    const auto bytes = readFile(filePath, MaxCxfBytes);
    return loadCxfRead(filePath, bytes ? &*bytes : nullptr, layout);
}

bool ReferenceFile::loadCxfRead(const std::string& filePath, const std::string* bytes, const std::string* layout)
{
    path = boundedText(filePath, PathLimit);
    if (!bytes) {
        loadFailure = LoadFailure::Unreadable;
        return false;
    }
    if (loadCxfFromMemory(*bytes, layout))
        return true;
    // The reason names what the file is instead: nothing, or no CxF document.
    if (loadFailure == LoadFailure::None)
        loadFailure = bytes->empty() ? LoadFailure::Empty : LoadFailure::NotCxf;
    return false;
}

bool ReferenceFile::loadCxfFromMemory(const std::string& bytes, const std::string* layout)
{
    loadFailure = LoadFailure::None;
    loadFault.clear();
    const std::optional<cxf::Document> document = cxf::readDocument(bytes, {});
    if (!document)
        return false;
    if (document->creator)
        originator = boundedText(*document->creator, TextLimit);
    if (document->creationDate)
        created = boundedText(*document->creationDate, CreatedLimit);
    if (document->description)
        descriptor = boundedText(*document->description, TextLimit);
    rowLength = 1;

    const bool ownSpectra = layout && startsWith(*layout, "QUENVARI");
    bool notFinite = false;
    int targetCount = 0;
    for (const cxf::Target& target : document->targets) {
        std::unique_ptr<ReferenceFileSet> set = ownSpectra ? std::make_unique<QuenvariReferenceFileSet>(this)
                                                           : std::make_unique<ReferenceFileSet>(this);
        set->sampleId = ++targetCount;
        if (target.id)
            set->sampleName = boundedText(*target.id, ReferenceFileSet::SampleNameLimit);
        // The place the program's own files give each patch (page from 0, line, place in the line).
        if (target.locationPage >= 1 && target.locationColumn >= 0 && target.locationRow >= 0) {
            set->page = target.locationPage - 1;
            set->locY = target.locationColumn;
            set->locX = target.locationRow;
        }

        if (target.lab.present) {
            hasLab = true;
            assign<3>(target.lab, {&set->labL, &set->labA, &set->labB}, notFinite);
        }
        if (target.density.present) {
            hasRgb = true;
            assign<4>(target.density, {&set->red, &set->green, &set->blue, nullptr}, notFinite);
        }
        if (target.spectrum) {
            std::array<double, ReferenceFileSet::SpectrumSize> spectrum{};
            const std::vector<std::string> parts = split(*target.spectrum, ' ');
            for (std::size_t k = 0; k < parts.size() && k < spectrum.size(); ++k)
                spectrum[k] = number(parts[k], notFinite);
            set->setSpectrum(spectrum.data());
        }
        if (target.xyz.present) {
            hasXyz = true;
            assign<3>(target.xyz, {&set->x, &set->y, &set->z}, notFinite);
        }

        auto readCmyk = [&](const cxf::Values& values) {
            return assign<4>(values, {&set->cyan, &set->magenta, &set->yellow, &set->black}, notFinite);
        };
        auto readSpots = [&](const std::vector<cxf::Spot>& spots) {
            std::array<double, MaxExtraChannels> tones{};
            for (int k = 1; k <= static_cast<int>(spots.size()) && k <= MaxExtraChannels; ++k) {
                const cxf::Spot& spot = spots[static_cast<std::size_t>(k - 1)];
                if (k > extraChannelCount) {
                    extraChannelNames[static_cast<std::size_t>(k - 1)] = spot.name ? *spot.name : "Spot " + std::to_string(k);
                    extraChannelCount = k;
                }
                tones[static_cast<std::size_t>(k - 1)] = spot.percentage ? number(*spot.percentage, notFinite) : 0.0;
            }
            set->setChannelValues(tones.data());
        };
        if (target.rgb.present) {
            hasRgb = true;
            assign<3>(target.rgb, {&set->red, &set->green, &set->blue}, notFinite);
        }
        if (target.cmyk.present) {
            hasCmyk = true;
            readCmyk(target.cmyk);
        }
        if (target.cmykPlusN.present) {
            hasCmyk = true;
            if (readCmyk(target.cmykPlusN))
                readSpots(target.plusNSpots);
        }
        if (target.hasCustom)
            readSpots(target.customSpots);
        sets.push_back(std::move(set));
    }
    if (notFinite) {
        sets.clear();
        loadFailure = LoadFailure::NotFiniteNumber;
        return false;
    }

    initProcessChannelLab();

    // Custom resources: names and Lab of the extra channels, Lab of the process colours.
    if (document->hasCustomResources) {
        for (int i = 0; i < extraChannelCount; ++i) {
            const std::string* value = prismAttribute(*document, "PLUS_" + std::to_string(i + 1) + "_COLOR");
            if (value && !value->empty() && setExtraChannelInfo(split(*value, '|'), i))
                extraChannelDescriptors[static_cast<std::size_t>(i)] = *value;
        }
        static const std::array<std::string_view, 4> process{"Cyan", "Magenta", "Yellow", "Black"};
        int extra = 0;
        for (const cxf::Channel& channel : document->channels) {
            const LabValue lab{toNumber(channel.L), toNumber(channel.a), toNumber(channel.b)};
            const auto processIndex = std::find(process.begin(), process.end(), std::string_view(channel.name)) - process.begin();
            if (processIndex < 4) {
                // A process colour has an entry only in a file with CMYK values.
                if (hasCmyk && static_cast<std::size_t>(processIndex) < channelLab.size())
                    channelLab[static_cast<std::size_t>(processIndex)] = lab;
                continue;
            }
            if (extra >= MaxExtraChannels)
                continue;
            extraChannelNames[static_cast<std::size_t>(extra)] = channel.name;
            extraChannelLab[static_cast<std::size_t>(extra)] = lab;
            setChannelLab(static_cast<std::size_t>(extra) + (hasCmyk ? 4 : 0), lab);
            ++extra;
        }
    }

    deriveLabIfMissing();
    return true;
}
