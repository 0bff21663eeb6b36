// Replaces a file only once its new content is complete: the content goes to a temporary file
// beside it, which is flushed to disk and then renamed over the old one. A writer that is
// destroyed without Commit leaves the old file untouched.
//
// The file gets the permissions every file written for the user gets: a new file what the user's
// umask leaves of 0666 (the kernel applies it while the temporary file is created, so the
// process's umask is never changed under other threads), a replaced file its own mode.
//
// Header-only: the device library, the report library and the evaluation core write through this
// same writer (target KandrelAtomicFileWriter) without linking anything of the device library's layers.
#pragma once

#include "util/ProcessOrigin.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kandrel {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`; false (with Error() set) when it cannot be created.
    bool Open(const std::string& path)
    {
        Discard();
        error = 0;
        destination = ResolvedDestination(path);
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            // The process and where it runs: a sweep on this machine removes it once the process
            // is gone, and one on another machine sharing the folder never touches it.
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, "-%ld-%u", static_cast<long>(::getpid()), counter++);
            temporary = destination + ".part" + ProcessOriginTag() + suffix;
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            error = errno;
            temporary.clear();
            return false;
        }
        struct stat old {};
        if (::stat(destination.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
            error = errno;
            Discard();
            return false;
        }
        return true;
    }

    bool Write(const void* data, std::size_t size)
    {
        if (fd < 0 || error != 0)
            return false;
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = ::write(fd, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error = written < 0 ? errno : EIO;
                return false;
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // Flushes, closes and renames the temporary file over the destination.
    bool Commit()
    {
        if (fd < 0)
            return false;
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        fd = -1;
        if (error == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0)
            error = errno;
        if (error != 0) {
            Discard();
            return false;
        }
        temporary.clear();
        return true;
    }

    bool IsOpen() const { return fd >= 0; }
    // The system error number of the first failure.
    int Error() const { return error; }

private:
    // A link is followed so that the file it points to is replaced, not the link.
    static std::string ResolvedDestination(const std::string& path)
    {
        char resolved[PATH_MAX];
        return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    }

    void Discard()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
            temporary.clear();
        }
    }

    std::string destination;
    std::string temporary;
    int fd = -1;
    int error = 0;
};

} // namespace kandrel
