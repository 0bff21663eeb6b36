// Reading a ReferenceFile from CGATS through the IT8 parser of Little CMS: column names of several
// conventions, unquoted header values and quote-wrapped lines (both mended in memory, the user's file
// is never rewritten), the maker's header block that names the chart layout, and channel information
// for extra colorants.
#include "evaluationcore/ReferenceFile.h"

#include "evaluationcore/CgatsRepair.h"
#include "evaluationcore/ReferenceColourTransforms.h"
#include "evaluationcore/TextUtil.h"
#include "util/CLocaleScope.h"
#include "util/CgatsReferenceFields.h"
#include "util/ReferencePairing.h"
#include "util/WholeFileReader.h"
#include "vltcore/NumberText.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <system_error>

using namespace textutil;

namespace {

constexpr std::size_t MaxFileSize = kandrel::kMaxColourDataFile;
// No line of a real reference comes near this (a data line of every spectral band and channel is a
// few kilobytes); a longer one is refused before the parser copies it around.
constexpr std::size_t MaxLineLength = 64u << 10;

void ignoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

struct ContextDeleter {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct It8Deleter {
    void operator()(void* handle) const { cmsIT8Free(handle); }
};

cmsHANDLE parse(cmsContext context, const std::string& text)
{
    if (text.empty() || text.size() > 0xffffffffu)
        return nullptr;
    return cmsIT8LoadFromMem(context, text.data(), static_cast<cmsUInt32Number>(text.size()));
}

std::string property(cmsHANDLE it8, const char* key)
{
    const char* value = cmsIT8GetProperty(it8, key);
    return value ? value : "";
}

// Parsed ChannelInfo line: [name, L*, a*, b*, ...].
std::vector<std::string> parseChannelLine(const std::string& line)
{
    const std::string type = contains(line, "Lab") ? "Lab" : "RGB";
    const std::size_t typeAt = line.find(type);
    std::string numbers;
    if (typeAt + 4 < line.size())
        numbers = std::string(trim(std::string_view(line).substr(typeAt + 4)));
    numbers.erase(std::remove(numbers.begin(), numbers.end(), '"'), numbers.end());
    std::vector<std::string> values = split(numbers, ' ');
    if (type == "RGB") {
        while (values.size() < 3)
            values.emplace_back();
        const auto lab = ReferenceColourTransforms::rgbToLab(toInt(toNumber(values[0])), toInt(toNumber(values[1])),
            toInt(toNumber(values[2])));
        const LabValue v = lab.value_or(LabValue{0, 0, 0});
        values = {shortNumber(v[0]), shortNumber(v[1]), shortNumber(v[2])};
    }
    const std::size_t quote = line.find('"');
    std::string name = quote == std::string::npos ? line : line.substr(quote + 1);
    const std::size_t typeInName = name.find(type);
    if (typeInName != std::string::npos && typeInName > 0)
        name = name.substr(0, typeInName - 1);
    if (name.empty())
        name = "Dummy";
    values.insert(values.begin(), name);
    return values;
}

std::string columnName(char** names, int column)
{
    if (!names || !names[column])
        return {};
    return std::string(kandrel::UngluedIt8FieldName(column > 0 && names[column - 1] ? names[column - 1] : "", names[column]));
}

bool isChannelLine(const std::string& line)
{
    return kandrel::cgats_fields::IsChannelInfoLine(line);
}

// A value of the data that is not a finite number ("nan", "inf", "1e400") would be read as 0, or
// garble its neighbours in the IT8 parser, and then be judged: such a file is refused. Quoted texts
// (sample names) are no values.
bool dataHoldsNotFiniteNumber(std::string_view bytes)
{
    bool inData = false;
    for (const std::string& line : splitLines(bytes)) {
        const std::string_view text = trim(line);
        if (!inData) {
            inData = startsWith(text, "BEGIN_DATA") && !startsWith(text, "BEGIN_DATA_FORMAT");
            continue;
        }
        if (startsWith(text, "END_DATA"))
            return false;
        bool quoted = false;
        std::size_t start = 0;
        for (std::size_t k = 0; k <= text.size(); ++k) {
            const bool end = k == text.size() || (!quoted && (text[k] == ' ' || text[k] == '\t'));
            if (k < text.size() && text[k] == '"')
                quoted = !quoted;
            if (!end)
                continue;
            const std::string_view token = text.substr(start, k - start);
            if (!token.empty() && token.front() != '"' && vltcore::notFiniteNumber(token))
                return true;
            start = k + 1;
        }
    }
    return false;
}

bool linesWithin(std::string_view bytes, std::size_t limit)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if ((end == std::string_view::npos ? bytes.size() : end) - start > limit)
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

// Why bytes that no parser took are no colour data: nothing in them, UTF-16 text (a byte order mark,
// or a zero byte beside every character), else plainly not CGATS.
ReferenceFile::LoadFailure unparsedTextFailure(std::string_view bytes)
{
    if (trim(bytes).empty())
        return ReferenceFile::LoadFailure::Empty;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xff && byte(1) == 0xfe) || (byte(0) == 0xfe && byte(1) == 0xff)))
        return ReferenceFile::LoadFailure::Utf16;
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 1024);
    std::size_t zeros = 0;
    for (std::size_t k = 0; k < sample; ++k)
        zeros += bytes[k] == '\0' ? 1 : 0;
    if (sample >= 2 && zeros * 2 >= sample - 1)
        return ReferenceFile::LoadFailure::Utf16;
    return ReferenceFile::LoadFailure::NotCgats;
}

