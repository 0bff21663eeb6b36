/*
 * Reads the unit's text listing and a local folder into the same FileEntries, and builds the
 * command texts for the unit. A unit listing passes through commandText, is sent, gathered line by
 * line until the library reports the OK, and then parsed by parseReply. Nothing is kept between
 * calls; both listing functions empty the caller's entries first, so a failed listing leaves none.
 */
#include "nox/NoxListing.h"

#include "nox/WaitCursor.h"

#include "kandrel/link.h"
#include "kandrel/settings.h"

#include <QDir>

#include <cstring>

namespace NoxListing {

namespace {

// Any other answer of Zudiruv_WaitFor counts as one more line of the reply.
constexpr int WaitTimedOut = 0, WaitOk = 3;
// Largest reply kept: a unit that never stops talking is cut off.
constexpr qsizetype MaxReplyBytes = 1 << 20;

} // namespace

FileEntries parseReply(const QString& reply)
{
    FileEntries entries;
    QStringList lines = reply.split(QLatin1Char('\r'));
    lines.removeLast(); // what follows the last "\r" is no complete line
    for (const QString& raw : std::as_const(lines)) {
        if (raw.isEmpty() || raw == QLatin1String("OK"))
            continue;
        const QString line = raw.simplified();
        FileEntry entry;
        if (const qsizetype dir = line.indexOf(QLatin1String(" <DIR> ")); dir >= 0) {
            // Both markers are seven characters long with their blanks: in "A <DIR> Jobs" the
            // marker is at 1, so the name starts at 8.
            entry.name = line.mid(dir + 7);
            entry.isDirectory = true;
        } else if (const qsizetype bytes = line.indexOf(QLatin1String(" Bytes "), 0, Qt::CaseInsensitive); bytes >= 0) {
            entry.name = line.mid(bytes + 7);
        } else {
            // A line of six characters or fewer yields an entry with an empty name.
            entry.name = line.mid(6);
        }
        entries.append(entry);
    }
    return entries;
}

bool listUnitFolder(const QString& folder, FileEntries& entries, int lineSeconds)
{
    entries.clear();
    QByteArray command;
    if (!commandText("zudiruv_lsp ", folder, command))
        return false;
    WaitCursor cursor;
    if (!Zudiruv_SendString(command.constData()))
        return false;
    QByteArray reply;
    for (;;) {
        // The limit applies to each line, so a long listing may take far longer than lineSeconds
        // in all.
        const int answer = Zudiruv_WaitFor(lineSeconds, 0);
        if (answer == WaitTimedOut)
            return false;
        const char* line = Zudiruv_Get_s_RxBuffer();
        // Past the limit further text is dropped, but the loop still waits for the OK or a
        // timeout.
        if (line && reply.size() < MaxReplyBytes)
            reply.append(line, qsizetype(std::strlen(line)));
        if (answer == WaitOk)
            break;
    }
    entries = parseReply(QString::fromLatin1(reply));
    return true;
}

bool listLocalFolder(const QString& folder, FileEntries& entries)
{
    entries.clear();
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
            continue;
        entries.append({name, info.isDir()});
    }
    return true;
}

// Leaves `out` untouched on refusal. With an empty command the result is the argument and "\r",
// which callers wanting a bare path chop off.
bool commandText(const char* command, const QString& argument, QByteArray& out)
{
    for (const QChar c : argument)
        if (c.unicode() < 32 || c.unicode() == 127 || c.unicode() > 0xFF)
            return false;
    out = QByteArray(command) + argument.toLatin1() + '\r';
    return true;
}

bool sendAndWaitForOk(const QByteArray& command, int seconds)
{
    return Zudiruv_SendString(command.constData()) && Zudiruv_WaitFor(seconds, 1) == WaitOk;
}

// A text of 61 characters comes out as 63: the dots and its last 60.
QString shortFolderText(const QString& folder)
{
    return folder.size() > 60 ? QStringLiteral("...") + folder.right(60) : folder;
}

} // namespace NoxListing
