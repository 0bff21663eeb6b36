/*
 * Repairs CGATS text line by line and returns a new string, leaving the input as it was. Both
 * repairs split the text with textLines() and write each line back with a line feed, so mixed line
 * ends come out uniform. One adds quotes to bare header values, the other takes off quotes that
 * wrap whole lines.
 */
#include "reference/CgatsText.h"

#include <array>

namespace kandrelvlt {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Form feeds and vertical tabs go as well as blanks; a line of nothing else becomes empty.
std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && (isBlank(line.front()) || line.front() == '\f' || line.front() == '\v'))
        line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\f' || line.back() == '\v'))
        line.remove_suffix(1);
    return line;
}

// Given DESCRIPTOR Test chart with two trailing blanks, the result is DESCRIPTOR "Test chart" with
// one. A line that already holds a double quote anywhere is returned unchanged.
std::string quotedHeaderLine(std::string_view line)
{
    static constexpr std::array<std::string_view, 4> Keywords = {"CREATED", "DESCRIPTOR", "ORIGINATOR",
                                                                 "kMEASUREMENT_SOURCE"};
    if (line.find('"') != std::string_view::npos)
        return std::string(line);
    // A keyword stands first on its line; data lines that merely contain the word stay as they are.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string(line);
    for (std::string_view keyword : Keywords) {
        if (line.substr(start, keyword.size()) != keyword)
            continue;
        std::size_t at = start + keyword.size();
        // The keyword must be a whole word: CREATED_BY is not taken for CREATED.
        if (at >= line.size() || !isBlank(line[at]))
            return std::string(line);
        while (at < line.size() && isBlank(line[at]))
            ++at;
        std::size_t end = line.size();
        while (end > at && line[end - 1] == ' ')
            --end;
        // A keyword followed by blanks alone has no value to quote.
        if (end == at)
            return std::string(line);
        std::string out(line.substr(0, at));
        out += '"';
        out.append(line.substr(at, end - at));
        out += '"';
        // The closing quote took the place of the first trailing blank.
        if (end < line.size())
            out.append(line.substr(end + 1));
        return out;
    }
    return std::string(line);
}

} // namespace

// The views point into `text`, which must outlive them. Empty lines are kept, but a line end at
// the very end of the text adds no further empty line.
std::vector<std::string_view> textLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one line end; without this step it would yield an extra empty line.
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::string quoteCgatsHeaderValues(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 64);
    for (std::string_view line : textLines(text)) {
        out += quotedHeaderLine(line);
        out += '\n';
    }
    return out;
}

std::string unwrapQuotedCgatsLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::string_view line : textLines(text)) {
        line = trimmed(line);
        // The length check keeps a lone quote from serving as both the opening and the closing
        // one.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            line = line.substr(1, line.size() - 2);
            // The first quote of a pair is written and the second skipped, so "1 ""Red"" 5"
            // becomes 1 "Red" 5.
            for (std::size_t i = 0; i < line.size(); ++i) {
                out += line[i];
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
            }
        } else {
            out.append(line);
        }
        out += '\n';
    }
    return out;
}

} // namespace kandrelvlt
