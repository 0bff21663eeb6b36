#include "util/MakePath.h"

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

} // namespace kandrel
