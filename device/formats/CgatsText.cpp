/*
 * Formats and parses the small text pieces CGATS files are made of. The keyword writers pad
 * through AppendPadded, append to the caller's string and end the line with CR LF; quoted texts
 * first pass through CgatsStringValue. Dates go both ways over one table of English month names:
 * FormatCreated writes the form that FormatCgatsDate reads back and turns into ISO form. Apart
 * from such constants the functions share no state, so they can be called in any order.
 */
#include "formats/CgatsText.h"

#include <charconv>
#include <cstdio>
#include <climits>
#include <cctype>
#include <cmath>

namespace kandrel {

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December"};

// Reads blanks, then a decimal number of at most 9 digits; false when there is none.
bool ReadNumber(const char*& p, int& value)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long v = 0;
    int digits = 0;
    // Reads up to ten digits so that a number of ten or more is noticed and refused below instead
    // of being split after the ninth. Nine digits fit in an int.
    while (*p >= '0' && *p <= '9' && digits < 10) {
        v = v * 10 + (*p++ - '0');
        ++digits;
    }
    if (digits == 0 || digits > 9) {
        p = start;
        return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

} // namespace

// std::to_chars ignores the locale, so the decimal sign is a point. The largest double has 309
// digits before it, which with sign and point leaves room for 89 decimals; a result that does not
// fit is written as "0".
void AppendFixed(std::string& out, double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
    else
        out += '0';
}

// A keyword as long as `width` or longer gets no blank after it, so the caller has to pass a
// larger width where one is needed.
void AppendPadded(std::string& out, std::string_view keyword, std::size_t width)
{
    out += keyword;
    if (keyword.size() < width)
        out.append(width - keyword.size(), ' ');
}

std::string CgatsStringValue(std::string_view value)
{
    std::string text(value);
    for (char& c : text)
        if (c == '"')
            c = '\'';
    return text;
}

bool IsCgatsBareWord(std::string_view text)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 127 || c == '"' || c == '\'' || c == '#')
            return false;
    }
    return true;
}

void AppendCgatsTextCell(std::string& out, std::string_view text)
{
    if (IsCgatsBareWord(text)) {
        out += text;
        return;
    }
    out += '"';
    out += CgatsStringValue(text);
    out += '"';
}

// Each run of unusable characters becomes one "_", and none is kept at either end: " My job #3 "
// gives "My_job_3". A text such as "---" has usable characters but no letter or digit, so it gives
// the fallback.
std::string CgatsFileTypeWord(std::string_view text)
{
    constexpr std::size_t kLongest = 100;
    std::string word;
    bool meaningful = false;
    for (const char c : text) {
        if (word.size() >= kLongest)
            break;
        const auto u = static_cast<unsigned char>(c);
        if (u > ' ' && u < 127 && c != '"' && c != '\'' && c != '#') {
            word += c;
            meaningful = meaningful || std::isalnum(u);
        } else if (!word.empty() && word.back() != '_') {
            word += '_';
        }
    }
    while (!word.empty() && word.back() == '_')
        word.pop_back();
    return meaningful ? word : std::string("CGATS.17");
}

void AppendQuoted(std::string& out, std::string_view keyword, std::string_view value, std::size_t width)
{
    AppendPadded(out, keyword, width);
    out += '"';
    out += CgatsStringValue(value);
    out += '"';
    out += kCrLf;
}

void AppendNumber(std::string& out, std::string_view keyword, long long value)
{
    AppendPadded(out, keyword);
    out += std::to_string(value);
    out += kCrLf;
}

void AppendWord(std::string& out, std::string_view keyword, std::string_view word)
{
    AppendPadded(out, keyword);
    out += word;
    out += kCrLf;
}

// The checks come before the cast because converting NaN or an out-of-range double to int is
// undefined. NaN is tested first, as it would fail both comparisons and reach the cast. -2.7 gives
// -2.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

std::string FormatCreated(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[100];
    // The month comes from the table and not from strftime, so it stays English in any locale and
    // FormatCgatsDate can find it again.
    std::snprintf(buffer, sizeof buffer, "%s %d, %d  %02d:%02d", kMonths[local.tm_mon], local.tm_mday,
        local.tm_year + 1900, local.tm_hour, local.tm_min);
    return buffer;
}

std::string FormatIsoLocal(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

// "January 5, 2024  09:07" becomes "2024-01-05T09:07:00". On failure `iso26` is left untouched, so
// the caller has to check the result before using the buffer.
bool FormatCgatsDate(const char* created, char* iso26)
{
    if (!created || !iso26)
        return false;
    int month = -1;
    for (int m = 0; m < 12 && month < 0; ++m)
        if (std::strncmp(created, kMonths[m], std::strlen(kMonths[m])) == 0)
            month = m;
    if (month < 0)
        return false;
    const char* p = created + std::strlen(kMonths[month]);
    int day = 0, year = 0, hour = 0, minute = 0;
    // The order matters, as each step moves `p` on; the first mismatch ends the chain, so nothing
    // is read past the terminator. ReadNumber skips the blanks before each number, and text after
    // the minutes is ignored.
    if (!ReadNumber(p, day) || *p++ != ',' || !ReadNumber(p, year) || !ReadNumber(p, hour) || *p++ != ':'
        || !ReadNumber(p, minute))
        return false;
    if (day < 1 || day > 31 || year < 1900 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // Let the C library decide whether summer time applies, so the written wall-clock time stays.
    local.tm_isdst = -1;
    if (std::mktime(&local) == static_cast<std::time_t>(-1))
        return false;
    char buffer[64];
    // At most 25 characters plus the terminator fit the caller's 26 bytes; a four-digit year gives
    // 19.
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local) == 0 || std::strlen(buffer) > 25)
        return false;
    std::memcpy(iso26, buffer, std::strlen(buffer) + 1);
    return true;
}

} // namespace kandrel
