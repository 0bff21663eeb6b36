// The local parameter file "Zudiruv_ini.txt": one tag-delimited section per module number with a
// header, the instrument's parameter blocks and the checksum they belong to. Tags are matched as
// substrings of a line; empty lines and lines with "<!--" are skipped by every reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kandrel {

// Module numbers this long or longer cannot name a section.
inline constexpr std::size_t kMaxModuleNumber = 25;

// The lines of a parameter file as its readers see them: line ends removed, empty lines and
// comment lines dropped.
std::vector<std::string> ReadParameterLines(const char* path, bool* opened = nullptr);
std::vector<std::string> ParameterLinesOf(std::string_view text);

// "<x>" becomes "</x>" and "</x>" becomes "<x>".
std::string ToggleClosingTag(std::string_view tag);
// "<ini_section_MN_part>" (part empty: "<ini_section_MN>").
std::string SectionTag(std::string_view module, std::string_view part = {});

// 0 well-formed with a checksum for the section, -2 well-formed without one, -1 not well-formed,
// 3 module number too long. `checksum` is "nocrc" for every result but 0; `version` is the text
// of the version block (at most 8 characters), empty without one.
int ReadParameterFileChecksum(const std::vector<std::string>& lines, std::string_view module,
                              std::string& checksum, std::string& version);

// The blocks of one section; every text starts with "\r" and holds its lines, each followed by "\r".
struct ParameterSections {
    std::string header, c1, c7, c9, x3, x4, ec, bp;
};
// Header lines are collected wherever the header tags stand, the other blocks only between the
// section's content tags. Returns the number of lines collected.
int ReadParameterSections(const std::vector<std::string>& lines, std::string_view module, ParameterSections& out);

// Appends the section's content and checksum blocks of the old file, then the section's closing
// tag and an empty line.
void CopyParameterSectionBody(const std::vector<std::string>& lines, std::string_view module, std::string& out);
// Appends every line except the version block and the section of `module` (tags included).
void CopyOtherParameterSections(const std::vector<std::string>& lines, std::string_view module, std::string& out);

// Line of the new file with the file's line end.
void AppendLine(std::string& out, std::string_view line);
// A whole block: opening tag, the lines of `text` (split at CR or LF), closing tag.
void AppendBlock(std::string& out, std::string_view module, std::string_view part, std::string_view text);

} // namespace kandrel
