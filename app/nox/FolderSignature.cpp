/*
 * Condenses the state of a file or folder into identity, latest change and a hash of its visible
 * entries, so that two states can be compared. A full take reads the directory once; a retake
 * swaps a single file's share without reading the rest. Both rest on listing being the sum of the
 * shares kept in files.
 */
#include "nox/FolderSignature.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

namespace {

// Each step can be undone, so different inputs never give the same result. The first addition
// keeps 0 from mapping to 0.
std::uint64_t mix(std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The later of the modification and the status change, in ms since the epoch.
std::int64_t latestChangeMs(const struct stat& status)
{
    return std::max(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)) / 1000000;
}

// Hidden files are not in a listing, as the lists skip them.
bool listed(std::string_view name)
{
    return !name.empty() && name.front() != '.';
}

// One file's share of a listing: its name, size, times and inode.
std::uint64_t fileShare(std::string_view name, const struct stat& file)
{
    // Mixing between the fields makes their order count. std::hash is only sure to repeat within
    // one run of the program, so shares from different runs are not comparable.
    std::uint64_t item = mix(std::hash<std::string_view>{}(name));
    item = mix(item ^ std::uint64_t(file.st_size));
    item = mix(item ^ std::uint64_t(nanoseconds(file.st_mtim)));
    item = mix(item ^ std::uint64_t(nanoseconds(file.st_ctim)));
    return mix(item ^ std::uint64_t(file.st_ino));
}

} // namespace

bool FolderSignature::isFolderAt(const QString& folderPath) const
{
    struct stat status {};
    // isFolder() comes first, so a signature of a file or of a missing path never matches.
    return isFolder() && ::stat(QFile::encodeName(folderPath).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && std::uint64_t(status.st_dev) == device && std::uint64_t(status.st_ino) == inode;
}

void FolderSignature::retakeFile(const QString& folderPath, const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (const auto old = files.constFind(name); old != files.cend()) {
        // Unsigned arithmetic wraps, so this takes out exactly what was added. A file now gone or
        // hidden simply stays out.
        listing -= old.value();
        files.erase(old);
    }
    const QByteArray path = QFile::encodeName(folderPath) + '/' + name;
    const std::string_view listedName(name.constData(), std::size_t(name.size()));
    struct stat file {};
    if (listed(listedName) && ::stat(path.constData(), &file) == 0) {
        const std::uint64_t share = fileShare(listedName, file);
        listing += share;
        files.insert(name, share);
    }
}

FolderSignature FolderSignature::of(const QString& path)
{
    FolderSignature signature;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    // An empty or unreachable path yields the default signature.
    if (path.isEmpty() || ::stat(encoded.constData(), &status) != 0)
        return signature;
    signature.kind = S_ISDIR(status.st_mode) ? Kind::Folder : Kind::File;
    signature.device = status.st_dev;
    signature.inode = status.st_ino;
    std::int64_t latest = latestChangeMs(status);
    if (signature.isFolder()) {
        const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(encoded.constData()), ::closedir);
        if (folder) {
            const int descriptor = ::dirfd(folder.get());
            while (const dirent* entry = ::readdir(folder.get())) {
                const std::string_view name(entry->d_name);
                struct stat file {};
                // Flag 0 follows symbolic links, as stat does in retakeFile, so both give the same
                // share. An entry that vanishes during the read is skipped.
                if (!listed(name) || ::fstatat(descriptor, entry->d_name, &file, 0) != 0)
                    continue;
                latest = std::max(latest, latestChangeMs(file));
                const std::uint64_t share = fileShare(name, file);
                // A sum does not depend on the order in which readdir returns the entries.
                signature.listing += share;
                signature.files.insert(QByteArray(name.data(), qsizetype(name.size())), share);
            }
        }
    }
    signature.latestChange = QDateTime::fromMSecsSinceEpoch(latest);
    return signature;
}
