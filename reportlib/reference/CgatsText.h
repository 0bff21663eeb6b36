// Repairs of CGATS text that other programs write, done in memory so that the input file is never
// changed: unquoted header values, and lines wrapped in double quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kandrelvlt {

// The lines of a text; line ends LF, CR LF or CR.
std::vector<std::string_view> textLines(std::string_view text);

// The text with the values of CREATED, DESCRIPTOR, ORIGINATOR and kMEASUREMENT_SOURCE in double
// quotes where a line has none; every line ends in a line feed.
std::string quoteCgatsHeaderValues(std::string_view text);

// Every line trimmed; a line then wrapped in double quotes loses them and its doubled quotes
// become single ones; every line ends in a line feed.
std::string unwrapQuotedCgatsLines(std::string_view text);

} // namespace kandrelvlt
