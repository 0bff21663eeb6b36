#include "foundation/GivenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CheckedFile::CheckedFile(int descriptor)
    : descriptor_(new int(descriptor), [](const int* held) {
          ::close(*held);
          delete held;
      })
{
}

std::optional<QByteArray> CheckedFile::readAll(qint64 limit) const
{
    if (!descriptor_)
        return std::nullopt;
    // At explicit offsets: copies share the descriptor, and no reading depends on where another ended.
    QByteArray bytes;
    char block[64 * 1024];
    for (;;) {
        const ssize_t read = ::pread(*descriptor_, block, sizeof block, static_cast<off_t>(bytes.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return bytes;
        if (read > limit - bytes.size())
            return std::nullopt;
        bytes.append(block, static_cast<qsizetype>(read));
    }
}

CheckedGivenFile checkGivenFile(const QByteArray& path)
{
    struct stat named = {};
    if (::stat(path.constData(), &named) != 0)
        return {errno == EACCES ? GivenFile::Unreadable : GivenFile::Missing, {}};
    if (S_ISDIR(named.st_mode))
        return {GivenFile::Folder, {}};
    if (!S_ISREG(named.st_mode))
        return {GivenFile::NotRegular, {}};
    // Opened without waiting: the name may have been swapped for a FIFO since the look above, which
    // only the open descriptor tells. The descriptor is the one the file is read from.
    const int file = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return {GivenFile::Unreadable, {}};
    struct stat opened = {};
    if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(file);
        return {GivenFile::NotRegular, {}};
    }
    return {GivenFile::Readable, CheckedFile(file)};
}
