// The CxF reader of the report library: the measurement beside the measured file, read through the
// evaluation core's CxF3 document reader under its lenient rules.
#include "reference/ReferenceFile.h"

#include "evaluationcore/CxfDocument.h"
#include "vltcore/NumberText.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <string_view>

namespace kandrelvlt {
namespace {

constexpr int MaxSpotColours = 12;

// A missing or empty text reads as 0.
double number(const std::string& text)
{
    return vltcore::scanDouble(text).value_or(0.0);
}

// The device library ends the value list with a blank: every piece but the last is a value.
std::vector<double> spectrumValues(std::string_view all)
{
    std::vector<double> values;
    std::size_t start = 0;
    for (std::size_t blank = all.find(' '); blank != std::string_view::npos; blank = all.find(' ', start)) {
        values.push_back(vltcore::scanDouble(all.substr(start, blank - start)).value_or(0.0));
        start = blank + 1;
    }
    return values;
}

// Counts the target objects (an ObjectType beginning "Target", as the lenient reader takes them) in
// pieces, and stops at the first beyond `limit`: a huge file is refused without being held whole.
bool targetObjectsWithin(std::istream& in, std::size_t limit)
{
    constexpr std::size_t Piece = 1u << 20;
    constexpr std::string_view Attribute = "ObjectType";
    constexpr std::string_view Target = "Target";
    std::string window;
    std::string piece(Piece, '\0');
    std::size_t count = 0;
    for (;;) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        window.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        const bool last = !in;
        std::size_t keepFrom = std::string::npos;
        for (std::size_t at = window.find(Attribute); at != std::string::npos; at = window.find(Attribute, at)) {
            std::size_t k = at + Attribute.size();
            while (k < window.size() && std::string_view(" \t\r\n=\"'").find(window[k]) != std::string_view::npos)
                ++k;
            if (k + Target.size() > window.size() && !last) {
                keepFrom = at; // the value goes on in the next piece
                break;
            }
            if (window.compare(k, Target.size(), Target) == 0 && ++count > limit)
                return false;
            at = k;
        }
        if (last)
            return true;
        // Keep what may begin an attribute name cut by the piece's end, never a whole one.
        if (keepFrom == std::string::npos)
            keepFrom = window.size() - std::min(window.size(), Attribute.size() - 1);
        window.erase(0, keepFrom);
    }
}

// A measurement with a value that is not a finite number is no measurement to judge.
bool holdsNotFiniteNumber(const cxf::Target& target)
{
    auto anyIn = [](const cxf::Values& values) {
        return values.present && std::any_of(values.texts.begin(), values.texts.end(),
                                             [](const std::string& text) { return vltcore::notFiniteNumber(text); });
    };
    if (anyIn(target.lab) || anyIn(target.density) || anyIn(target.rgb) || anyIn(target.cmyk) || anyIn(target.cmykPlusN))
        return true;
    if (!target.spectrum)
        return false;
    std::string_view all = *target.spectrum;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t blank = std::min(all.find(' ', start), all.size());
        if (vltcore::notFiniteNumber(all.substr(start, blank - start)))
            return true;
        start = blank + 1;
    }
    return false;
}

} // namespace

bool ReferenceFile::loadCxf(const std::string& path, const std::string& layoutName, std::size_t maxRows)
{
    path_ = path;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    if (maxRows != std::numeric_limits<std::size_t>::max()) {
        if (!targetObjectsWithin(file, maxRows))
            return false;
        file.clear();
        file.seekg(0);
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<cxf::Document> document = cxf::readDocument(text, {.lenient = true});
    if (!document)
        return false;

    rowLength_ = 1;
    const bool quenvari = layoutName.rfind("QUENVARI", 0) == 0;
    for (const cxf::Target& target : document->targets) {
        if (holdsNotFiniteNumber(target))
            return false;
        const int position = rowCount();
        std::unique_ptr<ReferenceFileSet> row = quenvari ? std::make_unique<QuenvariReferenceFileSet>(*this, position)
                                                         : std::make_unique<ReferenceFileSet>(*this, position);
        row->number = position + 1;
        if (target.id)
            row->name = *target.id;

        if (target.lab.present) {
            hasLab_ = true;
            if (target.lab.complete)
                for (int k = 0; k < 3; ++k)
                    row->lab[k] = number(target.lab.texts[static_cast<std::size_t>(k)]);
        }
        if (target.density.present) {
            hasRgb_ = true;
            if (target.density.complete) {
                row->r = number(target.density.texts[0]);
                row->g = number(target.density.texts[1]);
                row->b = number(target.density.texts[2]);
            }
        }
        if (target.spectrum)
            row->setSpectrum(spectrumValues(*target.spectrum));

        if (target.rgb.present) {
            hasRgb_ = true;
            if (target.rgb.complete) {
                row->r = number(target.rgb.texts[0]);
                row->g = number(target.rgb.texts[1]);
                row->b = number(target.rgb.texts[2]);
            }
        }
        auto readCmyk = [&](const cxf::Values& cmyk) {
            hasCmyk_ = true;
            if (cmyk.complete) {
                row->c = number(cmyk.texts[0]);
                row->m = number(cmyk.texts[1]);
                row->y = number(cmyk.texts[2]);
                row->k = number(cmyk.texts[3]);
            }
        };
        auto countSpots = [&](const std::vector<cxf::Spot>& spots) {
            extraChannels_ = std::max(extraChannels_, std::min(static_cast<int>(spots.size()), MaxSpotColours));
        };
        if (target.cmyk.present)
            readCmyk(target.cmyk);
        if (target.cmykPlusN.present) {
            readCmyk(target.cmykPlusN);
            countSpots(target.plusNSpots);
        }
        if (target.hasCustom)
            countSpots(target.customSpots);
        rows_.push_back(std::move(row));
    }
    return true;
}

} // namespace kandrelvlt
