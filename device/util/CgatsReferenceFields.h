// What each field of a reference chart is: one rule for every reader of a reference (the program's
// colour-data reader, its outside layouts, the profile merge), so that a field one of them takes as
// a colorant is a colorant to all of them, and a label or a place is text to all of them.
//
// Field names are one name in any case of their letters. The sample's id, name, labels and places
// (SECTION, ROW, COL, ...) are text: read where a reader needs them, passed over otherwise, and never
// a reason to refuse a reference. The device fields (RGB, CMYK, GRAY and the colorants beyond them)
// must hold numbers; a quoted number is that number. A field of no known name is a colorant, unless
// every one of its cells is a word and the header describes no colorant for it: then it is a label
// this table does not know (a peer's "Comment", "Location").
//
// Header-only, in the target KandrelCgatsTable, for the same reason as CgatsTable.h.
#pragma once

#include "util/CgatsTable.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kandrel {

enum class CgatsFieldKind {
    SampleId,
    SampleName,
    SampleLocation, // SAMPLE_LOC: a place ("A1") that a reader may show as the sample's name
    Label,
    Place,          // a position on the chart: SECTION, ROW, COL, PAGE, LOC_X, ...
    Red, Green, Blue,
    Cyan, Magenta, Yellow, Black,
    Gray,
    LabL, LabA, LabB,
    XyzX, XyzY, XyzZ,
    Spectral,
    Measured,       // other measured quantities (LCh, densities, ...): a reference's are no device values
    ProcessChannel, // "4CLR_1" .. "4CLR_4": the process colours in CMYK order
    Other,
};

namespace cgats_fields {

struct Name {
    std::string_view name;
    CgatsFieldKind kind;
};

// Spelled as the readers meet them; a name compares in any case, so "SAMPLEID" is also "SampleID".
inline constexpr Name kNames[] = {
    {"SAMPLE_ID", CgatsFieldKind::SampleId},
    {"SAMPLEID", CgatsFieldKind::SampleId},
    {"SAMPLE_NAME", CgatsFieldKind::SampleName},
    {"SAMPLENAME", CgatsFieldKind::SampleName},
    {"SAMPLE_LOC", CgatsFieldKind::SampleLocation},
    {"LABEL", CgatsFieldKind::Label},
    {"NAME", CgatsFieldKind::Label},
    {"PATCH_LABEL", CgatsFieldKind::Label},
    {"PATCHLABEL", CgatsFieldKind::Label},
    {"PATCH_NAME", CgatsFieldKind::Label},
    {"PATCHNAME", CgatsFieldKind::Label},
    {"SAMPLE_LABEL", CgatsFieldKind::Label},
    {"SAMPLELABEL", CgatsFieldKind::Label},
    {"COLOR_NAME", CgatsFieldKind::Label},
    {"COLORNAME", CgatsFieldKind::Label},
    {"SECTION", CgatsFieldKind::Place},
    {"ROW", CgatsFieldKind::Place},
    {"COL", CgatsFieldKind::Place},
    {"COLUMN", CgatsFieldKind::Place},
    {"PATCH_ROW", CgatsFieldKind::Place},
    {"PATCH_COL", CgatsFieldKind::Place},
    {"PATCH_COLUMN", CgatsFieldKind::Place},
    {"STRIP", CgatsFieldKind::Place},
    {"SHEET", CgatsFieldKind::Place},
    {"PAGE", CgatsFieldKind::Place},
    {"LOC_X", CgatsFieldKind::Place},
    {"LOC_Y", CgatsFieldKind::Place},
    {"RGB_R", CgatsFieldKind::Red},
    {"RGB_G", CgatsFieldKind::Green},
    {"RGB_B", CgatsFieldKind::Blue},
    {"CMYK_C", CgatsFieldKind::Cyan},
    {"CMYK_M", CgatsFieldKind::Magenta},
    {"CMYK_Y", CgatsFieldKind::Yellow},
    {"CMYK_K", CgatsFieldKind::Black},
    {"GRAY", CgatsFieldKind::Gray},
    {"LAB_L", CgatsFieldKind::LabL},
    {"LAB_A", CgatsFieldKind::LabA},
    {"LAB_B", CgatsFieldKind::LabB},
    {"XYZ_X", CgatsFieldKind::XyzX},
    {"XYZ_Y", CgatsFieldKind::XyzY},
    {"XYZ_Z", CgatsFieldKind::XyzZ},
};

// Measured quantities a reference may carry beside its device values (a chart maker's target
// values), known by how their names begin.
inline constexpr std::string_view kMeasuredPrefixes[] = {"LAB_", "LCH_", "XYZ_", "XYY_", "NM_", "D_RED", "D_GREEN",
    "D_BLUE", "D_VIS", "D_CYAN", "D_MAGENTA", "D_YELLOW", "D_BLACK"};

inline bool StartsWithNoCase(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() && strncasecmp(name.data(), prefix.data(), prefix.size()) == 0;
}

inline bool ContainsNoCase(std::string_view text, std::string_view part)
{
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (strncasecmp(text.data() + at, part.data(), part.size()) == 0)
            return true;
    return false;
}

// The process channel of "4CLR_1" .. "4CLR_4" (any one digit of channels before "CLR_"), from 0.
inline int ProcessChannel(std::string_view name)
{
    if (name.size() == 6 && std::isdigit(static_cast<unsigned char>(name[0])) && StartsWithNoCase(name.substr(1), "CLR_")
        && name[5] >= '1' && name[5] <= '4')
        return name[5] - '1';
    return -1;
}

// A header line that describes a channel: "ChannelInfo4 "Orange,Lab,62.5 45.3 60.1 "".
inline bool IsChannelInfoLine(std::string_view line)
{
    return cgats_text::StartsWith(line, "ChannelInfo")
        && (line.find("Lab") != std::string_view::npos || line.find("RGB") != std::string_view::npos);
}

} // namespace cgats_fields

