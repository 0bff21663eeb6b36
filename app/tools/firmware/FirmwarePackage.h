// Firmware packages on disk: unpacking a package into the unpacking folder (every name checked:
// no absolute name, no "..", no symbolic link, every target inside the folder), the package's
// "Version.txt" and compatibility, the checksum the index publishes, and the cleanup of what an
// unpacking wrote. Widget-free.
#pragma once

#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct FirmwareUnpacking {
    // Entry name and the file written for it, in archive order.
    QList<QPair<QString, QString>> written;
    QStringList extractedFiles;
    QStringList createdFolders; // newest first
    QStringList refused;        // entries that were not written: unsafe names or links
};

// "firmwareUnzip" in the data folder; each side of the tool unpacks into a folder of its own in it
// (FirmwareUnzipFolder.h).
QString firmwareUnzipFolder();
// The folder a package named by the index lands in: the data folder's sub-folder named by the
// package's name up to its first '.', or the data folder itself when nothing stands before it.
QString firmwarePackageFolder(const QString& packageFileName);

FirmwareUnpacking unzipPackage(const QString& archivePath, const QString& folder);
// The manual tab's choice in an unpacked ".zip": the entry named like the archive, else the last
// ".bin" that is no boot-ROM image; and the "Version.txt". Empty file when none fits.
struct ManualChoice {
    QString firmwareFile;
    QString versionFile;
};
ManualChoice chooseManualFiles(const QString& archivePath, const FirmwareUnpacking& unpacking);

// The last file directly in folder whose name ends with "Version.txt"; empty when none (or no folder is named).
QString findVersionFile(const QString& folder);
// The first file directly in folder whose name ends with ".bin"; empty when none (or no folder is named).
QString findFirstBinary(const QString& folder);
// The first line of the version file names the connected instrument's product line, exactly.
bool isPackageCompatible(const QString& versionFilePath, const QString& productLine);

// Why a network unit's unpacked package cannot be installed: its "Version.txt" is missing, names
// another product line or no unit, or the package holds no firmware beside it (a file that is
// neither empty nor a version list). The unit would take such a package and report every unit
// unchanged as updated.
enum class NetworkPackageFault { None, NoVersionFile, OtherProductLine, NamesNoUnit, NoFirmware };
NetworkPackageFault networkPackageFault(const FirmwareUnpacking& unpacking, const QString& versionFile,
                                        const QString& productLine);
void removeFolderContents(QDir folder);
// Removes what an unpacking wrote and the unpacking folder, and the index file when present.
void cleanupFirmwareFiles(FirmwareUnpacking* unpacking, const QString& indexPath, const QString& unzipFolder);

// Lower-case hex SHA-256 of a file; empty when it cannot be read.
QString fileSha256(const QString& path);