// Whether a table declares more sets than the IT8 parser takes (it refuses such a file whole).
bool declaresTooManySets(std::string_view bytes)
{
    for (const std::string& line : splitLines(bytes)) {
        const std::string_view text = trim(line);
        if (lower(firstWord(text)) != "number_of_sets")
            continue;
        if (toNumber(text.substr(firstWord(text).size())) > ReferenceFile::MaxCgatsRows)
            return true;
    }
    return false;
}

// Distinguishes a folder and a file too large to be a reference from one that cannot be read at all.
ReferenceFile::LoadFailure readFailure(const std::string& filePath)
{
    std::error_code error;
    if (std::filesystem::is_directory(filePath, error))
        return ReferenceFile::LoadFailure::Folder;
    const auto size = std::filesystem::file_size(filePath, error);
    return !error && size > MaxFileSize ? ReferenceFile::LoadFailure::TooLarge : ReferenceFile::LoadFailure::Unreadable;
}

// Why a row of the table the IT8 parser read cannot be taken: a row of fewer cells than the fields,
// or a cell of the `numbers` columns that is no number. The parser itself would read a word as 0
// and let a short row take its cells from the next. Empty when every row can be taken, and when the
// rows cannot be told apart by their lines as the parser's fields count them.
std::string refusedRow(const std::string& parsed, int columnCount, const std::vector<std::size_t>& numbers)
{
    kandrel::CgatsTable table;
    if (!table.Read(parsed, MaxLineLength) || table.Fields().size() != static_cast<std::size_t>(columnCount))
        return {};
    for (std::size_t row = 0; row < table.Rows().size(); ++row)
        if (std::string fault = table.RowFault(row, numbers, true); !fault.empty())
            return fault;
    return {};
}

} // namespace

bool ReferenceFile::load(const std::string& filePath)
{
    path = boundedText(filePath, PathLimit);
    loadFailure = LoadFailure::None;
    loadFault.clear();
    const auto bytes = readFile(filePath, MaxFileSize);
    if (!bytes) {
        loadFailure = readFailure(filePath);
        return false;
    }
    const auto lines = splitLines(std::string_view(*bytes).substr(0, std::min<std::size_t>(bytes->size(), 1023)));
    if (!lines.empty() && startsWith(trim(lower(lines.front())), "<")) {
        if (loadCxfFromMemory(*bytes))
            return true;
        if (loadFailure == LoadFailure::None)
            loadFailure = LoadFailure::NotCxf;
        return false;
    }
    return loadCgatsFromMemory(filePath, *bytes);
}

bool ReferenceFile::loadCgats(const std::string& filePath)
{
    path = boundedText(filePath, PathLimit);
    loadFailure = LoadFailure::None;
    loadFault.clear();
    const auto bytes = readFile(filePath, MaxFileSize);
    if (!bytes) {
        loadFailure = readFailure(filePath);
        return false;
    }
    return loadCgatsFromMemory(filePath, *bytes);
}

void ReferenceFile::noteMakerHeaderLine(const std::string& line, const std::string& suffix)
{
    const std::string word = lower(firstWord(line));
    const std::size_t equals = line.find("File_Format=");
    if (equals == std::string::npos)
        return;
    const std::string rest = line.substr(equals + std::string_view("File_Format=").size());
    std::optional<std::string> name;
    if (suffix == "lab.txt" && word == "quenvari_info_4") {
        const std::size_t patches = rest.find("Patches_X=");
        if (patches != std::string::npos)
            name = rest.substr(0, patches > 0 ? patches - 1 : 0);
        else if (const std::size_t comma = rest.rfind(','); comma != std::string::npos)
            name = rest.substr(0, comma);
    } else if (suffix == "nox.ref" && word == "quenvari_info_vlt") {
        name = rest.empty() ? rest : rest.substr(0, rest.size() - 1);
    }
    if (name) {
        layoutName = boundedText(*name, TextLimit);
        hasLayoutName = true;
    }
}

