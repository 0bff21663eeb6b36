/*
 * Replaces a file in one step: bytes go to a temporary file beside the destination, which is
 * renamed over it once complete. Open comes first, then Write as often as needed, then Commit. The
 * first failure stays in the shared error number, so later writes are refused and Commit discards
 * the temporary file.
 */
#include "util/AtomicFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kandrel {

namespace {

// A link is followed so that the file it points to is replaced, not the link.
std::string ResolvedDestination(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644, where mkstemp alone leaves 0600.
    return 0666 & ~mask;
}

} // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(const std::string& path)
{
    Discard();
    error = 0;
    destination = ResolvedDestination(path);
    // Kept in the destination's directory because rename cannot cross file systems.
    temporary = destination + ".XXXXXX";
    fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = errno;
        temporary.clear();
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    const mode_t mode = ::stat(destination.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    ::fchmod(fd, mode);
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size)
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
        // A short write is no failure: 4096 of 10000 bytes written leave 5904 for the next pass.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (fd < 0)
        return false;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // Reset even when close failed, so that Discard does not close the descriptor again.
    fd = -1;
    if (error == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Discard();
        return false;
    }
    // The rename used up this name; emptied so that the destructor unlinks nothing.
    temporary.clear();
    return true;
}

void AtomicFileWriter::Discard()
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

} // namespace kandrel
