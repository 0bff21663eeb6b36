/*
 * Fills fixed fields, joins paths, and converts between numbers and text. Both number readers trim
 * the blanks and then require the whole remainder to parse, so a caller gets a complete value or
 * none.
 */
#include "vision/VisionText.h"

#include "util/CLocaleScope.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cmath>

namespace kandrel::vision {

namespace {

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::string Printf(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Must be in force before the formatting, or a locale with a decimal comma would print 1.5 as
    // "1,5".
    const CLocaleScope cLocale;
    // Output longer than 1023 characters is cut, not refused.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

bool CopyField(char* field, std::size_t size, std::string_view text)
{
    if (!field || size == 0)
        return false;
    const std::size_t count = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), count);
    // The whole rest is zeroed, not just one terminator, so no older, longer text remains behind
    // the new one.
    std::memset(field + count, 0, size - count);
    return count == text.size();
}

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string WithoutTrailingSeparator(std::string folder)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

std::string JoinPath(const std::string& folder, std::string_view name)
{
    // An empty folder and "/" both give "/name".
    return WithoutTrailingSeparator(folder) + "/" + std::string(name);
}

std::optional<long long> ReadInteger(std::string_view text)
{
    text = Trimmed(text);
    // std::from_chars does not accept a leading plus sign, so it is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects "12a", and a value too large for long long arrives as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ReadReal(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also reads "inf" and "nan", which the last test turns away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kandrel::vision
