#include "foundation/ShippedFiles.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A new file written like every other output, so it gets the user's permissions; a copy would take
// the read-only mode of the resource.
bool writeCopy(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

QStringList installMissingFiles(const QString& resourceFolder, const QString& targetFolder)
{
    QStringList copied;
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = targetFolder + '/' + QDir(resourceFolder).relativeFilePath(source);
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !writeCopy(source, target)) {
            writeErrorLog(QStringLiteral("Error: the shipped file %1 could not be copied").arg(target));
            continue;
        }
        copied << target;
    }
    return copied;
}