inline CgatsFieldKind CgatsFieldKindOf(std::string_view name)
{
    using namespace cgats_fields;
    for (const Name& known : kNames)
        if (SameCgatsName(name, known.name))
            return known.kind;
    if (StartsWithNoCase(name, "SPECTRAL_"))
        return CgatsFieldKind::Spectral;
    for (const std::string_view prefix : kMeasuredPrefixes)
        if (StartsWithNoCase(name, prefix))
            return CgatsFieldKind::Measured;
    if (ProcessChannel(name) >= 0)
        return CgatsFieldKind::ProcessChannel;
    return CgatsFieldKind::Other;
}

// Text about the patch, never a device value: its id, name, labels and places.
inline bool IsCgatsTextField(CgatsFieldKind kind)
{
    return kind == CgatsFieldKind::SampleId || kind == CgatsFieldKind::SampleName || kind == CgatsFieldKind::SampleLocation
        || kind == CgatsFieldKind::Label || kind == CgatsFieldKind::Place;
}

inline bool IsCgatsMeasuredField(CgatsFieldKind kind)
{
    return (kind >= CgatsFieldKind::LabL && kind <= CgatsFieldKind::XyzZ) || kind == CgatsFieldKind::Spectral
        || kind == CgatsFieldKind::Measured;
}

// The four ChannelInfo lines of a file begin with cyan, magenta, yellow and black, in this order.
template <class Lines>
bool HasProcessChannelInfo(const Lines& headerLines)
{
    static constexpr std::string_view names[] = {"cyan", "magenta", "yellow", "black"};
    std::size_t matched = 0;
    for (const auto& line : headerLines) {
        const std::string_view text(line);
        if (!cgats_fields::IsChannelInfoLine(text))
            continue;
        if (!cgats_fields::ContainsNoCase(text, names[matched]))
            return false;
        if (++matched == std::size(names))
            return true;
    }
    return false;
}

