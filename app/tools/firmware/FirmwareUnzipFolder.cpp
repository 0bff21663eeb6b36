#include "tools/FirmwareUnzipFolder.h"

#include "foundation/Logs.h"
#include "tools/FirmwarePackage.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

namespace {

const QLatin1String LockSuffix(".lock");

// A lock that only a dead holder gives up: an unpacking may last as long as its tool is open.
std::unique_ptr<QLockFile> takeLock(const QString& lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

void removeEntry(const QFileInfo& entry)
{
    if (entry.isDir() && !entry.isSymLink()) {
        removeFolderContents(QDir(entry.absoluteFilePath()));
        QDir().rmdir(entry.absoluteFilePath());
    } else {
        QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

HeldUnzipFolder::HeldUnzipFolder()
{
    const QString root = firmwareUnzipFolder();
    // The lock comes before the folder: a folder without one is a leftover to anyone who clears.
    for (int attempt = 0; attempt < 8 && folder.isEmpty(); ++attempt) {
        QDir().mkpath(root);
        const QString candidate =
            root + QStringLiteral("/unpacking-") + QString::number(QRandomGenerator::global()->generate64(), 36);
        std::unique_ptr<QLockFile> candidateLock = takeLock(candidate + LockSuffix);
        if (candidateLock && QDir().mkdir(candidate)) {
            lock = std::move(candidateLock);
            folder = candidate;
        }
    }
    if (folder.isEmpty())
        writeErrorLog(QStringLiteral("Error: ToolFirmwareUpload cannot make a folder to unpack into in ") + root);
}

HeldUnzipFolder::~HeldUnzipFolder()
{
    if (!folder.isEmpty())
        removeEntry(QFileInfo(folder));
    lock.reset();
    QDir().rmdir(firmwareUnzipFolder()); // only when empty: another owner's folder stays
}

void clearAbandonedUnzipFolders()
{
    const QDir root(firmwareUnzipFolder());
    if (!root.exists())
        return;
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& entry : root.entryInfoList(everything)) {
        const QString path = entry.absoluteFilePath();
        if (path.endsWith(QLatin1String(".rmlock")))
            continue; // a lock file's own guard while another owner clears a stale lock
        if (path.endsWith(LockSuffix) && entry.isFile()) {
            // A lock whose folder is gone: its holder died between the two, or is about to make it.
            if (!QFileInfo::exists(path.chopped(LockSuffix.size())))
                if (std::unique_ptr<QLockFile> stale = takeLock(path))
                    stale->unlock();
            continue;
        }
        if (std::unique_ptr<QLockFile> unheld = takeLock(path + LockSuffix)) {
            removeEntry(entry);
            unheld->unlock();
        }
    }
    QDir().rmdir(root.absolutePath());
}
