/*
 * Copies or moves a folder tree file by file. The nesting check resolves both paths first and then
 * compares them as text, so the copy runs only between separate trees. The first failed copy ends
 * the run before the source is touched.
 */
#include "mainwindow/DataFolderMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The canonical form of a folder, also when it does not exist yet (its nearest existing parent is
// resolved and the rest appended).
QString canonicalFolder(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList missing;
    // With only /data existing, /data/new/x leaves "new" and "x" in the list and stops at /data.
    // The detour is needed because canonicalFilePath() returns an empty string for a path that
    // does not exist.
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
    // The added slash keeps /data/jobs2 from counting as inside /data/jobs; a root folder already
    // ends in one.
    return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

} // namespace

bool foldersNest(const QString& first, const QString& second)
{
    const QString a = canonicalFolder(first);
    const QString b = canonicalFolder(second);
    return inside(a, b) || inside(b, a);
}

bool relocateDataFolder(const QString& source, const QString& target, bool move, QString* error)
{
    // Callers may pass no error text to fill.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (foldersNest(source, target))
        return fail(QCoreApplication::translate("Tessora", "The data folder cannot be moved into itself or into one of "
                                                           "its own folders:\n%1\n%2").arg(source, target));
    const QDir from(source);
    if (!from.exists())
        return fail(QCoreApplication::translate("Tessora", "The data folder %1 does not exist.").arg(source));
    if (!QDir().mkpath(target))
        return fail(QCoreApplication::translate("Tessora", "The folder %1 cannot be created.").arg(target));

    QStringList copied;
    // Hidden files have to be listed too, otherwise a move would delete them uncopied.
    QDirIterator files(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = from.relativeFilePath(file);
        const QString destination = target + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(destination).absolutePath());
        // QFile::copy() never overwrites, so an existing file has to go first.
        QFile::remove(destination);
        if (!QFile::copy(file, destination))
            return fail(QCoreApplication::translate("Tessora", "%1 cannot be copied to %2.").arg(file, destination));
        copied << file;
    }
    // The source goes only after everything arrived.
    if (move)
        QDir(source).removeRecursively();
    return true;
}
