/*
 * Turns numbers into text and back with to_chars and from_chars, which ignore the process locale.
 * The readers first run numberStart, which takes off leading white space and one sign, then let
 * from_chars parse the rest; those that return a value put the sign back. They differ in what may
 * follow the number: scanInt, scanDouble and notFiniteNumber accept a prefix, wholeNumber needs
 * the whole text. No state is kept between calls.
 */
#include "vltcore/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace vltcore {
namespace {

// Skips what scanf skips before a number and consumes a leading '+', which from_chars refuses.
std::string_view numberStart(std::string_view text, bool& negative)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    text.remove_prefix(i);
    negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::string formatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; a result too long for the buffer gives the empty text.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

std::optional<int> scanInt(std::string_view text)
{
    bool negative = false;
    text = numberStart(text, negative);
    // Parsed wider than int, so that 2147483648 is still read exactly and then clamped to
    // 2147483647 below.
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument || result.ptr == text.data())
        return std::nullopt;
    if (negative)
        value = -value;
    // Out of range: scanf's result is undefined; keep the nearest representable value.
    if (result.ec == std::errc::result_out_of_range || value > std::numeric_limits<int>::max())
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::optional<double> scanDouble(std::string_view text)
{
    bool negative = false;
    text = numberStart(text, negative);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number beyond double's range counts as unreadable: the old value stays.
    if (result.ptr == text.data() || result.ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> wholeNumber(std::string_view text)
{
    bool negative = false;
    text = numberStart(text, negative);
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
        text.remove_suffix(1);
    // numberStart took one sign and from_chars accepts a minus of its own, so "+-5" would read as
    // -5 without this test.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

bool notFiniteNumber(std::string_view text)
{
    bool negative = false;
    text = numberStart(text, negative);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc())
        return !std::isfinite(value);
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range either way: too large, or so small that it reads as 0.
    long double wide = 0.0L;
    // Reads the same characters again: where long double reaches further than double, 1e400
    // compares above DBL_MAX and 1e-400 does not.
    if (std::from_chars(text.data(), result.ptr, wide).ec == std::errc())
        return std::fabs(wide) > static_cast<long double>(DBL_MAX);
    // Where long double has no wider range the second parse fails too, and the exponent's sign
    // decides: "1e-400" gives false, "1e400" gives true.
    const std::string_view matched(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
    return matched.find("e-") == std::string_view::npos && matched.find("E-") == std::string_view::npos;
}

} // namespace vltcore