// What a reference's header says of its colorants beyond the process colours: whether it declares
// them (ChannelInfo lines for the four process colours, or PLUS_ keywords; its device fields then run
// from its first channel field on), and how many it describes (a PLUS_n_COLOR keyword, or a
// ChannelInfo line beyond the four process colours, each).
struct CgatsColorants {
    bool declared = false;
    std::size_t described = 0;
};

template <class Lines>
CgatsColorants DeclaredCgatsColorants(const Lines& headerLines)
{
    CgatsColorants colorants;
    std::size_t plus = 0, channels = 0;
    for (const auto& entry : headerLines) {
        const std::string_view line(entry);
        if (cgats_text::StartsWith(line, "PLUS_")) {
            colorants.declared = true;
            const std::string_view keyword = cgats_text::FirstWord(line);
            const std::size_t digits = keyword.find_first_not_of("0123456789", 5);
            plus += digits > 5 && digits != std::string_view::npos && keyword.substr(digits) == "_COLOR" ? 1 : 0;
        }
        channels += cgats_fields::IsChannelInfoLine(line) ? 1 : 0;
    }
    if (HasProcessChannelInfo(headerLines)) {
        colorants.declared = true;
        colorants.described = std::max(plus, channels - 4);
    } else {
        colorants.described = plus;
    }
    return colorants;
}

// The fields of a reference by what they are, as columns from 0 (-1: none).
struct CgatsReferenceFields {
    static constexpr std::size_t MaxExtraChannels = 11;

    std::array<std::ptrdiff_t, 3> rgb{-1, -1, -1};
    std::array<std::ptrdiff_t, 4> cmyk{-1, -1, -1, -1};
    std::array<std::ptrdiff_t, 3> lab{-1, -1, -1};
    std::array<std::ptrdiff_t, 3> xyz{-1, -1, -1};
    std::ptrdiff_t gray = -1;
    std::ptrdiff_t sampleId = -1;
    std::ptrdiff_t sampleName = -1;     // SAMPLE_NAME and its spellings
    std::ptrdiff_t sampleLocation = -1; // SAMPLE_LOC
    std::ptrdiff_t locX = -1, locY = -1, page = -1; // places held as numbers, read to place the rows
    std::ptrdiff_t spectral = -1;       // the first of the spectral fields
    std::vector<std::size_t> extras;    // the colorants beyond CMYK, in column order
    std::vector<std::size_t> texts;     // labels and places, passed over by readers that need no text
    bool channelMode = false;           // the reference declares its colorants (DeclaredCgatsColorants)

    // The device fields, in the reference's order: RGB, CMYK, GRAY and the colorants, as many of
    // them as it holds.
    std::vector<std::size_t> DeviceColumns() const
    {
        std::vector<std::size_t> columns(extras);
        for (const auto* set : {&rgb[0], &rgb[1], &rgb[2], &cmyk[0], &cmyk[1], &cmyk[2], &cmyk[3], &gray})
            if (*set >= 0)
                columns.push_back(static_cast<std::size_t>(*set));
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        return columns;
    }
};

