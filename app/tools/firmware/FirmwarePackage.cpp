/*
 * Unpacks firmware archives, picks the files to install, checks that a package fits the instrument
 * and removes the files afterwards. unzipPackage records its work in a FirmwareUnpacking;
 * chooseManualFiles and networkPackageFault read that record, and cleanupFirmwareFiles uses it to
 * delete the files and then empties it. The record must therefore be kept until the cleanup.
 * Failures are reported through return values and the log, not by exceptions.
 */
#include "tools/FirmwarePackage.h"

#include "foundation/Logs.h"
#include "tools/FirmwareVersion.h"
#include "foundation/Utils.h"
#include "web/ArchiveEntryNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

// A package holds firmware images, not gigabytes: larger entries are refused.
constexpr qint64 MaximumEntrySize = 512LL * 1024 * 1024;

// Copies the archive's current entry in blocks of 64 KB. QSaveFile writes to a temporary file and
// puts it in place on commit, so an early return leaves no half-written target and an existing
// file untouched.
bool copyEntry(QuaZip& zip, const QString& target)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 got = entry.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return false;
    }
    // Closing is what compares the entry's CRC, so the zip error is asked for afterwards and a
    // damaged entry is not committed.
    entry.close();
    return entry.getZipError() == UNZ_OK && out.commit();
}

} // namespace

QString firmwareUnzipFolder()
{
    return Utils::GetDataFolder() + QStringLiteral("/firmwareUnzip");
}

// The first dot counts, not the last: "unit.1.2.zip" gives the sub-folder "unit". A name without a
// dot, or with nothing before it, gives the data folder itself.
QString firmwarePackageFolder(const QString& packageFileName)
{
    const int dot = packageFileName.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? packageFileName : packageFileName.left(dot);
    if (stem.isEmpty() || dot < 0)
        return Utils::GetDataFolder();
    return Utils::GetDataFolder() + QLatin1Char('/') + stem;
}

// Goes on after a refused or failed entry, so the result may cover only part of the archive. An
// archive that cannot be opened gives an empty result.
FirmwareUnpacking unzipPackage(const QString& archivePath, const QString& folder)
{
    FirmwareUnpacking result;
    // Must come before canonicalFilePath, which returns an empty string for a folder that does not
    // exist.
    QDir().mkpath(folder);
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return result;
    const QString root = QFileInfo(folder).canonicalFilePath();
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            continue;
        const QString name = info.name;
        // Archives mark a folder by a closing slash; a backslash is accepted as well.
        const bool isFolder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (!ArchiveEntryNames::isRelativeWithoutParent(name) || ArchiveEntryNames::isSymbolicLink(info)
            || qint64(info.uncompressedSize) > MaximumEntrySize) {
            writeErrorLog(QStringLiteral("Error: ToolFirmwareUpload::unzipPackage refused the entry ") + name);
            result.refused << name;
            continue;
        }
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        // For "fw/unit.bin" the sub-folder is "fw"; for the folder entry "fw/a/" it is "fw/a". A
        // name without a slash needs no folder.
        if (slash > 0) {
            const QString sub = root + QLatin1Char('/') + name.left(slash);
            if (!QFileInfo::exists(sub)) {
                // The appended "x" stands for a file in the folder, so the folder is checked by
                // the same rule as a file's target.
                if (ArchiveEntryNames::containedTarget(root, name.left(slash) + QStringLiteral("/x")).isEmpty()) {
                    result.refused << name;
                    continue;
                }
                result.createdFolders.prepend(sub);
            }
        }
        // A folder entry has no content to copy; its folder was dealt with above.
        if (isFolder)
            continue;
        const QString target = ArchiveEntryNames::containedTarget(root, name);
        if (target.isEmpty()) {
            writeErrorLog(QStringLiteral("Error: ToolFirmwareUpload::unzipPackage refused the entry ") + name);
            result.refused << name;
            continue;
        }
        if (!copyEntry(zip, target)) {
            writeErrorLog(QStringLiteral("Error: ToolFirmwareUpload::unzipPackage cannot write ") + target);
            continue;
        }
        result.written << qMakePair(name, target);
        result.extractedFiles << target;
    }
    zip.close();
    return result;
}

