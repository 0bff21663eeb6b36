#include "foundation/GivenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GivenFile examineGivenFile(const QByteArray& path)
{
    struct stat named = {};
    if (::stat(path.constData(), &named) != 0)
        return errno == EACCES ? GivenFile::Unreadable : GivenFile::Missing;
    if (S_ISDIR(named.st_mode))
        return GivenFile::Folder;
    if (!S_ISREG(named.st_mode))
        return GivenFile::NotRegular;
    // Opened as the reader will, but without waiting: the name may have been swapped for a FIFO
    // since the look above, which only the open descriptor tells.
    const int file = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return GivenFile::Unreadable;
    struct stat opened = {};
    const bool regular = ::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(file);
    return regular ? GivenFile::Readable : GivenFile::NotRegular;
}