// Classifies the fields `names` of a reference of `rows` data rows. `cell(row, column)` gives a
// cell's text (quoted or not), std::nullopt for a row without that cell; it is asked only about
// fields whose name does not say what they are, row by row. `colorants`: DeclaredCgatsColorants of
// the reference's header.
//
// When a name occurs twice, the later field counts. In a reference that declares its colorants, the
// four fields from its first channel field on (the first field of no known name that holds the digit
// 1 or is CMYK_C, else the first of no known name) are its CMYK, a field named CMYK_C .. CMYK_K
// keeps its own place, the fields of no known name before them are passed over and those after them
// are the colorants, the first ones it describes whatever their cells hold; elsewhere "4CLR_1" ..
// "4CLR_4" are the CMYK fields. At most MaxExtraChannels colorants are taken.
template <class CellText>
CgatsReferenceFields ClassifyCgatsReferenceFields(const std::vector<std::string_view>& names,
    const CgatsColorants& colorants, std::size_t rows, CellText cell)
{
    using K = CgatsFieldKind;
    const bool declared = colorants.declared;
    CgatsReferenceFields fields;
    fields.channelMode = declared;
    std::vector<K> kinds;
    for (const std::string_view name : names)
        kinds.push_back(CgatsFieldKindOf(name));
    const std::size_t count = names.size();

    if (declared) {
        std::size_t start = count;
        for (std::size_t c = 0; c < count && start == count; ++c)
            if ((kinds[c] == K::Other || kinds[c] == K::ProcessChannel || kinds[c] == K::Cyan)
                && (names[c].find('1') != std::string_view::npos || kinds[c] == K::Cyan))
                start = c;
        // Without such a field the first field of no known name starts them.
        for (std::size_t c = 0; c < count && start == count; ++c)
            if (kinds[c] == K::Other || kinds[c] == K::ProcessChannel)
                start = c;
        for (std::size_t k = 0; k < 4 && start + k < count; ++k)
            fields.cmyk[k] = static_cast<std::ptrdiff_t>(start + k);
    }

    // The fields whose cells decide what they are: of no known name, and the places a reader takes as
    // numbers. Each is asked whether all its cells are words and whether any is.
    std::vector<std::size_t> asked;
    for (std::size_t c = 0; c < count; ++c) {
        const bool numberedPlace = kinds[c] == K::Place
            && (SameCgatsName(names[c], "LOC_X") || SameCgatsName(names[c], "LOC_Y") || SameCgatsName(names[c], "PAGE"));
        if (numberedPlace || kinds[c] == K::Other || (kinds[c] == K::ProcessChannel && declared))
            asked.push_back(c);
    }
    std::vector<std::size_t> words(count, 0), numbers(count, 0);
    for (std::size_t row = 0; row < rows && !asked.empty(); ++row)
        for (const std::size_t c : asked)
            if (const std::optional<std::string_view> text = cell(row, c))
                ++(IsCgatsNumber(CgatsCellText(*text)) ? numbers : words)[c];
    const auto onlyWords = [&](std::size_t c) { return words[c] > 0 && numbers[c] == 0; };

    const auto at = [](std::size_t c) { return static_cast<std::ptrdiff_t>(c); };
    for (std::size_t c = 0; c < count; ++c) {
        switch (kinds[c]) {
        case K::SampleId: fields.sampleId = at(c); break;
        case K::SampleName: fields.sampleName = at(c); break;
        case K::SampleLocation: fields.sampleLocation = at(c); break;
        case K::Label: fields.texts.push_back(c); break;
        case K::Place:
            // A place of words ("A", "B") is kept as text, never read as a number.
            if (words[c] == 0 && SameCgatsName(names[c], "LOC_X"))
                fields.locX = at(c);
            else if (words[c] == 0 && SameCgatsName(names[c], "LOC_Y"))
                fields.locY = at(c);
            else if (words[c] == 0 && SameCgatsName(names[c], "PAGE"))
                fields.page = at(c);
            else
                fields.texts.push_back(c);
            break;
        case K::Red: case K::Green: case K::Blue:
            fields.rgb[static_cast<std::size_t>(kinds[c]) - static_cast<std::size_t>(K::Red)] = at(c);
            break;
        case K::Cyan: case K::Magenta: case K::Yellow: case K::Black:
            fields.cmyk[static_cast<std::size_t>(kinds[c]) - static_cast<std::size_t>(K::Cyan)] = at(c);
            break;
        case K::Gray: fields.gray = at(c); break;
        case K::LabL: case K::LabA: case K::LabB:
            fields.lab[static_cast<std::size_t>(kinds[c]) - static_cast<std::size_t>(K::LabL)] = at(c);
            break;
        case K::XyzX: case K::XyzY: case K::XyzZ:
            fields.xyz[static_cast<std::size_t>(kinds[c]) - static_cast<std::size_t>(K::XyzX)] = at(c);
            break;
        case K::Spectral:
            if (fields.spectral < 0)
                fields.spectral = at(c);
            break;
        case K::Measured: break;
        case K::ProcessChannel:
            if (!declared) {
                fields.cmyk[static_cast<std::size_t>(cgats_fields::ProcessChannel(names[c]))] = at(c);
                break;
            }
            [[fallthrough]];
        case K::Other:
            if (declared && at(c) <= fields.cmyk[3])
                break; // within the CMYK fields, or passed over before them
            if (onlyWords(c) && !(declared && fields.extras.size() < colorants.described))
                fields.texts.push_back(c);
            else if (fields.extras.size() < CgatsReferenceFields::MaxExtraChannels)
                fields.extras.push_back(c);
            break;
        }
    }
    // A text or a measured quantity among the four fields from the first channel field on is none of
    // the CMYK: the reference then has no CMYK.
    for (std::ptrdiff_t& channel : fields.cmyk)
        if (channel >= 0 && (IsCgatsTextField(kinds[static_cast<std::size_t>(channel)])
                                || IsCgatsMeasuredField(kinds[static_cast<std::size_t>(channel)])))
            channel = -1;
    return fields;
}

