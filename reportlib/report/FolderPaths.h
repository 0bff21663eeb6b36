// The folders below the VLT folder that job paths name by their first word, and text splitting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kandrelvlt {

std::string joinTolerancesFolder(const std::string& folder);
std::string joinReferencesFolder(const std::string& folder);
std::string joinVltReferencesFolder(const std::string& folder);

// A job path beginning with `word` ("Tolerances", "VLTReferences", "References") names a file
// below folder/word: the word is replaced by that folder. None when the cleaned path leaves that
// folder. Any other path, absolute ones included, is the user's choice and comes back unchanged.
std::optional<std::string> resolveJobPath(const std::string& path, std::string_view word, const std::string& folder);

// Empties `pieces`, then appends every piece between separators, empty pieces included, and the
// rest after the last one. Returns the number of pieces.
std::size_t splitText(std::string_view text, std::vector<std::string>& pieces, char separator);

} // namespace kandrelvlt
