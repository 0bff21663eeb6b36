/*
 * Puts a service report into the ZIP archive that lies beside it. The archive is found by its name
 * in the report's folder; the report is then read into memory and added as a compressed entry. A
 * failure is logged with the archive's path and returned as false.
 */
#include "tools/ServiceArchive.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

QString serviceArchiveOf(const QString& reportPath)
{
    const QFileInfo report(reportPath);
    // The device library names the archive after the report up to its last dot, so a report name
    // with dots of its own keeps them.
    const QString wanted = report.completeBaseName() + QStringLiteral(".zip");
    const QDir folder = report.absoluteDir();
    // The folder is searched by hand to ignore case even where the file system does not: "a.b.txt"
    // finds "A.B.ZIP".
    for (const QString& name : folder.entryList({QStringLiteral("*")}, QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

bool addReportToServiceArchive(const QString& reportPath)
{
    const QString archivePath = serviceArchiveOf(reportPath);
    // A report without an archive counts as success, since there is nothing to add to.
    if (archivePath.isEmpty())
        return true;
    const auto fail = [&](const QString& what) {
        writeLog(QStringLiteral("Error: ToolGetServiceReport::addToArchive - ") + what + QStringLiteral(": ")
                     + archivePath,
                 ErrorLogKind);
        return false;
    };
    QFile report(reportPath);
    if (!report.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the report ") + reportPath);
    const QByteArray bytes = report.readAll();
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdAdd))
        return fail(QStringLiteral("cannot open the archive"));
    QuaZipFile entry(&zip);
    const QuaZipNewInfo info(QFileInfo(reportPath).fileName(), reportPath);
    bool ok = entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)
        && entry.write(bytes) == bytes.size();
    entry.close();
    // Closing can still write data, so the error state is asked again after each close.
    ok = ok && entry.getZipError() == UNZ_OK;
    zip.close();
    ok = ok && zip.getZipError() == UNZ_OK;
    return ok ? true : fail(QStringLiteral("cannot add the report"));
}
