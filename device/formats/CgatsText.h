// Text pieces shared by the CGATS writers and readers: keyword lines, numbers in the C locale,
// bounded views of the record's text fields and the date forms.
#pragma once

#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace kandrel {

inline constexpr const char* kCrLf = "\r\n";

// A text field of a stored record; a field that fills its array has no terminator.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

// Copies `text` into a text field, cut to the field's size less one.
template <std::size_t N>
void SetFieldText(char (&field)[N], std::string_view text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0)
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// "%0.<decimals>f" in the C locale, whatever the process locale is.
void AppendFixed(std::string& out, double value, int decimals);
// A keyword padded to `width` columns (a longer one is written whole).
void AppendPadded(std::string& out, std::string_view keyword, std::size_t width = 20);
// A value as it may stand between a CGATS string's double quotes: the format has no escape, and the
// readers end the string at the next double quote, so one inside becomes a single quote.
std::string CgatsStringValue(std::string_view value);
// Whether CGATS readers (Little CMS's among them) take `text` as one bare word of a data row:
// printable ASCII without quotes or the comment sign, not starting like a number. Little CMS reads
// an unquoted cell that starts like a number but is none ("2A1", a date) glued to the cell before.
bool IsCgatsBareWord(std::string_view text);
// A data cell that is text, not a number: bare when it is a bare word, else in double quotes
// (see CgatsStringValue). An empty text is written "" (a bare empty cell would shift the columns
// after it), but Little CMS reads "" as the text cell before it: callers give every cell a text.
void AppendCgatsTextCell(std::string& out, std::string_view text);
// The first line of a file for a client's text: CGATS readers take that line as the file's type,
// one word of printable ASCII (Little CMS refuses a file whose first line holds more words, or more
// than 131 characters). Blanks and other characters are made "_"; a text with no letter or digit
// left gives "CGATS.17".
std::string CgatsFileTypeWord(std::string_view text);
// Keyword, the value in double quotes (see CgatsStringValue), CR LF.
void AppendQuoted(std::string& out, std::string_view keyword, std::string_view value, std::size_t width = 20);
// Keyword and a number, CR LF.
void AppendNumber(std::string& out, std::string_view keyword, long long value);
// Keyword and an unquoted word (KEYWORD lines), CR LF.
void AppendWord(std::string& out, std::string_view keyword, std::string_view word);

// A double cut toward zero to an int; NaN and values beyond the int range give 0 or the limit.
int TruncateToInt(double value);

// "January 5, 2024  09:07": the CREATED form of a local time.
std::string FormatCreated(std::time_t when);
// "%Y-%m-%dT%H:%M:%S" of a local time.
std::string FormatIsoLocal(std::time_t when);

// Converts a CREATED text to the ISO form into a 26-byte buffer; false when it does not parse.
bool FormatCgatsDate(const char* created, char* iso26);

} // namespace kandrel
