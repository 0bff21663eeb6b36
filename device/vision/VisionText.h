// Small text and path helpers of the camera code: bounded copies into the record's fixed fields,
// the folder joins of the recognition tree, strict number reading of instrument replies.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

class CZudiruvOperations;

namespace kandrel::vision {

// The text of a fixed field, which may lack its terminator.
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Copies `text` into a fixed field, cut to fit, always terminated. False when it had to be cut.
bool CopyField(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
bool CopyField(char (&field)[N], std::string_view text)
{
    return CopyField(field, N, text);
}

// "\" becomes "/": the host's separator.
std::string ForwardSlashes(std::string path);
// The folder without one trailing "/" or "\".
std::string WithoutTrailingSeparator(std::string folder);
// The folder (one trailing separator removed) and a name joined by "/".
std::string JoinPath(const std::string& folder, std::string_view name);

// Creates a folder and its parents; reports 0x1114 with the reason and gives false when it fails.
bool EnsureFolder(CZudiruvOperations& device, const std::string& folder);
// Passes a text to the device's debug-message handler when one is installed.
void DebugText(CZudiruvOperations& device, const std::string& text);

// printf into a string; numbers in the C locale, which the library never changes.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Numbers of instrument replies: blanks and line ends around them are allowed, nothing else.
std::optional<long long> ReadInteger(std::string_view text);
std::optional<double> ReadReal(std::string_view text);

} // namespace kandrel::vision
