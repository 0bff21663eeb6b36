#include "reference/ReferenceFile.h"

#include "evaluationcore/CgatsRepair.h"
#include "evaluationcore/TextUtil.h"
#include "vltcore/ChartLayout.h"

#include <lcms2.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace kandrelvlt {
namespace {

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return text;
}

using textutil::firstWord;
using textutil::lower;

// An lcms2 context and IT8 handle released on every path.
struct It8 {
    cmsContext context = nullptr;
    cmsHANDLE handle = nullptr;
    It8() : context(cmsCreateContext(nullptr, nullptr)) {}
    ~It8()
    {
        if (handle)
            cmsIT8Free(handle);
        if (context)
            cmsDeleteContext(context);
    }
    It8(const It8&) = delete;
    It8& operator=(const It8&) = delete;

    bool parse(const std::string& text)
    {
        if (!context || text.empty())
            return false;
        handle = cmsIT8LoadFromMem(context, text.data(), static_cast<cmsUInt32Number>(text.size()));
        return handle != nullptr;
    }
};

// Column indexes of the data format, -1 when absent.
struct CgatsColumns {
    int cmyk[4] = {-1, -1, -1, -1};
    int rgb[3] = {-1, -1, -1};
    int lab[3] = {-1, -1, -1};
    int number = -1;
    int name = -1;
    int locX = -1, locY = -1, page = -1;
    int firstSpectral = -1;
    int extraChannels = 0;
};

constexpr int MaxExtraChannels = 11;
constexpr double MaxSets = 0x7ffe; // the IT8 parser keeps no more sets than this

// Little CMS reads a data-format name that begins with a digit ("4CLR_1") glued to the name before
// it ("SAMPLE_ID4CLR_1"); the glued prefix is taken off again.
std::string_view ownName(char** names, int i)
{
    const std::string_view name = names[i] ? names[i] : "";
    if (i == 0 || !names[i - 1])
        return name;
    const std::string_view previous = names[i - 1];
    if (name.size() > previous.size() && name.substr(0, previous.size()) == previous &&
        std::isdigit(static_cast<unsigned char>(name[previous.size()])))
        return name.substr(previous.size());
    return name;
}

CgatsColumns classifyColumns(char** names, int count)
{
    CgatsColumns c;
    auto isAny = [](std::string_view name, std::initializer_list<std::string_view> list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (int i = 0; i < count; ++i) {
        const std::string_view name = ownName(names, i);
        if (name.size() == 6 && name.substr(1, 4) == "CLR_" && name[5] >= '1' && name[5] <= '4')
            c.cmyk[name[5] - '1'] = i;
        else if (name == "RGB_R" || name == "RGB_G" || name == "RGB_B")
            c.rgb[name == "RGB_R" ? 0 : name == "RGB_G" ? 1 : 2] = i;
        else if (name == "CMYK_C" || name == "CMYK_M" || name == "CMYK_Y" || name == "CMYK_K")
            c.cmyk[std::string_view("CMYK").find(name[5])] = i;
        else if (name == "LAB_L" || name == "LAB_A" || name == "LAB_B")
            c.lab[name == "LAB_L" ? 0 : name == "LAB_A" ? 1 : 2] = i;
        else if (isAny(name, {"SAMPLE_ID", "SampleID", "Sample_Id"}))
            c.number = i;
        else if (isAny(name, {"SAMPLE_LOC", "SAMPLE_NAME", "Sample_Name"}))
            c.name = i;
        else if (name == "LOC_X")
            c.locX = i;
        else if (name == "LOC_Y")
            c.locY = i;
        else if (name == "PAGE")
            c.page = i;
        else if (name.substr(0, 9) == "SPECTRAL_") {
            if (c.firstSpectral < 0)
                c.firstSpectral = i;
        } else if (isAny(name, {"XYZ_X", "XYZ_Y", "XYZ_Z", "GRAY"})) {
            // Known, not used.
        } else if (c.extraChannels < MaxExtraChannels) {
            ++c.extraChannels;
        }
    }
    return c;
}

bool allPresent(const int* columns, int count)
{
    return std::all_of(columns, columns + count, [](int c) { return c >= 0; });
}

} // namespace

ReferenceFileSet::ReferenceFileSet(const ReferenceFile& owner, int position, int spectralCount)
    : owner(owner)
    , position(position)
    , spectral(static_cast<std::size_t>(spectralCount), 0.0)
{
}

void ReferenceFileSet::setSpectrum(const std::vector<double>& values)
{
    std::copy_n(values.begin(), std::min(values.size(), spectral.size()), spectral.begin());
}

vltcore::PatchDeviceValues ReferenceFileSet::deviceValues() const
{
    return {c, m, y, k, r, g, b, owner.hasRgb()};
}

bool ReferenceFile::load(const std::string& path)
{
    path_ = path;
    const std::optional<std::string> text = readWholeFile(path);
    if (!text)
        return false;
    return loadCgats(*text);
}

