// Assembles a path from drive, folder, file name and extension.
#pragma once

#include <string>

namespace kandrel {

// Null or empty parts are skipped. The drive gets a ":" unless it ends with one, the folder a
// single "/" (one final "/" or "\" is replaced), the extension a "." unless it holds one.
std::string MakePath(const char* drive, const char* folder, const char* name, const char* extension);

// True when the path's extension (from the last "." after the last separator) begins with
// `extension` (".bin", ".txt"), compared without regard to case.
bool HasExtension(const std::string& path, const char* extension);

} // namespace kandrel
