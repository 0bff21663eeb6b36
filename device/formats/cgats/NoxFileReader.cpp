/*
 * Reads a measurement text line by line into a target, with Run choosing a branch by each line's
 * keyword. Header lines set texts, conditions and job items, BEGIN_DATA_FORMAT records which
 * columns hold the sample id and the bands, and BEGIN_DATA allocates the patch table and stores
 * one spectrum with its colour values per row. The order within the file matters, because a data
 * section uses the columns, geometry, illuminant and observer as they stand when it begins.
 * ParseNoxFile opens a path and settles the patch count around the same reader that ReadNoxStream
 * runs on an open stream.
 */
#include "formats/NoxFileReader.h"

#include "object/DebugMessage.h"
#include "object/ErrorReport.h"
#include "object/NameTables.h"
#include "object/ZudiruvOperations.h"
#include "formats/CgatsFile.h"
#include "formats/CgatsText.h"
#include "formats/TargetRecord.h"
#include "formats/TargetText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <strings.h>

namespace kandrel {

namespace {

// Longest line taken from a unit's file; the longest legal one (a QR code line) is far shorter.
constexpr std::size_t kMaxLineLength = 64 * 1024;
// Most patch records one unit's file may have allocated, over all its data sections. A record is
// 15 KB, so this is 150 MB; no chart measured by hand comes near 10000 patches, and a few bytes of
// header must not make the reader zero gigabytes.
constexpr long long kMaxPatches = 10000;
constexpr long long kLastBand = ZUDIRUV_BANDS - 1;
// ApplyInfoLine cuts longer items into pieces of this length.
constexpr std::size_t kMaxItemLength = 254;
// The comma in the whole name splits it into two items, so ApplyInfoLine looks for this first part
// and puts the whole name in its place.
constexpr const char* kVerticalLayout = "File_Format=QUENVARI - Vertical (left - right)";
constexpr const char* kVerticalLayoutWhole = "File_Format=QUENVARI - Vertical (left - right), ProfileMaker Reference File";

// Keys that name files: a unit does not choose where this computer writes or reads files.
constexpr const char* kPathKeys[] = {"Output_File_Name", "Profile_File_Name", "Reference_File_Name", "Log_File_Name",
    "Last_Storage_Path", "Target_Image_Preview", "Control_Reference_File", "Control_Settings_File",
    "Light_Box_Illumination", "Substrate_Zudiruv"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The length is tested first because a string_view need not end in a NUL, and strncasecmp
    // could otherwise read past its end.
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The text between the first and the second double quote; to the line end without a second one.
std::string_view QuotedValue(std::string_view line)
{
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos)
        return {};
    line.remove_prefix(open + 1);
    const std::size_t close = line.find('"');
    if (close != std::string_view::npos)
        return line.substr(0, close);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// The fields are views into the line and die with its buffer. Runs of blanks count as one
// separator, so no field is empty, and the line end is never part of the last field.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t k = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (k < line.size()) {
        while (k < line.size() && blank(line[k]))
            ++k;
        const std::size_t start = k;
        while (k < line.size() && !blank(line[k]))
            ++k;
        if (k > start)
            fields.push_back(line.substr(start, k - start));
    }
    return fields;
}

// The leading decimal integer of a text (0 without digits), kept within +-10^12.
long long LeadingInteger(std::string_view text)
{
    std::size_t k = 0;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        negative = text[k++] == '-';
    long long value = 0;
    // Once the value has reached 10^12, further digits are passed over without being added. The
    // result thus stays below 10^13 and cannot overflow, however many digits the text has.
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        if (value < 1000000000000LL)
            value = value * 10 + (text[k] - '0');
    return negative ? -value : value;
}

bool WholeInteger(std::string_view text, long long& value)
{
    // from_chars takes no leading blank or plus sign, and the end test refuses trailing text, so
    // "12a", "+5", an empty text and a number too large for long long all fail.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool WholeNumber(std::string_view text, double& value)
{
    // from_chars ignores the locale, so the decimal sign is always a point. It also accepts "inf"
    // and "nan", which is why the value must be finite as well.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Binary: a NUL byte, which no text of a unit holds (a binary file, or UTF-16 text).
enum class LineResult { Line, End, TooLong, Binary };

constexpr const char* kBinaryText = "The file is not a handheld unit's measurement: it holds binary data or text that is "
                                    "not in an 8-bit encoding (UTF-16).";
constexpr const char* kNoMeasurementText = "The file is not a handheld unit's measurement: it has no QUENVARI_INFO and "
                                           "no BEGIN_DATA line.";

// Serves one pass over one stream. It neither opens nor closes the file, and it keeps references
// to the device and the target, which must outlive it.
class NoxReader {
public:
    NoxReader(CZudiruvOperations& device, ZudiruvTarget& target, std::FILE* file, const char* path)
        : Device(device), Target(target), File(file), Path(path ? path : "")
    {
    }

    int Run();

private:
    LineResult ReadLine();
    void Debug(std::string_view text) const;
    bool Fail(const std::string& reason) const;
    bool ApplyInfoLine(std::string_view keywordTail);
    bool ApplyItem(std::string_view item);
    void ReadFieldList();
    bool ReadData();
    bool Allocated() const;
    bool Allocate();
    bool StoreSpectrum(const std::vector<std::string_view>& fields, ZudiruvData& patch, long long rowNumber);

    CZudiruvOperations& Device;
    ZudiruvTarget& Target;
    std::FILE* File;
    std::string Path;
    // The current line. Views from QuotedValue and SplitFields point into it, so they are invalid
    // after the next ReadLine.
    std::string Line;
    std::unique_ptr<ZudiruvData> Work;

    // -1 means the field list named no sample id; the rows then fill the target in file order.
    long long IdColumn = -1;
    // Field index of the first band, or -1 without spectral columns, in which case data rows are
    // counted but store nothing.
    long long SpectralColumn = -1;
    bool HasFirstBand = false;
    bool HasLastBand = false;
    // Bands are wavelengths divided by ten: SPECTRAL_380 gives 38, which is also the index into
    // Bands.
    long long FirstBand = 0;
    long long LastBand = 0;
    // Grows with every new geometry over the whole file and is never reduced.
    long long PatchesAllocated = 0;
    bool SawUnitLine = false;
};

LineResult NoxReader::ReadLine()
{
    // The newline stays in Line. A last line without one still counts as a line, and End comes
    // only when nothing at all was left to read.
    Line.clear();
    int c;
    while ((c = std::getc(File)) != EOF) {
        if (c == '\0')
            return LineResult::Binary;
        Line += static_cast<char>(c);
        if (c == '\n')
            return LineResult::Line;
        if (Line.size() > kMaxLineLength)
            return LineResult::TooLong;
    }
    return Line.empty() ? LineResult::End : LineResult::Line;
}

void NoxReader::Debug(std::string_view text) const
{
    DebugMessage_d((std::string(text) + "\n").c_str(), &Device);
}

// The file opened: what fails now is its content, said as such.
bool NoxReader::Fail(const std::string& reason) const
{
    // The result is always false, so that callers can report and give up in one return statement.
    Report(Device.Protocol, err::InputFileUnreadable, {Path.c_str(), reason.c_str()});
    return false;
}

bool NoxReader::ApplyItem(std::string_view item)
{
    const std::string text(item);
    Debug(text);
    // A key from the list is passed over as if it had been applied, so it does not stop the
    // reading. The match is by prefix and ignores case.
    for (const char* key : kPathKeys)
        if (StartsWithNoCase(text, key))
            return true;
    return ParseTargetKey(&Device, &Target, text.c_str()) != 0;
}

bool NoxReader::ApplyInfoLine(std::string_view keywordTail)
{
    const std::string_view value = QuotedValue(Line);
    // The digit test is needed because LeadingInteger also gives 0 for a tail without digits.
    // Number 0 starts a new job text; every other line is appended to it.
    const bool first = !keywordTail.empty() && keywordTail[0] >= '0' && keywordTail[0] <= '9'
        && LeadingInteger(keywordTail) == 0;
    if (first) {
        SetFieldText(Target.Info_0, value);
        Target.Job_Text[0] = '\0';
    } else {
        std::string job(FieldText(Target.Job_Text));
        job += value;
        SetFieldText(Target.Job_Text, job);
    }

    std::vector<std::string_view> items;
    std::string_view rest = value;
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // An item of 600 characters becomes pieces of 254, 254 and 92; one of exactly 254 stays
        // whole. Each piece is then applied as an item of its own.
        for (; item.size() > kMaxItemLength; item.remove_prefix(kMaxItemLength))
            items.push_back(item.substr(0, kMaxItemLength));
        items.push_back(item);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // All items are collected before any is applied, so that the layout name can drop the item
    // after it, which is the rest of its own text behind the comma.
    for (std::size_t k = 0; k < items.size(); ++k) {
        std::string_view item = items[k];
        if (item.find(kVerticalLayout) != std::string_view::npos) {
            // That layout name holds a comma of its own.
            item = kVerticalLayoutWhole;
            ++k;
        }
        if (!item.empty() && !ApplyItem(item))
            return false;
    }
    return true;
}

void NoxReader::ReadFieldList()
{
    // A new list replaces the former one entirely. If no line follows, the columns stay at -1.
    IdColumn = SpectralColumn = -1;
    HasFirstBand = HasLastBand = false;
    if (ReadLine() != LineResult::Line)
        return;
    Debug(Line);
    const std::vector<std::string_view> fields = SplitFields(Line);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::string_view field = fields[k];
        if (StartsWithNoCase(field, "SPECTRAL_") && field.substr(0, 9) == "SPECTRAL_") {
            // Only the first and the last spectral name count; the columns between them are taken
            // to be adjacent and ten apart. SPECTRAL_380 to SPECTRAL_730 gives bands 38 to 73.
            const long long band = LeadingInteger(field.substr(9)) / 10;
            if (!HasFirstBand) {
                HasFirstBand = true;
                FirstBand = band;
                SpectralColumn = static_cast<long long>(k);
            } else {
                HasLastBand = true;
                LastBand = band;
            }
        } else if (field.substr(0, 9) == "SAMPLE_ID" && IdColumn < 0) {
            // The first column whose name starts with SAMPLE_ID wins; later ones are ignored.
            IdColumn = static_cast<long long>(k);
        }
    }
}

bool NoxReader::StoreSpectrum(const std::vector<std::string_view>& fields, ZudiruvData& patch, long long rowNumber)
{
    const std::string where = "Data row " + std::to_string(rowNumber);
    // Bands beyond the record's 80 slots are ignored, on either side.
    const long long last = HasLastBand ? std::min(LastBand, kLastBand) : FirstBand - 1;
    // Bands 38 to 73 give 36 values. With a single spectral column there is no last band, so the
    // count is 0 and no value is read.
    const long long count = last >= FirstBand ? last - FirstBand + 1 : 0;
    // Checked before any field is indexed: 36 values starting at field 2 need at least 38 fields.
    if (SpectralColumn + count > static_cast<long long>(fields.size()))
        return Fail(where + " has too few values.");

    ZudiruvData& current = *Work;
    // The work record is shared by all patches, so it is cleared to keep values of the previous
    // row out of this one.
    std::memset(&current, 0, sizeof current);
    long long lowest = -1;
    for (long long k = 0; k < count; ++k) {
        double value = 0.0;
        const std::string_view text = fields[static_cast<std::size_t>(SpectralColumn + k)];
        if (!WholeNumber(text, value))
            return Fail(where + " holds the invalid value '" + std::string(text.substr(0, 40)) + "'.");
        const long long band = FirstBand + k;
        // A band below 0 has no slot. Its text has still been checked, so an invalid number there
        // fails the file all the same.
        if (band < 0)
            continue;
        current.Bands[band] = value;
        if (lowest < 0)
            lowest = band;
    }
    // The bands outside the measured range repeat the nearest measured value. With 38 to 73
    // measured, slots 0 to 37 take the value of 38 and slots from 74 up take that of 73.
    if (lowest >= 0) {
        for (long long band = 0; band < lowest; ++band)
            current.Bands[band] = current.Bands[lowest];
        for (long long band = last + 1; band <= kLastBand; ++band)
            current.Bands[band] = current.Bands[last];
    }
    // The device's conditions are used, not the target's, so ILLUMINANT and OBSERVER lines act
    // only on data that follows them.
    Device.CalculateColorValOf(current, Device.conditions.s_nIlluminant, Device.conditions.s_nObserver);
    StorePatch(patch, current);
    return true;
}

bool NoxReader::ReadData()
{
    // The table must fit the current geometry before a row is stored, since job items may have
    // changed it since the last data section.
    if (!Allocate())
        return false;
    // One work record for the colour maths of every patch; the device's own stays as it is.
    if (!Work)
        Work = std::make_unique<ZudiruvData>();
    const long long columns = Target.Patches_X;
    // The pages are stacked: 8 lines on 2 pages make rows 0 to 15 of Row_Table. Widening first
    // keeps the product from overflowing 32 bits.
    const long long lines = static_cast<long long>(Target.Patches_Y) * Target.Number_of_Pages;
    long long column = 0;
    long long row = 0;
    long long rowNumber = 0;
    for (;;) {
        const LineResult result = ReadLine();
        // The end of the file closes a data section as well as END_DATA does.
        if (result == LineResult::End)
            return true;
        if (result == LineResult::TooLong)
            return Fail("Line too long.");
        if (result == LineResult::Binary)
            return Fail(kBinaryText);
        if (StartsWithNoCase(Line, "END_DATA"))
            return true;
        const std::vector<std::string_view> fields = SplitFields(Line);
        if (fields.empty())
            continue;
        // Only rows with content are counted, so the number in a message skips blank lines.
        ++rowNumber;
        Debug(Line);
        if (IdColumn < 0 && row >= lines)
            continue; // the target is full
        if (IdColumn >= 0) {
            long long id = 0;
            if (IdColumn >= static_cast<long long>(fields.size()))
                return Fail("Data row " + std::to_string(rowNumber) + " has no sample id.");
            if (!WholeInteger(fields[static_cast<std::size_t>(IdColumn)], id))
                return Fail("Data row " + std::to_string(rowNumber) + " has an invalid sample id.");
            // Ids outside the target are skipped without an error. With 10 columns, id 23 goes to
            // column 2 of row 2, both counted from 0; a repeated id overwrites the earlier patch.
            if (id < 1 || (id - 1) / columns >= lines)
                continue;
            column = (id - 1) % columns;
            row = (id - 1) / columns;
        }
        if (SpectralColumn >= 0
            && !StoreSpectrum(fields, Target.Row_Table[row][column], rowNumber))
            return false;
        // Without ids the position moves on by one per row, left to right and then down, even when
        // the row stored no spectrum.
        if (IdColumn < 0 && ++column == columns) {
            column = 0;
            ++row;
        }
    }
}

int NoxReader::Run()
{
    for (;;) {
        const LineResult result = ReadLine();
        if (result == LineResult::End) {
            if (!SawUnitLine)
                return Fail(kNoMeasurementText), 0;
            // A file without data rows, or with job items after its last data section, still has
            // to leave a table that fits the geometry.
            return Allocated() || Allocate() ? 1 : 0;
        }
        if (result == LineResult::TooLong)
            return Fail("Line too long."), 0;
        if (result == LineResult::Binary)
            return Fail(kBinaryText), 0;
        if (Line.find_first_not_of(" \t\r\n") != std::string::npos)
            Debug(Line);
        // These views end with the current line. The branches that read further lines must not use
        // them afterwards.
        const std::string_view line = Line;
        const std::string_view value = QuotedValue(line);
        if (StartsWithNoCase(line, "QUENVARI_INFO_") || StartsWithNoCase(line, "BEGIN_DATA"))
            SawUnitLine = true;
        if (StartsWithNoCase(line, "QUENVARI_INFO_")) {
            // 14 is the length of "QUENVARI_INFO_"; what remains begins with the line's number.
            if (!ApplyInfoLine(line.substr(14)))
                return 0;
        } else if (StartsWithNoCase(line, "BEGIN_DATA_FORMAT")) {
            // This branch has to stand before the next one, because "BEGIN_DATA" is also a prefix
            // of this keyword and would take the field list for data rows.
            ReadFieldList();
        } else if (StartsWithNoCase(line, "BEGIN_DATA")) {
            if (!ReadData())
                return 0;
        } else if (StartsWithNoCase(line, "CREATED")) {
            SetFieldText(Target.Created_Text, value);
            char iso[26];
            // When the date cannot be converted, Created_Iso keeps what it held.
            if (FormatCgatsDate(std::string(FieldText(Target.Created_Text)).c_str(), iso))
                SetFieldText(Target.Created_Iso, iso);
        } else if (StartsWithNoCase(line, "ILLUMINANT")) {
            // The loop runs on after a match, so the last table name that begins the value wins;
            // the observer loop stops at the first.
            for (int k = 0; k < static_cast<int>(std::size(s_pIlluminant)); ++k)
                if (StartsWithNoCase(value, TableName(s_pIlluminant, k))) {
                    Target.Illuminant = k;
                    Device.conditions.s_nIlluminant = k;
                }
        } else if (StartsWithNoCase(line, "INSTRUMENTATION")) {
            SetFieldText(Target.Instrument_Info, value);
        } else if (StartsWithNoCase(line, "OBSERVER")) {
            for (int k = 0; k < static_cast<int>(std::size(s_pObserver)); ++k)
                if (StartsWithNoCase(value, TableName(s_pObserver, k))) {
                    Target.Observer = k;
                    Device.conditions.s_nObserver = k;
                    break;
                }
        } else if (StartsWithNoCase(line, "REL. HUMIDITY")) {
            SetFieldText(Target.Humidity_Text, value);
        } else if (StartsWithNoCase(line, "TEMPERATURE")) {
            SetFieldText(Target.Temperature_Text, value);
        }
    }
}

bool NoxReader::Allocated() const
{
    return Target.Row_Table && Target.Alloc_Columns == Target.Patches_X && Target.Alloc_Rows == Target.Patches_Y
        && Target.Alloc_Pages == Target.Number_of_Pages;
}

// Sizes the rows for the geometry the file set, within what a unit's file may ask for.
bool NoxReader::Allocate()
{
    // A count of zero or less is taken as 1, so it cannot bring the product down to nothing.
    const auto atLeastOne = [](std::int32_t n) { return n < 1 ? 1LL : static_cast<long long>(n); };
    const long long columns = atLeastOne(Target.Patches_X);
    const long long lines = atLeastOne(Target.Patches_Y);
    const long long pages = atLeastOne(Target.Number_of_Pages);
    // Each factor is limited before multiplying: three factors of at most 10000 give at most
    // 10^12, which fits long long.
    if (columns > kMaxPatches || lines > kMaxPatches || pages > kMaxPatches)
        return Fail("The target is larger than " + std::to_string(kMaxPatches) + " patches.");
    // A geometry already allocated costs nothing again; every new one counts.
    const long long added = Allocated() ? 0 : columns * lines * pages;
    // The limit holds for the sum: a section of 6000 patches followed by a new geometry of 5000 is
    // refused.
    if (PatchesAllocated + added > kMaxPatches)
        return Fail("The target is larger than " + std::to_string(kMaxPatches) + " patches.");
    PatchesAllocated += added;
    return Device.InitTarget(&Target) != 0;
}

} // namespace

int ReadNoxStream(CZudiruvOperations& device, ZudiruvTarget& target, std::FILE* file, const char* path)
{
    NoxReader reader(device, target, file, path);
    return reader.Run();
}

} // namespace kandrel

int CZudiruvOperations::ParseNoxFile(ZudiruvTarget* target, const char* path)
{
    if (!target)
        return 0;
    ParseFile(target, nullptr);
    // Without a path the target stays as ParseFile left it, and the call still succeeds.
    if (path && *path) {
        target->Job_Text[0] = '\0';
        // The file is closed on every way out of this block; a null pointer from fopen is never
        // passed to fclose.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
        if (!file) {
            // A path containing "none.txt" that cannot be opened is no error and counts as no
            // file.
            if (!std::strstr(path, "none.txt")) {
                kandrel::ReportFileError(*this, path, std::strerror(errno));
                return 0;
            }
        } else if (!kandrel::ReadNoxStream(*this, *target, file.get(), path)) {
            return 0;
        }
    }
    const long long total = static_cast<long long>(target->Patches_X) * target->Patches_Y * target->Number_of_Pages;
    // A count the target can hold is kept. With 10 by 8 patches on 2 pages, 0 or 200 becomes 160,
    // while 150 stays.
    if (target->Number_of_Patches == 0 || target->Number_of_Patches > total)
        target->Number_of_Patches = static_cast<std::int32_t>(total);
    return 1;
}
