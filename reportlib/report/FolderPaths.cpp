/*
 * Builds the paths of the folders below the VLT folder, maps stored job paths into them with a
 * check on the cleaned path, and splits text at a separator.
 */
#include "report/FolderPaths.h"

#include <algorithm>
#include <filesystem>

namespace kandrelvlt {

std::string joinTolerancesFolder(const std::string& folder)
{
    return folder + "/Tolerances";
}

std::string joinReferencesFolder(const std::string& folder)
{
    return folder + "/References";
}

std::string joinVltReferencesFolder(const std::string& folder)
{
    return folder + "/VLTReferences";
}

std::optional<std::string> resolveJobPath(const std::string& path, std::string_view word, const std::string& folder)
{
    // Only the leading characters are compared, so "Tolerances2/a" matches "Tolerances" too. Its
    // rest "2/a" then gives folder/Tolerances2/a, which the check below refuses because its
    // relative path starts with "..".
    if (path.compare(0, word.size(), word) != 0)
        return path;
    // Stored jobs may use either separator.
    std::string rest = path.substr(word.size());
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const std::string base = folder + "/" + std::string(word);
    const std::string resolved = base + rest;

    namespace fs = std::filesystem;
    // Works on the path text alone, so the file need not exist yet.
    const fs::path cleanBase = fs::path(base).lexically_normal();
    const fs::path cleanPath = fs::path(resolved).lexically_normal();
    const fs::path inside = cleanPath.lexically_relative(cleanBase);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::nullopt;
    return resolved;
}

std::size_t splitText(std::string_view text, std::vector<std::string>& pieces, char separator)
{
    pieces.clear();
    std::size_t start = 0;
    // "a;;b" split at ';' gives "a", "" and "b"; an empty text gives one empty piece.
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces.size();
}

} // namespace kandrelvlt
