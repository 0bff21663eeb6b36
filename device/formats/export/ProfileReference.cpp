#include "formats/ProfileReference.h"

#include "formats/ExportText.h"
#include "util/WholeFileReader.h"

#include <strings.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kandrel {

namespace {

constexpr std::size_t kMaxLine = 4095;
// A cell or field name shown in a fault is cut there: the device's report drops a long text whole.
constexpr std::size_t kShownLength = 40;
constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

std::string_view FirstWord(std::string_view line)
{
    line = TrimBlanks(line);
    return line.substr(0, line.find_first_of(kBlanks));
}

bool StartsWith(std::string_view line, std::string_view keyword)
{
    return line.substr(0, keyword.size()) == keyword;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Measured quantities a reference may carry beside its device values (a chart maker's target
// values). The merged file takes them from the measurement only: a profiler reading by field name
// takes the first LAB_L it meets, and a reference's would pass for the measured colour.
bool IsMeasuredField(std::string_view name)
{
    for (const std::string_view prefix : {"LAB_", "LCH_", "XYZ_", "XYY_", "SPECTRAL_", "NM_", "D_RED", "D_GREEN", "D_BLUE", "D_VIS"})
        if (StartsWith(name, prefix))
            return true;
    return false;
}

// The sample id by the names writers give it ("SampleID" in some outside layouts).
bool IsSampleId(std::string_view name)
{
    return SameName(name, "SAMPLE_ID") || SameName(name, "SampleID");
}

// The columns that name or place a patch, which hold texts, not device values.
bool IsPatchText(std::string_view name)
{
    return IsSampleId(name) || SameName(name, "SAMPLE_NAME") || SameName(name, "SAMPLE_LOC");
}

// A number as CGATS writes one, in the C locale: "10", "-0.5", "+5", ".5", "1e-3"; no "nan", no
// "inf", nothing beyond a double.
bool IsNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A text of outside data as a fault shows it: at most kShownLength bytes, not cut inside a UTF-8
// sequence.
std::string Shown(std::string_view text)
{
    if (text.size() <= kShownLength)
        return std::string(text);
    std::size_t end = kShownLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

} // namespace

std::vector<std::string_view> CgatsCells(std::string_view line, std::size_t fields)
{
    const std::size_t last = line.find_last_not_of(kBlanks);
    line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
    std::vector<std::string_view> cells;
    if (fields > 0 && line.find('\t') != std::string_view::npos) {
        for (std::size_t start = 0;;) {
            const std::size_t end = line.find('\t', start);
            cells.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos || cells.size() > fields)
                break;
            start = end + 1;
        }
        if (cells.size() == fields)
            return cells;
        cells.clear();
    }
    std::size_t at = 0;
    while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        std::size_t end = at;
        if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            end = close == std::string_view::npos ? close : close + 1;
        }
        end = end == std::string_view::npos ? end : line.find_first_of(kBlanks, end);
        cells.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        at = end;
    }
    return cells;
}

