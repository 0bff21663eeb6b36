// Names of export files: the output name of a target split into folder, base name and extension,
// and joined again with a kind suffix. Host paths use "/"; a "\" is accepted as separator.
#pragma once

#include <string>
#include <string_view>

namespace kandrel {

struct ExportPath {
    std::string directory; // up to and including the last separator; empty when none
    std::string base;
    std::string extension; // from the last "." after the directory, dot included; may be empty
};

ExportPath SplitExportPath(std::string_view name);

// An output name (a measurement's path, normally without extension) split likewise, except that
// only an extension of a text export is split off: "." and `extension`, or ".txt", ".csv", ".cgats"
// or ".it8", in any case. Every other dot belongs to the name: "/m/Run.1" is the base "Run.1" with no
// extension.
ExportPath SplitOutputPath(std::string_view name, std::string_view extension);

// directory (ending in exactly one "/"), base name, suffix and extension (a "." put in front
// when the extension holds none).
std::string JoinExportPath(const ExportPath& parts, std::string_view suffix, std::string_view extension);

} // namespace kandrel
