// The process's umask set for a block and given back afterwards, and a file's permission bits:
// for tests of the modes the deliverables give the files they write for the user.
#pragma once

#include <string>

#include <sys/stat.h>

class UserUmask {
public:
    explicit UserUmask(mode_t mask) : mask(mask), previous(::umask(mask)) {}
    ~UserUmask() { ::umask(previous); }
    UserUmask(const UserUmask&) = delete;
    UserUmask& operator=(const UserUmask&) = delete;

    // The mode every new file written for the user gets under this umask.
    mode_t newFileMode() const { return 0666 & ~mask; }

private:
    const mode_t mask;
    const mode_t previous;
};

// The permission bits of the file at `path`; 0 when there is none.
inline mode_t FileMode(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
