/*
 * Locale-free helpers for parsing, splitting and formatting text, plus whole-file reading and
 * writing. The string_view results point into the caller's text and are valid only as long as it
 * is, while the splitters and lower return copies. Bad input yields a plain value such as 0 or an
 * empty result instead of an exception.
 */
#include "evaluationcore/TextUtil.h"

#include "util/AtomicFileWriter.h"
#include "util/WholeFileReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace textutil {

std::string_view trim(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

double toNumber(std::string_view text)
{
    text = trim(text);
    // from_chars takes no leading plus sign, so one is dropped here: "+1.5" gives 1.5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end of the text rejects trailing characters: "1.5x" gives 0, not 1.5. The
    // words "inf" and "nan" do parse, so the result can be non-finite.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

int toInt(double value)
{
    // Converting NaN or an out-of-range double to int is undefined behaviour, so these cases are
    // settled before the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix just compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    // Only ASCII letters change; taking unsigned char leaves Latin-1 bytes above 127 as they are.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return out;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skipping the LF of a CR LF pair keeps it from adding an empty line. Real empty lines
        // stay: "a\r\n\r\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept, so there is one part more than separators: "a,,b" gives three, and an
    // empty text gives one empty part.
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::string_view firstWord(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    const auto begin = std::find_if_not(text.begin(), text.end(), space);
    const auto end = std::find_if(begin, text.end(), space);
    return text.substr(static_cast<std::size_t>(begin - text.begin()), static_cast<std::size_t>(end - begin));
}

std::string shortNumber(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<std::string> readFile(const std::string& path, std::size_t limit)
{
    std::string bytes;
    if (kandrel::ReadWholeFile(path.c_str(), limit, bytes) != 0)
        return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, int* error)
{
    kandrel::AtomicFileWriter file;
    // The chain stops at the first failure, so Commit runs only after a complete write. On success
    // *error is left untouched.
    if (file.Open(path) && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}

} // namespace textutil
