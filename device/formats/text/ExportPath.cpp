/*
 * Takes file names apart into an ExportPath and puts them together again. SplitOutputPath builds
 * on SplitExportPath, then decides anew which ending counts as an extension. The parts are copies,
 * so they outlive the name passed in.
 */
#include "formats/ExportPath.h"

#include <algorithm>
#include <cctype>

namespace kandrel {

ExportPath SplitExportPath(std::string_view name)
{
    ExportPath parts;
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        parts.directory = name.substr(0, separator + 1);
        name.remove_prefix(separator + 1);
    }
    // The folder is already cut off, so a dot in it does not count: "/m.1/Run" has no extension.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.extension = name.substr(dot);
        name = name.substr(0, dot);
    }
    parts.base = name;
    return parts;
}

namespace {

bool EndsWithExtension(std::string_view name, std::string_view extension)
{
    // At least one character must stand before the dot, so a file named just ".txt" keeps that as
    // its base.
    if (extension.empty() || name.size() <= extension.size() + 1 || name[name.size() - extension.size() - 1] != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

ExportPath SplitOutputPath(std::string_view name, std::string_view extension)
{
    ExportPath parts = SplitExportPath(name);
    // The split at the last dot is undone first, because that dot may belong to the name.
    const std::string file = parts.base + parts.extension;
    parts.extension.clear();
    for (const std::string_view known : {extension, std::string_view("txt"), std::string_view("csv"),
             std::string_view("cgats"), std::string_view("it8")}) {
        if (EndsWithExtension(file, known)) {
            // For "Run.1.TXT" and "txt", 9 - 3 - 1 = 5 gives the base "Run.1" and the extension
            // ".TXT", case kept.
            parts.base = file.substr(0, file.size() - known.size() - 1);
            parts.extension = file.substr(file.size() - known.size() - 1);
            return parts;
        }
    }
    parts.base = file;
    return parts;
}

std::string JoinExportPath(const ExportPath& parts, std::string_view suffix, std::string_view extension)
{
    std::string path = parts.directory;
    if (!path.empty()) {
        // Trailing separators of either kind become one "/"; a root "/" is emptied here and
        // restored below.
        while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
            path.pop_back();
        path += '/';
    }
    path += parts.base;
    path += suffix;
    if (!extension.empty() && extension.find('.') == std::string_view::npos)
        path += '.';
    path += extension;
    return path;
}

} // namespace kandrel
