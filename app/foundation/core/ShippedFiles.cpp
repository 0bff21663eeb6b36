#include "foundation/ShippedFiles.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QStringList installMissingFiles(const QString& resourceFolder, const QString& targetFolder)
{
    QStringList copied;
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = targetFolder + '/' + QDir(resourceFolder).relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target)) {
            writeErrorLog(QStringLiteral("Error: the shipped file %1 could not be copied").arg(target));
            continue;
        }
        // Resource files are read-only; the user's copy is theirs to edit.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        copied << target;
    }
    return copied;
}