void ReferenceFile::readMakerHeader(const std::string& text)
{
    std::string_view file = path_;
    if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    const std::size_t dot = file.find('.');
    const std::string kind = dot == std::string_view::npos ? std::string() : lower(file.substr(dot + 1));
    for (std::string_view line : textutil::splitLines(text)) {
        const std::string word = lower(firstWord(line));
        if (word == "begin_data")
            return;
        if (kind == "lab.txt" && word == "quenvari_info_4") {
            const std::size_t key = line.find("File_Format=");
            if (key == std::string_view::npos)
                continue;
            const std::size_t from = key + 12;
            std::size_t to = line.find("Patches_X=", from);
            if (to == std::string_view::npos) {
                to = line.rfind(',');
                if (to == std::string_view::npos || to < from)
                    continue;
            }
            layoutOverride_ = std::string(line.substr(from, to - from));
            hasLayoutOverride_ = true;
        } else if (kind == "nox.ref" && word == "quenvari_info_vlt") {
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos || equals + 1 >= line.size())
                continue;
            layoutOverride_ = std::string(line.substr(equals + 1, line.size() - equals - 2));
            hasLayoutOverride_ = true;
        }
    }
}

bool ReferenceFile::loadCgats(const std::string& original)
{
    const std::string text = quoteCgatsHeaderValues(original);
    readMakerHeader(text);

    It8 it8;
    if (!it8.parse(text)) {
        It8 fallback;
        if (!fallback.parse(unwrapQuotedCgatsLines(text)))
            return false;
        std::swap(it8.context, fallback.context);
        std::swap(it8.handle, fallback.handle);
    }

    char** names = nullptr;
    // A garbled data-format line leaves Little CMS with a field count but no name list.
    const int enumerated = cmsIT8EnumDataFormat(it8.handle, &names);
    const int columnCount = names ? std::max(enumerated, 0) : 0;
    const CgatsColumns columns = classifyColumns(names, columnCount);
    hasRgb_ = allPresent(columns.rgb, 3);
    hasCmyk_ = allPresent(columns.cmyk, 4);
    hasLab_ = allPresent(columns.lab, 3);
    extraChannels_ = columns.extraChannels;

    const int sets = cgatsFilledSets(
        it8.handle, static_cast<int>(std::clamp(cmsIT8GetPropertyDbl(it8.handle, "NUMBER_OF_SETS"), 0.0, MaxSets)),
        columnCount);
    rowLength_ = static_cast<int>(cmsIT8GetPropertyDbl(it8.handle, "LGOROWLENGTH"));
    auto value = [&](int set, int column) { return cmsIT8GetDataRowColDbl(it8.handle, set, column); };

    for (int set = 0; set < sets; ++set) {
        auto row = std::make_unique<ReferenceFileSet>(*this, set);
        if (columns.number >= 0)
            row->number = static_cast<int>(value(set, columns.number));
        if (columns.name >= 0) {
            const char* name = cmsIT8GetDataRowCol(it8.handle, set, columns.name);
            row->name = name ? name : "";
        }
        if (columns.locX >= 0 && columns.locY >= 0) {
            row->column = static_cast<int>(value(set, columns.locX));
            row->row = static_cast<int>(value(set, columns.locY));
        }
        if (columns.page >= 0)
            row->page = static_cast<int>(value(set, columns.page));
        if (hasRgb_) {
            row->r = value(set, columns.rgb[0]);
            row->g = value(set, columns.rgb[1]);
            row->b = value(set, columns.rgb[2]);
        }
        if (hasCmyk_) {
            row->c = value(set, columns.cmyk[0]);
            row->m = value(set, columns.cmyk[1]);
            row->y = value(set, columns.cmyk[2]);
            row->k = value(set, columns.cmyk[3]);
        }
        if (hasLab_)
            for (int i = 0; i < 3; ++i)
                row->lab[i] = value(set, columns.lab[i]);
        if (columns.firstSpectral >= 0) {
            std::vector<double> spectrum;
            for (int i = 0; i < ReferenceFileSet::OrdinarySpectralCount && columns.firstSpectral + i < columnCount; ++i)
                spectrum.push_back(value(set, columns.firstSpectral + i));
            row->setSpectrum(spectrum);
        }
        rows_.push_back(std::move(row));
    }
    return true;
}

const ReferenceFileSet* ReferenceFile::rowForPatch(bool columnFirst, int index, const std::string& layoutName) const
{
    const int n = rowCount();
    const int length = rowLength_;
    if (length < 1 || index < 0)
        return nullptr;
    int position = -1;
    if (columnFirst) {
        position = vltcore::layoutRowMajorIndex(length, n / length, layoutName, index);
    } else {
        const std::string& layout = hasLayoutOverride_ ? layoutOverride_ : layoutName;
        int columns = length, rows = n / length;
        if (vltcore::chartLayoutOrientation(layout).columnFirst)
            std::swap(columns, rows);
        int x = 0, y = 0;
        if (!vltcore::layoutPosition(columns, rows, layout, index, x, y))
            return nullptr;
        position = y * columns + x;
    }
    if (position < 0 || position >= n)
        return nullptr;
    return rows_[static_cast<std::size_t>(position)].get();
}

} // namespace kandrelvlt
