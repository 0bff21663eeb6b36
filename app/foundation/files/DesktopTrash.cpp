#include "foundation/DesktopTrash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace DesktopTrash {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("DesktopTrash", text); }

QByteArray bytesOf(const QString& path) { return QFile::encodeName(path); }

std::optional<struct stat> statOf(const QString& path, bool followLink)
{
    struct stat info {};
    const int failed = followLink ? ::stat(bytesOf(path).constData(), &info) : ::lstat(bytesOf(path).constData(), &info);
    if (failed != 0)
        return std::nullopt;
    return info;
}

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A trash of its two folders, "files" and "info", and the folder the paths in its info files are
// relative to (empty: they are absolute, as in the home trash).
struct Trash {
    QString folder;
    QString relativeTo;
};

// Makes the folder and every missing one above it, each private to the user as the desktop makes them.
bool makeFolders(const QString& folder, QString* why)
{
    QString made;
    for (const QString& part : QDir::cleanPath(folder).split(QLatin1Char('/'))) {
        made += part.isEmpty() ? QString() : part;
        if (!made.isEmpty() && ::mkdir(bytesOf(made).constData(), 0700) != 0 && errno != EEXIST) {
            *why = tr("%1 cannot be made: %2").arg(made, systemWords(errno));
            return false;
        }
        made += QLatin1Char('/');
    }
    const std::optional<struct stat> info = statOf(folder, true);
    if (!info || !S_ISDIR(info->st_mode)) {
        *why = tr("%1 is no folder").arg(folder);
        return false;
    }
    return true;
}

// A trash's folder of its own, made when missing: a folder of the user's that no link stands for.
bool ownFolder(const QString& folder, QString* why)
{
    if (::mkdir(bytesOf(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *why = tr("%1 cannot be made: %2").arg(folder, systemWords(errno));
        return false;
    }
    const std::optional<struct stat> info = statOf(folder, false);
    if (!info || !S_ISDIR(info->st_mode) || info->st_uid != ::getuid()) {
        *why = tr("%1 is no folder of this user's").arg(folder);
        return false;
    }
    return true;
}

QString homeTrashFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return (QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + QStringLiteral("/.local/share"))
        + QStringLiteral("/Trash");
}

// The device of the folder, or of the nearest folder above it that is there.
std::optional<dev_t> deviceOf(QString folder)
{
    for (;;) {
        if (const std::optional<struct stat> info = statOf(folder, true))
            return info->st_dev;
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return std::nullopt;
        folder = above;
    }
}

// The top folder of the file system the folder lies on: the last folder above it on the same device.
QString topFolderOf(QString folder, dev_t device)
{
    for (;;) {
        const QString above = QFileInfo(folder).path();
        const std::optional<struct stat> info = statOf(above, true);
        if (above == folder || !info || info->st_dev != device)
            return folder;
        folder = above;
    }
}

// The trash of the file system of a file on another than the home's: $topdir/.Trash/$uid where the
// administrator made $topdir/.Trash (a sticky folder, no link), else $topdir/.Trash-$uid.
std::optional<Trash> topFolderTrash(const QString& top, QString* why)
{
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    if (const std::optional<struct stat> info = statOf(shared, false);
        info && S_ISDIR(info->st_mode) && (info->st_mode & S_ISVTX) && ownFolder(shared + QLatin1Char('/') + uid, why))
        return Trash{shared + QLatin1Char('/') + uid, top};
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    if (ownFolder(own, why))
        return Trash{own, top};
    return std::nullopt;
}

std::optional<Trash> trashOf(const QString& absolutePath, dev_t device, QString* why)
{
    const QString home = homeTrashFolder();
    std::optional<Trash> trash;
    if (deviceOf(home) == device) {
        if (makeFolders(home, why))
            trash = Trash{home, {}};
    } else {
        trash = topFolderTrash(topFolderOf(QFileInfo(absolutePath).path(), device), why);
    }
    if (!trash)
        return std::nullopt;
    for (const char* part : {"/files", "/info"})
        if (!ownFolder(trash->folder + QLatin1String(part), why))
            return std::nullopt;
    return trash;
}

// The lines of the file's ".trashinfo": its place (percent-encoded, as in file URLs) and the time.
QByteArray infoText(const QString& absolutePath, const Trash& trash)
{
    const QString place = trash.relativeTo.isEmpty() ? absolutePath : QDir(trash.relativeTo).relativeFilePath(absolutePath);
    return "[Trash Info]\nPath=" + bytesOf(place).toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

} // namespace

Result moveToTrash(const QString& path)
{
    const QString absolutePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<struct stat> file = statOf(absolutePath, false);
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {Outcome::Gone, {}};
        return {Outcome::Failed, systemWords(errno)};
    }
    QString why;
    const std::optional<Trash> trash = trashOf(absolutePath, file->st_dev, &why);
    if (!trash)
        return {Outcome::NoTrash, why};

    const QString name = QFileInfo(absolutePath).fileName();
    const QByteArray info = infoText(absolutePath, *trash);
    constexpr int Candidates = 10000;
    for (int number = 1; number <= Candidates; ++number) {
        const QString entry = number == 1 ? name : name + QLatin1Char('.') + QString::number(number);
        const QString infoPath = trash->folder + QStringLiteral("/info/") + entry + QStringLiteral(".trashinfo");
        const QString target = trash->folder + QStringLiteral("/files/") + entry;
        // The info file is made first and exclusively: it reserves the name in the trash.
        QFile written(infoPath);
        if (!written.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(infoPath))
                continue;
            return {Outcome::NoTrash, tr("%1 cannot be written: %2").arg(infoPath, written.errorString())};
        }
        const bool whole = written.write(info) == info.size() && written.flush();
        written.close();
        if (!whole || statOf(target, false)) {
            QFile::remove(infoPath);
            if (!whole)
                return {Outcome::NoTrash, tr("%1 cannot be written").arg(infoPath)};
            continue;
        }
        // A rename, never a copy: the trash is on the file's own file system.
        if (::rename(bytesOf(absolutePath).constData(), bytesOf(target).constData()) == 0)
            return {Outcome::Trashed, {}};
        const int error = errno;
        QFile::remove(infoPath);
        if (error == ENOENT)
            return {Outcome::Gone, {}};
        return {error == EXDEV ? Outcome::NoTrash : Outcome::Failed, systemWords(error)};
    }
    return {Outcome::NoTrash, tr("the trash %1 holds no free name for it").arg(trash->folder)};
}

} // namespace DesktopTrash
