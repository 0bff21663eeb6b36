/*
 * Joins path parts from left to right and tests extensions purely as text, without touching the
 * file system. One check skips null and empty parts, which also keeps back() off empty strings.
 */
#include "util/MakePath.h"

#include <cstring>
#include <strings.h>

namespace kandrel {

namespace {

bool Given(const char* part)
{
    return part && part[0];
}

} // namespace

std::string MakePath(const char* drive, const char* folder, const char* name, const char* extension)
{
    std::string result;
    if (Given(drive)) {
        result = drive;
        if (result.back() != ':')
            result += ':';
    }
    if (Given(folder)) {
        std::string dir(folder);
        // A folder of just "/" is emptied here and gets its separator back below, so the root
        // survives.
        if (dir.back() == '/' || dir.back() == '\\')
            dir.pop_back();
        result += dir + '/';
    }
    if (Given(name))
        result += name;
    if (Given(extension)) {
        const std::string ext(extension);
        result += ext.find('.') == std::string::npos ? "." + ext : ext;
    }
    return result;
}

bool HasExtension(const std::string& path, const char* extension)
{
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.rfind('.');
    // In "a.b/c" the last dot is at 1 and the separator at 3, so the dot belongs to the folder.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return strncasecmp(path.c_str() + dot, extension, std::strlen(extension)) == 0;
}

} // namespace kandrel
