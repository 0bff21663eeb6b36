// Profile-data merge: the device values of the chart's reference file and the measured values of
// the text exports joined row by row into one CGATS file, with a ".CIE" copy for the profiler.
// The merge works on the text of the files: it takes the reference's columns by their names and
// copies their cells as they stand. It resolves relative names itself and never changes the
// process's current directory.
#include "object/ZudiruvOperations.h"
#include "formats/ExportPath.h"
#include "formats/ExportText.h"
#include "formats/ProfileReference.h"
#include "util/WholeFileReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kandrel;

namespace {

constexpr int kErrorCieFile = 0x1108;
constexpr const char* kCieFileText = "Error opening .CIE file <%s>. Code %s.\n";
constexpr int kErrorNoReference = 0x1109;
constexpr const char* kNoReferenceText = "CIE file not created (missing reference file): <%s>. Code %s.\n";
constexpr int kErrorLabFile = 0x110A;
constexpr const char* kLabFileText = "Error opening .lab.txt file: <%s>. Code %s.\n";
constexpr int kErrorMergedFile = 0x110B;
constexpr const char* kMergedFileText = "Error opening .txt file <%s>. Code %s.\n";

constexpr size_t kMaxLine = 4095;

template <size_t N>
std::string Field(const char (&text)[N])
{
    return {text, strnlen(text, N)};
}

bool IsAbsolute(std::string_view path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// A relative name is taken from `folder`, as if that folder were the current directory.
std::string Resolve(const std::string& path, const std::string& folder)
{
    if (IsAbsolute(path) || folder.empty())
        return path;
    std::string joined = folder;
    if (joined.back() != '/' && joined.back() != '\\')
        joined += '/';
    return joined + path;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && strncasecmp(text.data() + text.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// The first blank- or tab-delimited word of a line.
std::string_view FirstField(std::string_view line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Everything after the first two fields of a line: after its second tab in a tab-separated line.
// CGATS also separates by blanks; a line without two tabs is read as blank- or tab-delimited words,
// a quoted word (a sample name) counting as one.
std::string_view Rest(std::string_view line)
{
    const size_t first = line.find('\t');
    const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second != std::string_view::npos)
        return line.substr(second + 1);
    constexpr std::string_view blanks = " \t";
    size_t at = 0;
    for (int word = 0; word < 2; ++word) {
        at = line.find_first_not_of(blanks, at);
        if (at == std::string_view::npos)
            return {};
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos)
                return {};
            at = close + 1;
        }
        at = line.find_first_of(blanks, at);
        if (at == std::string_view::npos)
            return {};
    }
    at = line.find_first_not_of(blanks, at);
    return at == std::string_view::npos ? std::string_view{} : line.substr(at);
}

std::string_view TrimTrailingTabs(std::string_view text)
{
    while (!text.empty() && (text.back() == '\t' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// The number after the keyword of a "KEYWORD value" line; -1 when there is none.
long KeywordNumber(std::string_view line)
{
    const std::string text(line);
    const char* p = text.c_str() + std::strcspn(text.c_str(), " \t");
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    return end == p ? -1 : value;
}

bool StartsWith(std::string_view line, std::string_view keyword)
{
    return line.substr(0, keyword.size()) == keyword;
}

// The lines of a whole text file; a line ends at CR LF, LF or CR.
class TextLines {
public:
    std::string path;
    bool tooLong = false;

    bool Load(const std::string& name, int& error)
    {
        path = name;
        std::string text;
        if ((error = ReadWholeFile(name.c_str(), kMaxMergeInput, text)) != 0)
            return false;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            if (end - start > kMaxLine)
                tooLong = true;
            lines_.emplace_back(text, start, end - start);
            start = end;
            if (start < text.size() && text[start] == '\r')
                ++start;
            if (start < text.size() && text[start] == '\n')
                ++start;
        }
        return true;
    }

    std::optional<std::string_view> Next()
    {
        if (next_ >= lines_.size())
            return std::nullopt;
        return std::string_view(lines_[next_++]);
    }

    // The next line that is not blank (data rows).
    std::optional<std::string_view> NextRow()
    {
        while (auto line = Next())
            if (!FirstField(*line).empty())
                return line;
        return std::nullopt;
    }

    // Advances past the first line starting with `keyword` and returns it.
    std::optional<std::string_view> SkipTo(std::string_view keyword)
    {
        while (auto line = Next())
            if (StartsWith(*line, keyword))
                return line;
        return std::nullopt;
    }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

// Header of an optional export: its field count and its measured field names.
struct ExportFields {
    long count = 0;
    std::string names;
};

std::optional<ExportFields> ReadExportFields(TextLines& file)
{
    ExportFields fields;
    const auto number = file.SkipTo("NUMBER_OF_FIELDS");
    if (!number || !file.SkipTo("BEGIN_DATA_FORMAT"))
        return std::nullopt;
    fields.count = KeywordNumber(*number);
    const auto names = file.Next();
    if (!names || fields.count < 0 || !file.SkipTo("BEGIN_DATA"))
        return std::nullopt;
    fields.names = TrimTrailingTabs(Rest(*names));
    return fields;
}

std::string JoinCells(const std::vector<std::string_view>& parts)
{
    std::string line;
    bool trailingTab = false;
    for (const std::string_view part : parts) {
        const std::string_view cell = TrimTrailingTabs(part);
        if (cell.empty())
            continue;
        if (!line.empty())
            line += '\t';
        line += cell;
        trailingTab = part.back() == '\t';
    }
    // The last cells keep their trailing tab, as the exports write it.
    if (trailingTab)
        line += '\t';
    return line;
}

// The SAMPLE_NAME column of an export, found by its name in the export's field line.
class SampleNames {
public:
    explicit SampleNames(std::string_view fieldLine) : fields_(CgatsCells(fieldLine, 0))
    {
        for (size_t column = 0; column < fields_.size() && column_ < 0; ++column)
            if (fields_[column] == "SAMPLE_NAME")
                column_ = static_cast<std::ptrdiff_t>(column);
    }

    // The row's sample name without its quotes; empty without that column.
    std::string_view Of(std::string_view row) const
    {
        const std::vector<std::string_view> cells = CgatsCells(row, fields_.size());
        return column_ < 0 || cells.size() <= static_cast<size_t>(column_) ? std::string_view{}
                                                                            : CgatsCellText(cells[static_cast<size_t>(column_)]);
    }

private:
    std::vector<std::string_view> fields_;
    std::ptrdiff_t column_ = -1;
};

void SetName(char (&field)[300], const std::string& path)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, path.c_str(), sizeof field - 1);
}

} // namespace

int CZudiruvOperations::MergeProfileData(ZudiruvTarget* target, const char* folderArgument)
{
    if (!target)
        return 0;
    // The record names the merged file once its inputs are read, and its ".CIE" copy once written.
    // It is the record of the chart measured: its layout and grid pair the reference's rows with the
    // patches, as the chart's other files pair them.
    MergedFiles written;
    const int merged = MergeProfileFiles(folderArgument ? folderArgument : "", Field(target->Reference_File_Name),
        Field(target->Output_File_Name), Field(target->Profile_File_Name), written, target);
    if (!written.mergedPath.empty())
        SetName(target->Profile_File_Name, merged ? written.ciePath : written.mergedPath);
    return merged;
}

int CZudiruvOperations::MergeProfileFiles(std::string_view folderArgument, std::string_view referenceArgument,
    std::string_view outputArgument, std::string_view profileArgument, MergedFiles& written, const ZudiruvTarget* chart)
{
    written = {};
    const std::string dataPath = Field(paths.s_pZudiruvPath);
    const std::string folder(folderArgument);
    const auto report = [this](int code, const char* text, const std::string& path, const char* reason) {
        const char* parameters[] = {path.c_str(), reason, nullptr};
        Protocol.ReportError(code, text, parameters);
    };

    // Reference: by its name from the data path, else from the data path's "References" folder. It is
    // read whole first: a reference the merge cannot take leaves every file unwritten.
    const std::string referenceName(referenceArgument);
    std::string referencePath = Resolve(referenceName, dataPath);
    std::string referenceText;
    int error = referenceName.empty() ? ENOENT : ReadWholeFile(referencePath.c_str(), kMaxMergeInput, referenceText);
    if (error) {
        const ExportPath parts = SplitExportPath(referenceName);
        referencePath = Resolve("References/" + parts.base + parts.extension, dataPath);
        // The named file's own failure (a folder, no permission) says more than a fallback missing.
        const int named = error;
        if (referenceName.empty() || (error = ReadWholeFile(referencePath.c_str(), kMaxMergeInput, referenceText)) != 0) {
            const int cause = named && named != ENOENT ? named : error;
            report(kErrorNoReference, kNoReferenceText, referenceName, std::strerror(cause ? cause : ENOENT));
            return 0;
        }
    }
    const auto fail = [&](const std::string& path, const std::string& reason) {
        report(kErrorInputFile, kInputFileText, path, reason.c_str());
        return 0;
    };
    ProfileReference reference;
    if (!reference.Read(std::move(referenceText)))
        return fail(referencePath, reference.Fault());

    // Measurement exports beside the output name, taken from the folder argument.
    const std::string outputName(outputArgument);
    const ExportPath outputParts = SplitOutputPath(outputName, {});
    const std::string base = Resolve(outputParts.directory + outputParts.base, folder);
    const auto exportPath = [&base](std::string_view kind) {
        return base + (EndsWithNoCase(base, kind) ? ".txt" : std::string(kind) + ".txt");
    };
    TextLines lab;
    if (!lab.Load(exportPath(".lab"), error)) {
        report(kErrorLabFile, kLabFileText, exportPath(".lab"), std::strerror(error));
        return 0;
    }
    TextLines spectral;
    TextLines xyz;
    const bool hasSpectral = spectral.Load(exportPath(".spd"), error);
    const bool hasXyz = xyz.Load(exportPath(".xyz"), error);

    // The merged file: the profile name (or the output name) with a text extension.
    const std::string profileName(profileArgument);
    const ExportPath mergedParts = profileName.empty() ? outputParts : SplitExportPath(profileName);
    std::string mergedExtension = mergedParts.extension;
    if (mergedExtension.empty() || mergedExtension == ".CIE" || mergedExtension == ".icm" || mergedExtension == ".icc")
        mergedExtension = ".txt";
    const std::string mergedPath =
        Resolve(JoinExportPath({mergedParts.directory.empty() ? folder : mergedParts.directory, mergedParts.base, ""},
                               "", mergedExtension),
                folder);
    const std::string ciePath = Resolve(JoinExportPath(outputParts, "", ".CIE"), folder);
    written.mergedPath = mergedPath;

    ExportText merged;
    for (const TextLines* input : {&lab, &spectral, &xyz})
        if (input->tooLong)
            return fail(input->path, "Line too long");

    // Header: the reference's identifier line, then the Lab export's header with the field count
    // of all files together: the sample id, the reference's device values and the measured values.
    const std::string_view identifier = reference.Identifier();
    if (identifier.find("LGOROWLENGTH") == std::string_view::npos)
        merged.Line("%.*s", static_cast<int>(identifier.size()), identifier.data());
    const std::string deviceNames = reference.DeviceNames();
    long fieldCount = 1 + static_cast<long>(reference.DeviceCount());

    ExportFields xyzFields;
    ExportFields spectralFields;
    if (hasXyz) {
        const auto fields = ReadExportFields(xyz);
        if (!fields)
            return fail(xyz.path, "Data format not found");
        xyzFields = *fields;
        fieldCount += xyzFields.count - 2;
    }
    if (hasSpectral) {
        const auto fields = ReadExportFields(spectral);
        if (!fields)
            return fail(spectral.path, "Data format not found");
        spectralFields = *fields;
        fieldCount += spectralFields.count - 2;
    }

    for (;;) {
        const auto line = lab.Next();
        if (!line)
            return fail(lab.path, "Data format not found");
        if (line->find("SAMPLE_NAME") != std::string_view::npos)
            continue;
        if (StartsWith(*line, "NUMBER_OF_SETS")) {
            merged.Line("%-20s%li", "NUMBER_OF_SETS", KeywordNumber(*line));
        } else if (StartsWith(*line, "NUMBER_OF_FIELDS")) {
            fieldCount += KeywordNumber(*line) - 2;
            merged.Line("%-20s%li", "NUMBER_OF_FIELDS", fieldCount);
        } else {
            merged.Line("%.*s", static_cast<int>(line->size()), line->data());
        }
        if (StartsWith(*line, "BEGIN_DATA_FORMAT"))
            break;
    }
    const auto labNames = lab.Next();
    if (!labNames || !lab.SkipTo("END_DATA_FORMAT"))
        return fail(lab.path, "Data format not found");
    merged.Line("%s", JoinCells({FirstField(*labNames), deviceNames, xyzFields.names, Rest(*labNames),
                                 spectralFields.names})
                          .c_str());
    const std::string_view formatEnd = reference.FormatEnd();
    merged.Line("%.*s", static_cast<int>(formatEnd.size()), formatEnd.data());

    long rows = -1;
    bool patchesLeftOut = false;
    for (;;) {
        const auto line = lab.Next();
        if (!line)
            return fail(lab.path, "BEGIN_DATA not found");
        if (StartsWith(*line, "NUMBER_OF_SETS"))
            rows = KeywordNumber(*line);
        if (StartsWith(*line, "UNMEASURED_PATCHES"))
            patchesLeftOut = KeywordNumber(*line) > 0;
        merged.Line("%.*s", static_cast<int>(line->size()), line->data());
        if (StartsWith(*line, "BEGIN_DATA"))
            break;
    }
    if (rows < 0)
        return fail(lab.path, "NUMBER_OF_SETS not found");

    // A reference with a SAMPLE_NAME column that names every measured patch once pairs its rows with
    // the patches by name, so that a reference listed in another order still gives each patch its own
    // device values; otherwise the i-th reference row belongs to the i-th patch.
    const std::vector<ProfileReference::Row>& referenceRows = reference.Rows();
    std::map<std::string_view, size_t> referenceByName;
    for (size_t i = 0; i < referenceRows.size(); ++i) {
        const std::string_view name = reference.SampleName(referenceRows[i]);
        if (!name.empty() && !referenceByName.emplace(name, i).second)
            referenceByName[name] = referenceRows.size(); // a name given twice names no row
    }

    // Data: the i-th row of every export belongs to the i-th patch. An input with fewer rows than
    // the measurement states fails the merge rather than writing a file with a wrong count.
    std::vector<std::string_view> labRows, xyzRows, spectralRows;
    for (long i = 0; i < rows; ++i) {
        if (static_cast<size_t>(i) >= referenceRows.size())
            return fail(referencePath, "Fewer data rows than the measurement");
        const auto labRow = lab.NextRow();
        if (!labRow || FirstField(*labRow).find("END_DATA") != std::string_view::npos)
            return fail(lab.path, "Fewer data rows than NUMBER_OF_SETS");
        std::optional<std::string_view> xyzRow;
        std::optional<std::string_view> spectralRow;
        if (hasXyz && !(xyzRow = xyz.NextRow()))
            return fail(xyz.path, "Fewer data rows than the Lab export");
        if (hasSpectral && !(spectralRow = spectral.NextRow()))
            return fail(spectral.path, "Fewer data rows than the Lab export");
        labRows.push_back(*labRow);
        xyzRows.push_back(xyzRow ? *xyzRow : std::string_view{});
        spectralRows.push_back(spectralRow ? *spectralRow : std::string_view{});
    }
    // A chart whose layout pairs its reference by ROW and COL gives each patch the row naming it,
    // before any name: the Lab export numbers its patches by SAMPLE_ID along the chart's rows from 1.
    const ReferencePairing placed = chart ? reference.PairWith(Field(chart->File_Format), ChartGridOf(*chart))
                                          : ReferencePairing(referenceRows.size(), {});
    const auto placedRow = [&placed](std::string_view labRow) {
        const long long id = reference_pairing::PlaceNumber(FirstField(labRow));
        return id < 1 ? std::ptrdiff_t{-1} : placed.RowOfPatch(id - 1);
    };
    bool byPlace = placed.ByPlace() && !labRows.empty();
    for (const std::string_view labRow : labRows)
        byPlace = byPlace && placedRow(labRow) >= 0;
    const SampleNames labNamed(*labNames);
    bool byName = !byPlace && !labRows.empty();
    for (const std::string_view labRow : labRows) {
        const auto found = referenceByName.find(labNamed.Of(labRow));
        byName = byName && found != referenceByName.end() && found->second < referenceRows.size();
    }
    // A measurement that leaves its unread patches out no longer lists its patches in the
    // reference's order: only the names or the places can pair them.
    if (patchesLeftOut && !byName && !byPlace)
        return fail(lab.path, "Patches without a reading are left out and the reference names them differently");
    for (size_t i = 0; i < labRows.size(); ++i) {
        const size_t paired = byPlace ? static_cast<size_t>(placedRow(labRows[i]))
                                      : byName ? referenceByName.at(labNamed.Of(labRows[i])) : i;
        const ProfileReference::Row& referenceRow = referenceRows[paired];
        const std::string referenceCells = reference.DeviceCells(referenceRow);
        const auto rest = [](std::string_view row) { return row.empty() ? row : Rest(row); };
        // Paired by name, or without an id of the reference's, the row keeps the measurement's own
        // sample id.
        const std::string_view referenceId = byName ? std::string_view{} : reference.SampleId(referenceRow);
        merged.Line("%s", JoinCells({referenceId.empty() ? FirstField(labRows[i]) : referenceId, referenceCells,
                                     rest(xyzRows[i]), Rest(labRows[i]), rest(spectralRows[i])})
                              .c_str());
    }
    merged.Line("END_DATA");

    if ((error = WriteWholeFile(mergedPath, merged.Data())) != 0) {
        report(kErrorMergedFile, kMergedFileText, mergedPath, std::strerror(error));
        return 0;
    }
    if ((error = WriteWholeFile(ciePath, merged.Data())) != 0) {
        report(kErrorCieFile, kCieFileText, ciePath, std::strerror(error));
        return 0;
    }
    written.ciePath = ciePath;
    return 1;
}