bool ReferenceFile::readHeader(const std::string& bytes)
{
    headerLines.clear();
    const std::size_t slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // A maker's header is known by the file's ending, whatever dots its name holds ("Run.1.lab.txt").
    const auto endsIn = [&](std::string_view ending) {
        return fileName.size() > ending.size() && fileName.compare(fileName.size() - ending.size(), ending.size(), ending) == 0;
    };
    const std::string suffix = endsIn(".lab.txt") ? "lab.txt" : endsIn(".nox.ref") ? "nox.ref" : std::string();
    for (const std::string& line : splitLines(bytes)) {
        if (line.empty())
            continue;
        if (lower(firstWord(line)) == "begin_data")
            return true;
        headerLines.push_back(line);
        noteMakerHeaderLine(line, suffix);
    }
    return false;
}

std::vector<std::string> ReferenceFile::channelInfo(const std::string& needle)
{
    // A needle can sit inside a longer name or key (Cyan in Light Cyan, ChannelInfo1 in
    // ChannelInfo10): a line whose keyword or channel name is exactly the needle wins.
    std::vector<std::string> found, exact;
    for (const std::string& line : headerLines) {
        if (!isChannelLine(line) || !contains(line, needle))
            continue;
        hasChannelInfo = true;
        std::vector<std::string> parsed = parseChannelLine(line);
        if (firstWord(line) == needle || parsed.front() == needle)
            exact = parsed;
        found = std::move(parsed);
    }
    return exact.empty() ? found : exact;
}

bool ReferenceFile::hasProcessChannelInfo() const
{
    return kandrel::HasProcessChannelInfo(headerLines);
}

void ReferenceFile::initProcessChannelLab()
{
    if (!hasCmyk)
        return;
    static const std::array<const char*, 4> names{"Cyan", "Magenta", "Yellow", "Black"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        LabValue lab{0, 0, 0};
        const std::vector<std::string> info = channelInfo(names[i]);
        if (!info.empty()) {
            for (std::size_t k = 0; k < 3; ++k)
                lab[k] = k + 1 < info.size() ? toNumber(info[k + 1]) : 0.0;
        } else {
            std::array<double, 4> solid{0, 0, 0, 0};
            solid[i] = 100;
            lab = ReferenceColourTransforms::cmykToLab(solid[0], solid[1], solid[2], solid[3]).value_or(lab);
        }
        channelLab.insert(channelLab.begin() + static_cast<long>(std::min(i, channelLab.size())), lab);
    }
}

bool ReferenceFile::setExtraChannelInfo(const std::vector<std::string>& parts, int index)
{
    if (parts.size() < 4 || index < 0 || index >= MaxExtraChannels)
        return false;
    extraChannelNames[static_cast<std::size_t>(index)] = parts[0];
    const LabValue lab{toNumber(parts[1]), toNumber(parts[2]), toNumber(parts[3])};
    extraChannelLab[static_cast<std::size_t>(index)] = lab;
    setChannelLab(static_cast<std::size_t>(index) + (hasCmyk ? 4 : 0), lab);
    return true;
}

