// A CGATS table read as text: its first line, its field names and its data rows, each row's cells
// as the file writes them, taken by the names of their fields. The profile merge and the program's
// readers of reference charts (its colour-data reader, its outside layouts) read a reference through
// it, so that a row one of them refuses is named in the same words by all of them:
// "row 1: CMYK_C \"x\" is no number", "row 2: CMYK_K is missing".
//
// Header-only: the device library and the program read their reference charts through this same
// table (target KandrelCgatsTable) without linking anything of the device library's layers.
#pragma once

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kandrel {

namespace cgats_text {

inline constexpr std::string_view kBlanks = " \t";
// A cell or field name shown in a fault is cut there: the device's report drops a long text whole.
inline constexpr std::size_t kShownLength = 40;

inline std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

inline std::string_view FirstWord(std::string_view line)
{
    line = TrimBlanks(line);
    return line.substr(0, line.find_first_of(kBlanks));
}

inline bool StartsWith(std::string_view line, std::string_view keyword)
{
    return line.substr(0, keyword.size()) == keyword;
}

} // namespace cgats_text

// The cells of one line of a CGATS table of `fields` fields: the line's tab-separated cells when its
// tabs give that many (a name may then hold blanks), else its words separated by blanks or tabs, a
// quoted text counting as one. Blanks and tabs at the line's end separate nothing.
inline std::vector<std::string_view> CgatsCells(std::string_view line, std::size_t fields)
{
    using cgats_text::kBlanks;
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

// A cell's text: without the blanks around it, and a quoted text without its quotes.
inline std::string_view CgatsCellText(std::string_view cell)
{
    cell = cgats_text::TrimBlanks(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

// Field names are one name in any case of their letters ("SampleID", "SAMPLEID").
inline bool SameCgatsName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A number as CGATS writes one, in the C locale: "10", "-0.5", "+5", ".5", "1e-3"; no "nan", no
// "inf", nothing beyond a double.
inline bool IsCgatsNumber(std::string_view text)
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
inline std::string ShownCgatsText(std::string_view text)
{
    if (text.size() <= cgats_text::kShownLength)
        return std::string(text);
    std::size_t end = cgats_text::kShownLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

// The longest line a reader of a reference takes: no line of a real one comes near it.
inline constexpr std::size_t kMaxReferenceLine = 4095;

class CgatsTable {
public:
    CgatsTable() = default;
    CgatsTable(const CgatsTable&) = delete;
    CgatsTable& operator=(const CgatsTable&) = delete;

    // Reads a table's whole text, once: its first line, its data format and its data rows (comment
    // lines and blank lines are no rows), none longer than `maxLine` bytes. False when the text holds
    // no table; Fault() then says why.
    bool Read(std::string text, std::size_t maxLine)
    {
        text_ = std::move(text);
        const std::string_view all(text_);
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = all.find_first_of("\r\n", start);
            if (end == std::string_view::npos)
                end = all.size();
            if (end - start > maxLine)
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
        for (const std::string_view line : lines_) {
            if (SameCgatsName(cgats_text::FirstWord(line), "BEGIN_DATA"))
                break;
            if (!cgats_text::TrimBlanks(line).empty())
                header_.push_back(line);
        }
        std::size_t next = 1;
        if (!ReadFormat(next))
            return false;
        for (; next < lines_.size(); ++next) {
            const std::string_view first = cgats_text::FirstWord(lines_[next]);
            if (first.find("END_DATA") != std::string_view::npos)
                break;
            // A line of a comment is no row, as for every CGATS reader.
            if (!first.empty() && first.front() != '#')
                rows_.push_back(lines_[next]);
        }
        return true;
    }
    const std::string& Fault() const { return fault_; }

    // The first line (the file's type), and the line that ends the data format, as they stand.
    std::string_view Identifier() const { return identifier_; }
    std::string_view FormatEnd() const { return formatEnd_; }
    // Every line that is not blank before the data (the first line, keywords, the data format).
    const std::vector<std::string_view>& Header() const { return header_; }
    // The field names as one line, the format's lines joined by tabs; and each of them.
    std::string_view Names() const { return names_; }
    const std::vector<std::string_view>& Fields() const { return fields_; }
    const std::vector<std::string_view>& Rows() const { return rows_; }
    std::vector<std::string_view> Cells(std::string_view row) const { return CgatsCells(row, fields_.size()); }

    // The column of the first field named `name`, its letters in any case; -1 without one.
    std::ptrdiff_t Column(std::string_view name) const
    {
        for (std::size_t column = 0; column < fields_.size(); ++column)
            if (SameCgatsName(fields_[column], name))
                return static_cast<std::ptrdiff_t>(column);
        return -1;
    }

    // Why the data row `index` (from 0) cannot serve a reader that takes the columns `numbers` as
    // numbers: a cell missing ("row 2: CMYK_K is missing"), or a cell of those columns that is no
    // number ("row 1: CMYK_C \"x\" is no number"; a quoted number counts as its text where
    // `quotedNumbers`). Empty when it can.
    std::string RowFault(std::size_t index, const std::vector<std::size_t>& numbers, bool quotedNumbers) const
    {
        const std::vector<std::string_view> cells = Cells(rows_.at(index));
        const std::string row = "row " + std::to_string(index + 1) + ": ";
        if (cells.size() < fields_.size())
            return row + ShownCgatsText(fields_[cells.size()]) + " is missing";
        for (const std::size_t column : numbers) {
            if (column >= fields_.size())
                continue;
            const std::string_view cell = cgats_text::TrimBlanks(cells[column]);
            if (!IsCgatsNumber(quotedNumbers ? CgatsCellText(cell) : cell))
                return row + ShownCgatsText(fields_[column]) + " \"" + ShownCgatsText(cell) + "\" is no number";
        }
        return {};
    }

private:
    bool Refuse(std::string why)
    {
        fault_ = std::move(why);
        return false;
    }

    // NUMBER_OF_FIELDS, then the field names between BEGIN_DATA_FORMAT and END_DATA_FORMAT (on one
    // line or more), then BEGIN_DATA.
    bool ReadFormat(std::size_t& next)
    {
        using cgats_text::StartsWith;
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
            if (!cgats_text::TrimBlanks(lines_[next]).empty())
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
        return true;
    }

    std::string text_;
    std::vector<std::string_view> lines_;
    std::vector<std::string_view> header_;
    std::string fault_;
    std::string_view identifier_;
    std::string_view formatEnd_;
    std::string names_;
    std::vector<std::string_view> fields_;
    std::vector<std::string_view> rows_;
};

} // namespace kandrel
