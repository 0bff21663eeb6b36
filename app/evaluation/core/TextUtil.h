// Small text helpers of the evaluation core: C-locale numbers, trimming, line splitting, bounded
// file reading. Files are bytes (Latin-1 as written); nothing here depends on the user's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textutil {

// The whole trimmed text as a C-locale number; 0 when it is not one.
double toNumber(std::string_view text);
// A double cut to an int (fraction dropped); 0 for NaN, clamped at the int range.
int toInt(double value);
std::string_view trim(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool contains(std::string_view text, std::string_view part);
std::string lower(std::string_view text);
// Lines ending at LF, CR or CR LF, without their ends (a last line without an end included).
std::vector<std::string> splitLines(std::string_view text);
std::vector<std::string> split(std::string_view text, char separator);
// The first run of characters without white space.
std::string_view firstWord(std::string_view text);
// printf-style "%g" (six significant digits) in the C locale.
std::string shortNumber(double value);
// The whole file, or none when it cannot be read or is larger than `limit` bytes.
std::optional<std::string> readFile(const std::string& path, std::size_t limit);

// Writes the bytes to a temporary file beside `path` and renames it over `path` once complete;
// false (and no change to `path`) when any write, the close or the rename fails, `error` then
// getting the system error number. The file gets the mode of every file written for the user
// (kandrel::AtomicFileWriter).
bool writeFileAtomically(const std::string& path, const std::string& bytes, int* error = nullptr);

} // namespace textutil