// A field name as the IT8 parser of Little CMS gives it, set right: the parser reads a name that
// begins with a digit ("4CLR_1") glued to the name before it ("SAMPLE_ID4CLR_1").
inline std::string_view UngluedIt8FieldName(std::string_view previous, std::string_view name)
{
    if (!previous.empty() && name.size() > previous.size() && name.substr(0, previous.size()) == previous
        && std::isdigit(static_cast<unsigned char>(name[previous.size()])))
        return name.substr(previous.size());
    return name;
}

// The fields of a reference read by the IT8 parser of Little CMS, its names and cells as the parser
// gives them (`names` of `count` fields, or none, `cell(row, column)` a cell's text or nullptr).
template <class CellText>
CgatsReferenceFields ClassifyIt8Reference(char** names, std::size_t count, const CgatsColorants& colorants,
    std::size_t rows, CellText cell)
{
    // A table of fields without their names (no data format) gives no names at all.
    const auto nameAt = [&](std::size_t c) { return names && names[c] ? std::string_view(names[c]) : std::string_view(); };
    std::vector<std::string_view> fields;
    for (std::size_t c = 0; c < count; ++c)
        fields.push_back(UngluedIt8FieldName(c > 0 ? nameAt(c - 1) : std::string_view(), nameAt(c)));
    return ClassifyCgatsReferenceFields(fields, colorants, rows,
        [&](std::size_t row, std::size_t column) -> std::optional<std::string_view> {
            const char* text = cell(row, column);
            return text ? std::optional<std::string_view>(text) : std::nullopt;
        });
}

// The fields of a reference read as a CgatsTable.
inline CgatsReferenceFields ClassifyCgatsTable(const CgatsTable& table)
{
    std::size_t cachedRow = static_cast<std::size_t>(-1);
    std::vector<std::string_view> cells;
    return ClassifyCgatsReferenceFields(table.Fields(), DeclaredCgatsColorants(table.Header()), table.Rows().size(),
        [&](std::size_t row, std::size_t column) -> std::optional<std::string_view> {
            if (row != cachedRow) {
                cells = table.Cells(table.Rows()[row]);
                cachedRow = row;
            }
            if (column >= cells.size())
                return std::nullopt;
            return cells[column];
        });
}

// Why the reference read as `table` cannot give its device values: the first row short of cells, or
// with a word where a device value belongs (a quoted number is a number), in the words of
// CgatsTable::RowFault. Empty when every row can.
inline std::string CgatsDeviceFault(const CgatsTable& table, const CgatsReferenceFields& fields)
{
    const std::vector<std::size_t> device = fields.DeviceColumns();
    for (std::size_t row = 0; row < table.Rows().size(); ++row)
        if (std::string fault = table.RowFault(row, device, true); !fault.empty())
            return fault;
    return {};
}

} // namespace kandrel
