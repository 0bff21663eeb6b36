// File access by UTF-8 path. On this platform paths are UTF-8 already and go to the system as they
// are; callers use these helpers everywhere so that no caller depends on the platform.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kandrel {

// As std::fopen with the C library's modes ("r", "wb", ...); null when it cannot be opened.
std::FILE* OpenFileUtf8(const char* path, const char* mode);
// 1 when the file can be opened for reading, else 0.
int FileExistsUtf8(const char* path);
bool IsDirectoryUtf8(const char* path);
// Appends the names of the plain files in `folder` (hidden names beginning with "." and sub-folders
// are skipped). 0 on success, -1 for no path, else the system error number.
int ListDirectory(const char* folder, std::vector<std::string>& names);

} // namespace kandrel
