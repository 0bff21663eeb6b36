// The folder work of the copy window, run in its worker: only the file system and the logs.
#include "foundation/CopyWindow.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// Plain entries only: hidden files stay where they are, and so do sockets, pipes and broken links.
const QDir::Filters FileEntries = QDir::Files | QDir::NoDotAndDotDot;
const QDir::Filters FolderEntries = QDir::Dirs | QDir::NoDotAndDotDot;

QString settingsFileName()
{
    return QFileInfo(Utils::GetSettingsFilePath()).fileName();
}

QFileInfoList entries(const QString& folder, QDir::Filters filters)
{
    return QDir(folder).entryInfoList(filters, QDir::Unsorted);
}

void logError(const QString& text)
{
    writeLog(text, ErrorLogKind);
}

bool removeFile(const QString& path)
{
    if (QFile::remove(path))
        return true;
    logError(QStringLiteral("File not deleted: ") + path);
    return false;
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A file the user write-protected is not replaced, as the read-only attribute protects it on other
// systems; the owner's bit counts, so the rule holds for every user.
bool removeExisting(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink() && info.isFile() && !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    return QFile::remove(path);
}

// A link is copied as the link it is: following it would copy (and, on a move, delete) what lies
// outside the tree.
bool copyLink(const QString& from, const QString& to)
{
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(QFile::encodeName(from).toStdString(), error);
    if (error)
        return false;
    std::filesystem::create_symlink(link, QFile::encodeName(to).toStdString(), error);
    return !error;
}

bool copyEntry(const QFileInfo& from, const QString& to)
{
    return from.isSymLink() ? copyLink(from.filePath(), to) : QFile::copy(from.filePath(), to);
}

// The canonical form of a folder, also when it does not exist yet (its nearest existing parent is
// resolved and the rest appended).
QString canonicalFolder(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList missing;
    while (!info.exists() && !info.isRoot()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString canonical = info.canonicalFilePath();
    for (const QString& part : missing)
        canonical += QLatin1Char('/') + part;
    return QDir::cleanPath(canonical);
}

bool inside(const QString& inner, const QString& outer)
{
    return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

} // namespace

bool foldersNest(const QString& first, const QString& second)
{
    const QString a = canonicalFolder(first);
    const QString b = canonicalFolder(second);
    return inside(a, b) || inside(b, a);
}

bool CopyWindow::transferFolder(const QString& source, const QString& target, bool move)
{
    writeLog(QStringLiteral("%1 files: %2 -> %3").arg(move ? QStringLiteral("Moving") : QStringLiteral("Copying"), source, target),
             MessageLogKind);
    if (foldersNest(source, target)) {
        logError(QStringLiteral("Folders lie inside each other, nothing copied: ") + source + QStringLiteral(" -> ") + target);
        return false;
    }
    if (QDir(source).exists() && !QDir().mkpath(target)) {
        logError(QStringLiteral("Directory not created: ") + target);
        return false;
    }
    const bool copied = copyFolderTree(source, target);
    // The source goes only after everything arrived; what cannot be removed stays and is logged.
    if (copied && move)
        removeFolderContents(source);
    return copied;
}

bool CopyWindow::copyFolderTree(const QString& source, const QString& target)
{
    if (!QDir(source).exists())
        return false;
    bool copied = true;
    const QString settingsName = settingsFileName();
    for (const QFileInfo& file : entries(source, FileEntries)) {
        if (file.fileName() == settingsName)
            continue;
        const QString to = target + QLatin1Char('/') + file.fileName();
        if (present(to) && !removeExisting(to)) {
            logError(QStringLiteral("Existing file not removed: ") + to);
            copied = false;
        }
        if (!copyEntry(file, to)) {
            logError(QStringLiteral("File not copied: ") + file.filePath() + QStringLiteral(" -> ") + to);
            copied = false;
        }
    }
    for (const QFileInfo& folder : entries(source, FolderEntries)) {
        const QString to = target + QLatin1Char('/') + folder.fileName();
        if (folder.isSymLink()) {
            if ((present(to) && !QFile::remove(to)) || !copyLink(folder.filePath(), to)) {
                logError(QStringLiteral("File not copied: ") + folder.filePath() + QStringLiteral(" -> ") + to);
                copied = false;
            }
            continue;
        }
        if (!QDir().mkpath(to)) {
            logError(QStringLiteral("Directory not created: ") + to);
            copied = false;
        }
        if (!copyFolderTree(folder.filePath(), to))
            copied = false;
    }
    return copied;
}

bool CopyWindow::removeFolderContents(const QString& folder)
{
    if (!QDir(folder).exists())
        return true;
    bool removed = true;
    const QString settingsName = settingsFileName();
    for (const QFileInfo& file : entries(folder, FileEntries)) {
        if (file.fileName() != settingsName && !removeFile(file.filePath()))
            removed = false;
    }
    for (const QFileInfo& sub : entries(folder, FolderEntries)) {
        // A link goes, never what it points to.
        if (sub.isSymLink()) {
            if (!removeFile(sub.filePath()))
                removed = false;
            continue;
        }
        if (!removeFolderContents(sub.filePath()))
            removed = false;
        if (!QDir(folder).rmdir(sub.fileName())) {
            logError(QStringLiteral("Directory not deleted: ") + sub.filePath());
            removed = false;
        }
    }
    return removed;
}

bool CopyWindow::removeMeasurementBackups(const QString& folder)
{
    if (!QDir(folder).exists())
        return true;
    bool removed = true;
    for (const QFileInfo& sub : entries(folder, FolderEntries)) {
        if (sub.isSymLink())
            continue;
        if (!removeMeasurementBackups(sub.filePath()))
            removed = false;
        if (sub.fileName() != Constants::MeasurementsFolder)
            continue;
        for (const QString& name : {Constants::CurrentMeasurementFile, Constants::LastMeasurementFile}) {
            const QString path = sub.filePath() + QLatin1Char('/') + name;
            if (present(path) && !removeFile(path))
                removed = false;
        }
    }
    return removed;
}
