#include "nox/NoxTransfer.h"

#include "nox/NoxListing.h"

#include "foundation/Logs.h"
#include "jobs/GZudiruvNoxFS.h"

#include "kandrel/link.h"
#include "kandrel/settings.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int CommandSeconds = 15;

QString localPathOf(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

} // namespace

bool NoxTransfer::get(const QString& name, bool isDirectory) const
{
    if (Zudiruv_Get_s_bCancel() != 0)
        return false;
    const QString unitPath = noxFolder + name;
    const QString localPath = localPathOf(localFolder, name);
    if (!isDirectory) {
        QByteArray unitText;
        if (!NoxListing::commandText("", unitPath, unitText))
            return false;
        unitText.chop(1);
        return Zudiruv_GetFile(unitText.data(), QFile::encodeName(localPath).constData(), progress) == 1;
    }
    QDir().mkpath(localPath);
    FileEntries entries;
    bool result = NoxListing::listUnitFolder(unitPath, entries);
    for (const FileEntry& entry : std::as_const(entries)) {
        if (entry.isDirectory && (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")))
            continue;
        // The name becomes part of a local path: only a plain name stays inside the folder.
        if (!GZudiruvNoxFS::isPlainUnitName(entry.name)) {
            writeErrorLog(QStringLiteral("Unit entry not copied, not a plain name: ") + unitPath + QLatin1Char('\\')
                          + entry.name);
            result = false;
            continue;
        }
        const bool copied = get(name + QLatin1Char('\\') + entry.name, entry.isDirectory);
        result = copied && result;
    }
    return result;
}

bool NoxTransfer::send(const QString& name, bool isDirectory) const
{
    if (Zudiruv_Get_s_bCancel() != 0)
        return false;
    const QString unitPath = QString(noxFolder + name).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString localPath = localFolder + name;
    QByteArray mkdir, cd;
    if (!NoxListing::commandText("zudiruv_mkdir ", unitPath, mkdir) || !NoxListing::commandText("zudiruv_cd ", unitPath, cd))
        return false;
    if (!isDirectory) {
        QByteArray unitText = cd.mid(int(qstrlen("zudiruv_cd ")));
        unitText.chop(1);
        return Zudiruv_PutFile(QFile::encodeName(localPath).constData(), unitText.data(), progress) == 1;
    }
    FileEntries entries;
    bool result = NoxListing::listLocalFolder(localPath, entries);
    Zudiruv_SendCommand(mkdir.constData());
    // Only an "OK" shows that the unit stands in the new folder.
    if (!NoxListing::sendAndWaitForOk(cd, CommandSeconds))
        return false;
    for (const FileEntry& entry : std::as_const(entries)) {
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        const bool sent = entry.isDirectory ? send(name + entry.name + QLatin1Char('/'), true) : send(name + entry.name, false);
        result = sent && result;
    }
    return result;
}
