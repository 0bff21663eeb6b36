/*
 * Turns text into numbers, numbers into text, and text into fixed-size char fields. Both parsers
 * skip blanks, take at most one sign, read as far as the characters fit and ignore the rest. Bad
 * input gives 0 and no error, so a caller cannot tell it from a written 0. No state is kept
 * between calls.
 */
#include "formats/TargetTextValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kandrel {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

std::int32_t ParseTextInt(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    // One above the int32 maximum, so that "-2147483648" is still exact before the sign is
    // applied. Capping at every digit also keeps the int64 product from overflowing, however long
    // the digit run.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), kLimit);
    }
    if (negative)
        value = -value;
    // Only the positive side can still be out of range here: 2147483648 becomes 2147483647.
    value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

double ParseTextReal(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    // std::from_chars accepts a minus but no plus, so the sign is taken off by hand.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Only digits and a point may start a number here: no second sign, no "inf" or "nan".
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no finite number.
        return 0.0;
    }
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

void CopyTextField(char* field, std::size_t size, std::string_view text)
{
    // Without room for the NUL nothing is written; size - 1 would also wrap around.
    if (!size)
        return;
    const std::size_t n = std::min(text.size(), size - 1);
    if (n)
        std::memcpy(field, text.data(), n);
    // Clears the whole rest of the field, which sets the NUL and leaves no bytes of a longer
    // earlier text.
    std::memset(field + n, 0, size - n);
}

bool StartsWithNoCase(std::string_view text, std::string_view name, std::size_t length)
{
    // A length beyond the name compares just the name; length 0 matches every text.
    length = std::min(length, name.size());
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (Lower(text[i]) != Lower(name[i]))
            return false;
    return true;
}

std::string FormatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; a longer result gives "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

} // namespace kandrel
