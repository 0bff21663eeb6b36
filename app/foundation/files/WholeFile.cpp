/*
 * Sorts the error number of kandrel::ReadWholeFile into a Failure and hands the number itself on
 * through `error`.
 */
#include "foundation/WholeFile.h"

#include <QFile>

#include <cerrno>

namespace WholeFile {

Failure read(const QString& path, std::string& bytes, std::size_t limit, int* error)
{
    bytes.clear();
    // An empty path never reaches the reader: it counts as ENOENT and so ends as Missing.
    const int failed = path.isEmpty() ? ENOENT : kandrel::ReadWholeFile(QFile::encodeName(path).constData(), limit, bytes);
    if (error)
        *error = failed;
    switch (failed) {
    case 0: return Failure::None;
    case ENOENT:
    case ENOTDIR: return Failure::Missing;
    case EISDIR: return Failure::Folder;
    case EINVAL: return Failure::NotRegular;
    case EFBIG: return Failure::TooLarge;
    default: return Failure::Unreadable;
    }
}

} // namespace WholeFile
