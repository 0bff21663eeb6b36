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

} // namespace

FolderSignature FolderSignature::of(const QString& path)
{
    FolderSignature signature;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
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
                if (name.empty() || name.front() == '.' || ::fstatat(descriptor, entry->d_name, &file, 0) != 0)
                    continue;
                latest = std::max(latest, latestChangeMs(file));
                std::uint64_t item = mix(std::hash<std::string_view>{}(name));
                item = mix(item ^ std::uint64_t(file.st_size));
                item = mix(item ^ std::uint64_t(nanoseconds(file.st_mtim)));
                item = mix(item ^ std::uint64_t(nanoseconds(file.st_ctim)));
                item = mix(item ^ std::uint64_t(file.st_ino));
                signature.listing += item;
            }
        }
    }
    signature.latestChange = QDateTime::fromMSecsSinceEpoch(latest);
    return signature;
}
