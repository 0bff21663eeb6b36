// Reads a whole file into memory, telling every failure by its system error number. A stream of
// the C++ library opens a folder as well as a file, and then throws from its first read where a
// reader expects an empty or failed read: this reader asks what it opened before it reads, and
// reads through the C library, which only reports.
//
// Header-only: the device library and the evaluation core read their colour files through this same
// reader (target KandrelWholeFileReader) without linking anything of the device library's layers.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kandrel {

// The most a file of colour data (a reference chart, a measurement's export) holds: every reader
// that takes one whole reads no more, the device library's and the programs' alike.
inline constexpr std::size_t kMaxColourDataFile = std::size_t{256} << 20;

// The bytes of the file at `path` (a UTF-8 path), at most `limit` of them: 0 on success, else the
// error number (EISDIR for a folder, EINVAL for anything but a regular file, EFBIG past the limit).
inline int ReadWholeFile(const char* path, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    if (!path)
        return ENOENT;
    // Opened without waiting: a FIFO put where a file belongs would hold an open for reading until a
    // writer comes; it is refused below like anything that is no regular file.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno ? errno : ENOENT;
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        const int error = errno ? errno : ENOMEM;
        ::close(descriptor);
        return error;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(::fileno(file), &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if (static_cast<unsigned long long>(info.st_size) > limit)
        error = EFBIG;
    char chunk[65536];
    while (error == 0) {
        const std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
        if (bytes.size() + read > limit)
            error = EFBIG; // the file grew while it was read
        else
            bytes.append(chunk, read);
        if (read < sizeof chunk) {
            if (std::ferror(file))
                error = errno ? errno : EIO;
            break;
        }
    }
    std::fclose(file);
    if (error != 0)
        bytes.clear();
    return error;
}

} // namespace kandrel
