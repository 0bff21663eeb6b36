#include "web/ArchiveEntryNames.h"

#include <QDir>
#include <QFileInfo>

#include <quazip/quazipfileinfo.h>

namespace ArchiveEntryNames {

bool isRelativeWithoutParent(const QString& name)
{
    const QString slashes = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashes.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(slashes) || slashes.contains(QLatin1Char(':')))
        return false;
    for (const QString& part : slashes.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool isSymbolicLink(const QuaZipFileInfo64& info)
{
    // Archives made on Unix keep the file's mode in the upper half of the external attributes.
    constexpr quint32 typeMask = 0170000;
    constexpr quint32 link = 0120000;
    return ((info.externalAttr >> 16) & typeMask) == link;
}

QString containedTarget(const QString& folder, const QString& name)
{
    if (!isRelativeWithoutParent(name))
        return {};
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString cleaned = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!cleaned.startsWith(base + QLatin1Char('/')))
        return {};
    // Follow links too: the folder as it really is must still hold the file's folder.
    QDir().mkpath(QFileInfo(cleaned).path());
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realParent = QFileInfo(QFileInfo(cleaned).path()).canonicalFilePath();
    if (realBase.isEmpty() || (realParent != realBase && !realParent.startsWith(realBase + QLatin1Char('/'))))
        return {};
    const QString target = realParent + QLatin1Char('/') + QFileInfo(cleaned).fileName();
    // An existing link at the target would carry the write elsewhere.
    if (QFileInfo(target).isSymLink())
        return {};
    return target;
}

} // namespace ArchiveEntryNames