// Compares without regard to case, and the last match wins. A match on the archive's name ends the
// search at once, with versionFile left empty. The entry's folder is part of the comparison: for
// "unit.zip" the entry "unit.bin" matches, "fw/unit.bin" does not.
ManualChoice chooseManualFiles(const QString& archivePath, const FirmwareUnpacking& unpacking)
{
    const auto withoutExtension = [](const QString& name) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? name : name.left(dot);
    };
    const QString archiveStem = withoutExtension(QFileInfo(archivePath).fileName());
    ManualChoice choice;
    for (const auto& [entry, target] : unpacking.written)
        if (withoutExtension(entry).compare(archiveStem, Qt::CaseInsensitive) == 0)
            choice.firmwareFile = target;
    if (!choice.firmwareFile.isEmpty())
        return choice;
    for (const auto& [entry, target] : unpacking.written) {
        if (!entry.contains(QLatin1String("BOOTROM"), Qt::CaseInsensitive)
            && entry.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
            choice.firmwareFile = target;
        if (entry.endsWith(QLatin1String("Version.txt")))
            choice.versionFile = target;
    }
    return choice;
}

QString findVersionFile(const QString& folder)
{
    if (folder.isEmpty())
        return {}; // not the working folder
    QString found;
    // The list is sorted by name and each match replaces the one before, so the last name wins.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (file.fileName().endsWith(QLatin1String("Version.txt")))
            found = file.absoluteFilePath();
    return found;
}

QString findFirstBinary(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (file.fileName().endsWith(QLatin1String(".bin")))
            return file.absoluteFilePath();
    return {};
}

// The comparison is exact: letter case and blanks count, and only the line end is removed first. A
// missing product line, file name or file means not compatible.
bool isPackageCompatible(const QString& versionFilePath, const QString& productLine)
{
    if (productLine.isEmpty() || versionFilePath.isEmpty())
        return false;
    QFile file(versionFilePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString first = QString::fromUtf8(file.readLine());
    if (first.endsWith(QLatin1Char('\n')))
        first.chop(1);
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    return first == productLine;
}

// The checks run from the version file to the contents, and the first fault found is returned. A
// missing file is caught first because isPackageCompatible would report it as another product
// line.
NetworkPackageFault networkPackageFault(const FirmwareUnpacking& unpacking, const QString& versionFile,
                                        const QString& productLine)
{
    if (versionFile.isEmpty())
        return NetworkPackageFault::NoVersionFile;
    if (!isPackageCompatible(versionFile, productLine))
        return NetworkPackageFault::OtherProductLine;
    if (readFirmwareVersionFile(versionFile).isEmpty())
        return NetworkPackageFault::NamesNoUnit;
    // One non-empty file other than a version list is enough; its size is read from the disk, not
    // from the archive.
    for (const auto& [entry, target] : unpacking.written)
        if (!entry.endsWith(QLatin1String("Version.txt")) && QFileInfo(target).size() > 0)
            return NetworkPackageFault::None;
    return NetworkPackageFault::NoFirmware;
}

// Works from the inside out, because rmdir removes only empty folders. A symbolic link is removed
// as a link and not followed, so what it points to outside the folder stays.
void removeFolderContents(QDir folder)
{
    // Hidden and system entries are listed too; a single one left behind would keep the folder
    // from being removed.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink()) {
            removeFolderContents(QDir(entry.absoluteFilePath()));
            folder.rmdir(entry.fileName());
        } else {
            folder.remove(entry.fileName());
        }
    }
}

void cleanupFirmwareFiles(FirmwareUnpacking* unpacking, const QString& indexPath, const QString& unzipFolder)
{
    if (QFileInfo::exists(indexPath))
        QFile::remove(indexPath);
    // Without an unpacking only the index file is removed; the unpacking folder is left alone.
    if (!unpacking)
        return;
    for (const QString& file : unpacking->extractedFiles)
        QFile::remove(file);
    for (auto it = unpacking->createdFolders.crbegin(); it != unpacking->createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    // Emptied so that a second cleanup with the same record does not delete files written later
    // under the same names.
    unpacking->extractedFiles.clear();
    unpacking->createdFolders.clear();
    unpacking->written.clear();
    if (QFileInfo::exists(unzipFolder)) {
        removeFolderContents(QDir(unzipFolder));
        QDir().rmdir(unzipFolder);
    }
}

// An empty file still has a checksum, so an empty result means that opening or reading failed.
QString fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file to its end in pieces, so a large package is not held in memory.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
