// Value conversions of the key=value target text, independent of the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kandrel {

// Leading blanks, an optional sign and decimal digits; no digits give 0. Saturates at the
// int32 range.
std::int32_t ParseTextInt(std::string_view text);

// A decimal floating-point number after leading blanks; no number (or no finite one) gives 0.
double ParseTextReal(std::string_view text);

// Copies `text` into a NUL-terminated field of `size` bytes, cut to size - 1 characters.
void CopyTextField(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void CopyTextField(char (&field)[N], std::string_view text)
{
    CopyTextField(field, N, text);
}

// True when `text` begins with `name`, compared case-insensitively over `length` characters.
bool StartsWithNoCase(std::string_view text, std::string_view name, std::size_t length);

// A real number in fixed notation with `decimals` digits after the point.
std::string FormatFixed(double value, int decimals);

// The text of a stored field up to its NUL (or the field's end).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n])
        ++n;
    return {field, n};
}

} // namespace kandrel
