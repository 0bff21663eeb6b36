#include "formats/ExportPath.h"

namespace kandrel {

ExportPath SplitExportPath(std::string_view name)
{
    ExportPath parts;
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        parts.directory = name.substr(0, separator + 1);
        name.remove_prefix(separator + 1);
    }
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.extension = name.substr(dot);
        name = name.substr(0, dot);
    }
    parts.base = name;
    return parts;
}

std::string JoinExportPath(const ExportPath& parts, std::string_view suffix, std::string_view extension)
{
    std::string path = parts.directory;
    if (!path.empty()) {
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
