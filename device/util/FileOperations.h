// Directory creation, file copy and full-path resolution by UTF-8 path. Failures come back as
// results, with a text for the user in the caller's error string.
#pragma once

#include <string>

namespace kandrel {

// Creates the directory and every missing parent ("/" separates). 1 when the directory exists
// afterwards, else 0.
int CreateDirectoryRecursive(std::string path, std::string& error);
// Copies the whole file; the destination is replaced only by a complete copy.
bool CopyFileUtf8(const char* source, const char* destination, std::string& error);
// Size of the caller buffer of GetFullPathUtf8.
inline constexpr std::size_t kFullPathBufferSize = 771;
// The full path of `path` against the current directory, with "." and ".." resolved.
bool GetFullPathUtf8(const char* path, char* buffer, std::string& error);

} // namespace kandrel
