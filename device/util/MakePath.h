// Assembles a path from drive, folder, file name and extension.
#pragma once

#include <string>

namespace kandrel {

// Null or empty parts are skipped. The drive gets a ":" unless it ends with one, the folder a
// single "/" (one final "/" or "\" is replaced), the extension a "." unless it holds one.
std::string MakePath(const char* drive, const char* folder, const char* name, const char* extension);

} // namespace kandrel
