/*
 * Wraps C and POSIX file calls for opening, probing and listing, with null paths answered before
 * they reach the system.
 */
#include "util/Utf8Files.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace kandrel {

std::FILE* OpenFileUtf8(const char* path, const char* mode)
{
    return path && mode ? std::fopen(path, mode) : nullptr;
}

int FileExistsUtf8(const char* path)
{
    std::FILE* file = OpenFileUtf8(path, "r");
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

bool IsDirectoryUtf8(const char* path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder and ListDirectory
    // skips it.
    return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int ListDirectory(const char* folder, std::vector<std::string>& names)
{
    if (!folder)
        return -1;
    DIR* dir = ::opendir(folder);
    if (!dir)
        return errno;
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only a cleared errno tells them
        // apart. Names appended before an error stay in the list.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        // Entry names are relative to the folder, so the check needs the prefix.
        if (entry->d_name[0] == '.' || IsDirectoryUtf8((prefix + entry->d_name).c_str()))
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return result;
}

} // namespace kandrel
