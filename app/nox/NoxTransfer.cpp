/*
 * Copies single files or whole trees between the unit and the computer by recursion: get walks the
 * unit's listings, send the local ones. One failed entry does not stop its siblings, but it makes
 * the result false for each folder above it. Reasons gather in the shared failures list, while a
 * cancel returns false without adding one. Unit paths are joined with "\" and local ones with "/",
 * so both directions convert between them.
 */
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

// The reason the device library last reported, or the given one.
QString reasonOr(const QString& fallback)
{
    const QString reported = Utils::lastZudiruvError().trimmed();
    return reported.isEmpty() ? fallback : reported;
}

// "D:/data/" and "Jobs\a.txt" give "D:/data/Jobs/a.txt". cleanPath also resolves "..", so the
// parts of the name must have been checked as plain beforehand.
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
        if (!NoxListing::commandText("", unitPath, unitText)) {
            failures->append(unitPath + QStringLiteral(": Unit name refused, not Latin-1"));
            return false;
        }
        // commandText served here for its character check and Latin-1 conversion; its closing "\r"
        // is no part of the path.
        unitText.chop(1);
        // Without this, reasonOr could report an error left by an earlier file.
        Utils::clearLastZudiruvError();
        if (Zudiruv_GetFile(unitText.data(), QFile::encodeName(localPath).constData(), progress) == 1)
            return true;
        failures->append(unitPath + QStringLiteral(": ") + reasonOr(QStringLiteral("The unit did not send the file")));
        return false;
    }
    QDir().mkpath(localPath);
    FileEntries entries;
    // A failed listing leaves entries empty, so the loop is skipped and false is returned.
    bool result = NoxListing::listUnitFolder(unitPath, entries);
    for (const FileEntry& entry : std::as_const(entries)) {
        if (entry.isDirectory && (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")))
            continue;
        // The name becomes part of a local path: only a plain name stays inside the folder.
        if (!GZudiruvNoxFS::isPlainUnitName(entry.name)) {
            writeErrorLog(QStringLiteral("Unit entry not copied, not a plain name: ") + unitPath + QLatin1Char('\\')
                          + entry.name);
            failures->append(unitPath + QLatin1Char('\\') + entry.name + QStringLiteral(": Unit entry not copied, not a plain name"));
            result = false;
            continue;
        }
        // The copy is made before it is combined with result; written as result && get(...), the
        // first failure would skip all later entries.
        const bool copied = get(name + QLatin1Char('\\') + entry.name, entry.isDirectory);
        result = copied && result;
    }
    return result;
}

bool NoxTransfer::send(const QString& name, bool isDirectory) const
{
    if (Zudiruv_Get_s_bCancel() != 0)
        return false;
    // A folder arrives with a trailing "/": "\" and "Jobs/" become "\Jobs\", and its file
    // "Jobs/a.txt" becomes "\Jobs\a.txt".
    const QString unitPath = QString(noxFolder + name).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString localPath = localFolder + name;
    QByteArray mkdir, cd;
    if (!NoxListing::commandText("zudiruv_mkdir ", unitPath, mkdir) || !NoxListing::commandText("zudiruv_cd ", unitPath, cd)) {
        // Refused before anything is sent: the unit keeps its names in Latin-1.
        writeErrorLog(QStringLiteral("Unit name refused, not Latin-1: ") + unitPath);
        failures->append(name + QStringLiteral(": Unit name refused, not Latin-1"));
        return false;
    }
    if (!isDirectory) {
        // Takes the path that was already checked and converted back out of the command: the
        // prefix goes here, the "\r" in the next step.
        QByteArray unitText = cd.mid(int(qstrlen("zudiruv_cd ")));
        unitText.chop(1);
        Utils::clearLastZudiruvError();
        if (Zudiruv_PutFile(QFile::encodeName(localPath).constData(), unitText.data(), progress) == 1)
            return true;
        failures->append(name + QStringLiteral(": ") + reasonOr(QStringLiteral("The unit did not take the file")));
        return false;
    }
    FileEntries entries;
    bool result = NoxListing::listLocalFolder(localPath, entries);
    // The answer to mkdir is not evaluated; entering the folder afterwards decides whether it is
    // there.
    Zudiruv_SendCommand(mkdir.constData());
    // Only an "OK" shows that the unit stands in the new folder.
    if (!NoxListing::sendAndWaitForOk(cd, CommandSeconds)) {
        failures->append(name + QStringLiteral(": The unit did not enter the folder"));
        return false;
    }
    for (const FileEntry& entry : std::as_const(entries)) {
        // This also drops "." and "..", which listLocalFolder keeps; following them would send the
        // recursion round without end.
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        const bool sent = entry.isDirectory ? send(name + entry.name + QLatin1Char('/'), true) : send(name + entry.name, false);
        result = sent && result;
    }
    return result;
}
