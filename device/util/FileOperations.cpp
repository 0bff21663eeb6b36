/*
 * Creates directories, copies files and resolves paths, turning the error number of a failed
 * system call into a text for the user. Directory creation tries the full path first and climbs to
 * the parents only when one is missing. Copying writes through an AtomicFileWriter and commits as
 * its last step.
 */
#include "util/FileOperations.h"

#include "util/AtomicFileWriter.h"
#include "util/Utf8Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kandrel {

namespace {

std::string SystemText(int number)
{
    return std::strerror(number);
}

// Steps 1, 2 and 4 of creating one directory: 1 created or present, 0 failed, -1 parent missing.
int MakeOneDirectory(const std::string& path, std::string& error)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return 1;
    // Saved at once, because the calls below may change errno.
    const int number = errno;
    if (number == EEXIST) {
        if (IsDirectoryUtf8(path.c_str()))
            return 1;
        error = "Error: " + path + " exists but is not a directory.";
        return 0;
    }
    if (number == ENOENT)
        return -1;
    error = "Error: Directory <" + path + "> not created. " + SystemText(number) + ".";
    return 0;
}

} // namespace

// With only "a" present, "a/b/c" first gives -1, the inner call creates "a/b", and the second try
// creates "a/b/c". A trailing slash just adds a level whose second try finds the directory
// present.
int CreateDirectoryRecursive(std::string path, std::string& error)
{
    const int made = MakeOneDirectory(path, error);
    if (made >= 0)
        return made;
    const std::size_t slash = path.rfind('/');
    // A name without a slash, or one directly under the root, has no parent left to create, which
    // ends the recursion.
    if (slash == std::string::npos || slash == 0)
        return 0;
    if (!CreateDirectoryRecursive(path.substr(0, slash), error))
        return 0;
    return MakeOneDirectory(path, error) == 1 ? 1 : 0;
}

bool CopyFileUtf8(const char* source, const char* destination, std::string& error)
{
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::string("Opening '") + source + "' failed: " + SystemText(errno);
        return false;
    }
    AtomicFileWriter out;
    if (!out.Open(destination)) {
        error = std::string("Opening '") + destination + "' failed: " + SystemText(out.Error());
        ::close(in);
        return false;
    }
    char block[4096];
    bool ok = true;
    bool readFailed = false;
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        // A signal interrupted the read before it delivered data, so it is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::string("Reading data from '") + source + "' failed: " + SystemText(errno);
            readFailed = true;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!out.Write(block, static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // A read failure has already set its own text, which must not be replaced by one about
    // writing.
    if (!ok && !readFailed)
        error = std::string("Writing data to '") + destination + "' failed: " + SystemText(out.Error());
    // Reached with `ok` still true only after a read returned 0, that is, once the whole source
    // was written.
    if (ok && !out.Commit()) {
        error = std::string("Writing data to '") + destination + "' failed: " + SystemText(out.Error());
        ok = false;
    }
    return ok;
}

bool GetFullPathUtf8(const char* path, char* buffer, std::string& error)
{
    buffer[0] = '\0';
    int number = EINVAL;
    if (path && path[0]) {
        std::error_code code;
        // Normalising works on the text alone, so the path need not exist and links are not
        // followed: "/x/link/../y" becomes "/x/y" wherever the link leads.
        const std::string full = std::filesystem::absolute(path, code).lexically_normal().string();
        // The comparison is strict because the terminator needs a byte: 770 bytes of path fit into
        // the buffer of 771.
        if (!code && full.size() < kFullPathBufferSize) {
            std::memcpy(buffer, full.c_str(), full.size() + 1);
            return true;
        }
        number = code ? code.value() : ENAMETOOLONG;
    }
    error = std::string("Invalid path '") + (path ? path : "") + "': " + SystemText(number);
    return false;
}

} // namespace kandrel