std::string_view CgatsCellText(std::string_view cell)
{
    cell = TrimBlanks(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

bool ProfileReference::Refuse(std::string why)
{
    fault_ = std::move(why);
    return false;
}

bool ProfileReference::Read(std::string text)
{
    text_ = std::move(text);
    const std::string_view all(text_);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        if (end - start > kMaxLine)
            return Refuse("Line too long");
        lines_.push_back(all.substr(start, end - start));
        start = end;
        if (start < all.size() && all[start] == '\r')
            ++start;
        if (start < all.size() && all[start] == '\n')
            ++start;
    }
    if (lines_.empty())
        return Refuse("Unexpected end of file");
    identifier_ = lines_.front();
    std::size_t next = 1;
    if (!ReadFormat(next))
        return false;
    for (; next < lines_.size(); ++next) {
        const std::string_view first = FirstWord(lines_[next]);
        if (first.find("END_DATA") != std::string_view::npos)
            break;
        // A line of a comment is no row, as for every CGATS reader.
        if (!first.empty() && first.front() != '#' && !ReadRow(lines_[next]))
            return false;
    }
    return true;
}

// NUMBER_OF_FIELDS, then the field names between BEGIN_DATA_FORMAT and END_DATA_FORMAT (on one line
// or more), then BEGIN_DATA.
bool ProfileReference::ReadFormat(std::size_t& next)
{
    const auto skipTo = [&](std::string_view keyword) {
        while (next < lines_.size())
            if (StartsWith(lines_[next++], keyword))
                return true;
        return false;
    };
    if (!skipTo("NUMBER_OF_FIELDS") || !skipTo("BEGIN_DATA_FORMAT"))
        return Refuse("Data format not found");
    std::vector<std::string_view> nameLines;
    for (; next < lines_.size() && !StartsWith(lines_[next], "END_DATA_FORMAT"); ++next) {
        if (StartsWith(lines_[next], "BEGIN_DATA"))
            return Refuse("Data format not found");
        if (!TrimBlanks(lines_[next]).empty())
            nameLines.push_back(lines_[next]);
    }
    if (next >= lines_.size() || nameLines.empty())
        return Refuse("Data format not found");
    formatEnd_ = lines_[next++];
    for (const std::string_view line : nameLines)
        names_.append(names_.empty() ? "" : "\t").append(line);
    fields_ = CgatsCells(names_, 0);
    if (!skipTo("BEGIN_DATA"))
        return Refuse("Data format not found");

    for (std::size_t column = 0; column < fields_.size(); ++column) {
        const std::string_view field = fields_[column];
        if (IsSampleId(field) && id_ < 0)
            id_ = static_cast<std::ptrdiff_t>(column);
        else if (SameName(field, "SAMPLE_NAME") && name_ < 0)
            name_ = static_cast<std::ptrdiff_t>(column);
        else if (!IsPatchText(field) && !IsMeasuredField(field))
            device_.push_back(column);
    }
    return true;
}

bool ProfileReference::ReadRow(std::string_view line)
{
    const std::vector<std::string_view> cells = CgatsCells(line, fields_.size());
    const std::string row = "row " + std::to_string(rows_.size() + 1) + ": ";
    if (cells.size() < fields_.size())
        return Refuse(row + Shown(fields_[cells.size()]) + " is missing");
    for (const std::size_t column : device_) {
        const std::string_view cell = TrimBlanks(cells[column]);
        if (!IsNumber(cell))
            return Refuse(row + Shown(fields_[column]) + " \"" + Shown(cell) + "\" is no number");
    }
    rows_.push_back({line});
    return true;
}

// The device columns of a row (or of the field names): where they run to the row's end, the row from
// the first of them as it stands, its separators kept; else their cells joined by tabs.
std::string ProfileReference::Pick(const Row& row) const
{
    if (device_.empty())
        return {};
    const std::vector<std::string_view> cells = Cells(row);
    if (cells.size() < fields_.size())
        return {};
    const bool runToTheEnd =
        device_.back() + 1 == fields_.size() && device_.back() - device_.front() + 1 == device_.size();
    if (runToTheEnd)
        return std::string(row.line.substr(static_cast<std::size_t>(cells[device_.front()].data() - row.line.data())));
    std::string picked;
    for (const std::size_t column : device_)
        picked.append(picked.empty() ? "" : "\t").append(cells[column]);
    return picked;
}

std::string ProfileReference::DeviceNames() const
{
    return Pick({names_});
}

std::string ProfileReference::DeviceCells(const Row& row) const
{
    return Pick(row);
}

std::string_view ProfileReference::SampleId(const Row& row) const
{
    const std::vector<std::string_view> cells = Cells(row);
    return id_ < 0 || cells.size() <= static_cast<std::size_t>(id_) ? std::string_view{}
                                                                     : TrimBlanks(cells[static_cast<std::size_t>(id_)]);
}

std::string_view ProfileReference::SampleName(const Row& row) const
{
    const std::vector<std::string_view> cells = Cells(row);
    return name_ < 0 || cells.size() <= static_cast<std::size_t>(name_) ? std::string_view{}
                                                                         : CgatsCellText(cells[static_cast<std::size_t>(name_)]);
}

int CheckProfileReference(const std::string& path, std::string& fault)
{
    std::string text;
    const int error = path.empty() ? ENOENT : ReadWholeFile(path.c_str(), kMaxMergeInput, text);
    if (error) {
        fault = std::strerror(error);
        return -1;
    }
    ProfileReference reference;
    const bool taken = reference.Read(std::move(text));
    fault = reference.Fault();
    return taken ? 1 : 0;
}

} // namespace kandrel