bool ReferenceFile::loadCgatsFromMemory(const std::string& filePath, const std::string& original)
{
    // Little CMS reads and writes CGATS numbers through the C library, in the thread's locale.
    const kandrel::CLocaleScope cLocale;
    path = boundedText(filePath, PathLimit);
    loadFailure = LoadFailure::None;
    loadFault.clear();
    if (!linesWithin(original, MaxLineLength)) {
        loadFailure = LoadFailure::LineTooLong;
        return false;
    }
    if (dataHoldsNotFiniteNumber(original)) {
        loadFailure = LoadFailure::NotFiniteNumber;
        return false;
    }
    const std::string bytes = quoteCgatsHeaderValues(original);
    readHeader(bytes);

    std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> context(cmsCreateContext(nullptr, nullptr));
    if (!context) {
        loadFailure = LoadFailure::Unreadable;
        return false;
    }
    cmsSetLogErrorHandlerTHR(context.get(), ignoreLcmsError);
    std::unique_ptr<void, It8Deleter> it8(parse(context.get(), bytes));
    std::string unwrapped;
    if (!it8) {
        unwrapped = unwrapQuotedCgatsLines(bytes);
        it8.reset(parse(context.get(), unwrapped));
    }
    const std::string& parsed = unwrapped.empty() ? bytes : unwrapped;
    if (!it8) {
        loadFailure = declaresTooManySets(original) ? LoadFailure::TooManyRows : unparsedTextFailure(original);
        return false;
    }

    char** names = nullptr;
    const int columnCount = std::max(0, cmsIT8EnumDataFormat(it8.get(), &names));
    auto name = [&](int c) { return columnName(names, c); };
    const int rows = cgatsFilledSets(it8.get(), std::clamp(toInt(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS")), 0, ReferenceFile::MaxCgatsRows),
                                     columnCount);

    // What each column is, by the rule every reader of a reference follows: labels and places are
    // text, never channels, and a column of no known name that holds nothing but words is a label.
    const kandrel::CgatsReferenceFields fields = kandrel::ClassifyIt8Reference(names, static_cast<std::size_t>(columnCount),
        kandrel::DeclaredCgatsColorants(headerLines), static_cast<std::size_t>(rows),
        [&](std::size_t row, std::size_t c) { return cmsIT8GetDataRowCol(it8.get(), static_cast<int>(row), static_cast<int>(c)); });
    std::vector<std::string> columnNames;
    for (int c = 0; c < columnCount; ++c)
        columnNames.push_back(name(c));
    const auto column = [](std::ptrdiff_t c) { return static_cast<int>(c); };
    const auto columns = [&](const auto& set) {
        std::array<int, std::tuple_size_v<std::decay_t<decltype(set)>>> picked{};
        std::transform(set.begin(), set.end(), picked.begin(), column);
        return picked;
    };
    const std::array<int, 3> rgb = columns(fields.rgb), lab = columns(fields.lab), xyz = columns(fields.xyz);
    const std::array<int, 4> cmyk = columns(fields.cmyk);
    const int gray = column(fields.gray), id = column(fields.sampleId), locX = column(fields.locX),
              locY = column(fields.locY), pageColumn = column(fields.page), spectral = column(fields.spectral);
    // A sample's name, or its place where that column comes later.
    const int sampleName = column(std::max(fields.sampleName, fields.sampleLocation));
    std::vector<int> extras;
    for (const std::size_t c : fields.extras) {
        extraChannelNames[extras.size()] = columnNames[c];
        extras.push_back(static_cast<int>(c));
    }
    for (const std::size_t c : fields.DeviceColumns()) {
        if (contains(columnNames[c], "CLR_"))
            channelNamePattern = "%1CLR_";
        else if (contains(columnNames[c], "PC"))
            channelNamePattern = "PC%1_";
    }

    auto all = [](const auto& set) { return std::all_of(set.begin(), set.end(), [](int c) { return c >= 0; }); };
    extraChannelCount = static_cast<int>(extras.size());
    hasRgb = all(rgb);
    hasCmyk = all(cmyk);
    hasLab = all(lab);
    hasXyz = all(xyz);
    hasGray = gray >= 0;
    hasSampleName = sampleName >= 0;
    hasLocation = locX >= 0 && locY >= 0;
    hasPage = pageColumn >= 0;
    hasSampleId = id >= 0;
    // The places a chart may pair the rows by, kept as the file writes them.
    const auto named = [&](std::string_view wanted) {
        const auto found = std::find_if(columnNames.begin(), columnNames.end(),
            [&](const std::string& n) { return kandrel::SameCgatsName(n, wanted); });
        return found == columnNames.end() ? -1 : static_cast<int>(found - columnNames.begin());
    };
    const int placeRow = named(kandrel::reference_pairing::kRowField),
              placeColumn = named(kandrel::reference_pairing::kColumnField);
    hasRowAndColumn = placeRow >= 0 && placeColumn >= 0;

    // Every cell read as a number must be one (SAMPLE_ID is also read as a text, "A1"), and so must
    // every device value, also of an RGB or CMYK that is not whole.
    std::vector<std::size_t> numbers = fields.DeviceColumns();
    const auto readAsNumbers = [&](bool read, std::initializer_list<int> set) {
        for (const int c : set)
            if (read && c >= 0 && c < columnCount)
                numbers.push_back(static_cast<std::size_t>(c));
    };
    readAsNumbers(hasLab, {lab[0], lab[1], lab[2]});
    readAsNumbers(hasXyz, {xyz[0], xyz[1], xyz[2]});
    readAsNumbers(hasLocation, {locX, locY});
    readAsNumbers(true, {pageColumn});
    for (int c = spectral; c >= 0 && c < std::min(columnCount, spectral + ReferenceFileSet::SpectrumSize); ++c)
        readAsNumbers(kandrel::CgatsFieldKindOf(name(c)) == kandrel::CgatsFieldKind::Spectral, {c});
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    loadFault = refusedRow(parsed, columnCount, numbers);
    if (!loadFault.empty()) {
        loadFailure = LoadFailure::RefusedRow;
        return false;
    }

    initProcessChannelLab();

    for (int i = 0; i < columnCount; ++i) {
        if (hasCmyk && i < 4)
            continue;
        const std::vector<std::string> info = channelInfo("ChannelInfo" + std::to_string(i));
        if (info.empty())
            break;
        setExtraChannelInfo(info, hasCmyk ? i - 4 : i);
    }
    for (int i = 0; i < extraChannelCount; ++i) {
        const std::string key = "PLUS_" + std::to_string(i + 1) + "_COLOR";
        const std::string value = property(it8.get(), key.c_str());
        if (!value.empty())
            setExtraChannelInfo(split(value, '|'), i);
    }

    target = boundedText(property(it8.get(), "TARGET"), TextLimit);
    created = boundedText(property(it8.get(), "CREATED"), CreatedLimit);
    descriptor = boundedText(property(it8.get(), "DESCRIPTOR"), TextLimit);
    originator = boundedText(property(it8.get(), "ORIGINATOR"), TextLimit);

    rowLength = std::max(0, toInt(cmsIT8GetPropertyDbl(it8.get(), "LGOROWLENGTH")));
    auto number = [&](int row, int column) { return column >= 0 ? cmsIT8GetDataRowColDbl(it8.get(), row, column) : 0.0; };
    for (int r = 0; r < rows; ++r) {
        auto set = std::make_unique<ReferenceFileSet>(this);
        if (hasSampleId) {
            set->sampleId = toInt(number(r, id));
            const char* text = cmsIT8GetDataRowCol(it8.get(), r, id);
            set->sampleIdText = boundedText(std::string(trim(text ? text : "")), ReferenceFileSet::SampleNameLimit);
        }
        if (hasSampleName) {
            const char* text = cmsIT8GetDataRowCol(it8.get(), r, sampleName);
            set->sampleName = boundedText(text ? text : "", ReferenceFileSet::SampleNameLimit);
        }
        if (hasLocation) {
            set->locX = toInt(number(r, locX));
            set->locY = toInt(number(r, locY));
        }
        if (hasPage)
            set->page = toInt(number(r, pageColumn));
        if (hasRowAndColumn) {
            const char* row = cmsIT8GetDataRowCol(it8.get(), r, placeRow);
            const char* column = cmsIT8GetDataRowCol(it8.get(), r, placeColumn);
            set->placeRow = boundedText(row ? row : "", ReferenceFileSet::SampleNameLimit);
            set->placeColumn = boundedText(column ? column : "", ReferenceFileSet::SampleNameLimit);
        }
        if (hasRgb) {
            set->red = number(r, rgb[0]);
            set->green = number(r, rgb[1]);
            set->blue = number(r, rgb[2]);
        }
        if (hasCmyk) {
            set->cyan = number(r, cmyk[0]);
            set->magenta = number(r, cmyk[1]);
            set->yellow = number(r, cmyk[2]);
            set->black = number(r, cmyk[3]);
        }
        if (hasLab) {
            set->labL = number(r, lab[0]);
            set->labA = number(r, lab[1]);
            set->labB = number(r, lab[2]);
        }
        if (hasXyz) {
            set->x = number(r, xyz[0]);
            set->y = number(r, xyz[1]);
            set->z = number(r, xyz[2]);
        }
        if (hasGray)
            set->gray = number(r, gray);
        for (std::size_t e = 0; e < extras.size(); ++e)
            set->extraChannels[e] = number(r, extras[e]);
        if (spectral >= 0) {
            std::array<double, ReferenceFileSet::SpectrumSize> values{};
            for (int k = 0; k < ReferenceFileSet::SpectrumSize; ++k)
                values[static_cast<std::size_t>(k)] = number(r, spectral + k);
            set->setSpectrum(values.data());
        }
        sets.push_back(std::move(set));
    }
    it8.reset();
    if (deriveMissingLab)
        deriveLabIfMissing();
    return true;
}
