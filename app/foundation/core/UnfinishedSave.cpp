#include "foundation/UnfinishedSave.h"

#include "foundation/Logs.h"
#include "foundation/ReservedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>

#include <signal.h>
#include <unistd.h>

namespace {

const QString MarkPrefix = QStringLiteral(".unfinished-save-");

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The files of the measurement baseName, its whole set; the writers' own temporary files
// ("name.bin.XXXXXX") are of the name too.
QStringList filesNamed(const QStringList& files, const QString& baseName)
{
    QStringList named;
    for (const QString& file : files)
        if (Utils::IsFileOfMeasurement(file, baseName))
            named << file;
    return named;
}

// A process id that no process has any more: a writer that is gone. A process that merely belongs
// to another user still counts as there.
bool processGone(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The temporary file of a writer that names its process ("name.part<pid>-<n>"): the process id, else 0.
qint64 temporaryFileWriter(const QString& file)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.part(\\d+)-\\d+$"));
    const QRegularExpressionMatch match = pattern.match(file);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// A mark: "<wanted name>\n<extension>\n" at once, "<reserved name>\n" once the name is reserved.
// Only whole lines count: a line cut by a kill names nothing.
struct Mark {
    QString file;
    qint64 pid = 0;
    QString wanted;
    QString extension;
    QString reserved;
};

Mark readMark(const QString& folder, const QString& file)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.unfinished-save-(\\d+)-\\d+$"));
    Mark mark;
    const QRegularExpressionMatch match = pattern.match(file);
    if (!match.hasMatch())
        return mark;
    mark.file = file;
    mark.pid = match.captured(1).toLongLong();
    QFile in(folder + QLatin1Char('/') + file);
    if (!in.open(QIODevice::ReadOnly))
        return mark;
    QStringList lines = QString::fromUtf8(in.read(4096)).split(QLatin1Char('\n'));
    lines.removeLast(); // the text after the last line end: empty, or a line a kill cut
    mark.wanted = lines.value(0);
    mark.extension = lines.value(1);
    mark.reserved = lines.value(2);
    return mark;
}

bool isEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

// Moves the file into "AbortedMeasurements" under its own name, or, when that is taken, the
// name with "-<n>" after the measurement's name; a file there is never replaced.
bool setAside(const QString& folder, const QString& baseName, const QString& file)
{
    const QString aside = folder + QStringLiteral("/AbortedMeasurements");
    QDir().mkpath(aside);
    constexpr int Candidates = 1000;
    for (int number = 0; number < Candidates; ++number) {
        const QString name = number == 0 ? file : baseName + QLatin1Char('-') + QString::number(number) + file.mid(baseName.size());
        if (QFileInfo::exists(aside + QLatin1Char('/') + name))
            continue;
        if (QFile::rename(folder + QLatin1Char('/') + file, aside + QLatin1Char('/') + name)) {
            writeLog(QStringLiteral("A file of an unfinished save was set aside: ") + aside + QLatin1Char('/') + name, MessageLogKind);
            return true;
        }
        if (!QFileInfo::exists(aside + QLatin1Char('/') + name))
            break;
    }
    writeErrorLog(QStringLiteral("Error: a file of an unfinished save could not be set aside: ") + folder + QLatin1Char('/') + file);
    return false;
}

void removeLeftover(const QString& path)
{
    if (QFile::remove(path))
        writeLog(QStringLiteral("A file of an unfinished save was removed: ") + path, MessageLogKind);
    else
        writeErrorLog(QStringLiteral("Error: a file of an unfinished save could not be removed: ") + path);
}

// The set of a killed save whose native file is still the empty reservation: nothing of it is a
// measurement. Empty files and temporary ones go; what holds data is set aside.
void clearKilledSave(const QString& folder, const QString& baseName, const QString& extension)
{
    if (!isEmptyFile(folder + QLatin1Char('/') + baseName + QLatin1Char('.') + extension))
        return;
    for (const QString& file : filesNamed(filesIn(folder), baseName)) {
        const QString path = folder + QLatin1Char('/') + file;
        if (temporaryFileWriter(file) != 0 && !processGone(temporaryFileWriter(file)))
            continue;
        if (isEmptyFile(path) || temporaryFileWriter(file) != 0)
            removeLeftover(path);
        else if (QFileInfo(path).isFile())
            setAside(folder, baseName, file);
    }
}

// A killed save's reservation that its mark did not name yet: an empty file of the wanted name,
// or the wanted name numbered, with no other file of its name.
QStringList unnamedReservations(const QStringList& files, const Mark& mark, const QString& folder)
{
    if (mark.wanted.isEmpty() || mark.extension.isEmpty())
        return {};
    const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(mark.wanted)
        + QStringLiteral("(-\\d+)?\\.") + QRegularExpression::escape(mark.extension) + QStringLiteral("$"));
    QStringList names;
    for (const QString& file : files) {
        const QString name = file.left(file.size() - mark.extension.size() - 1);
        if (numbered.match(file).hasMatch() && isEmptyFile(folder + QLatin1Char('/') + file)
            && filesNamed(files, name).size() == 1)
            names << name;
    }
    return names;
}

} // namespace

UnfinishedSave::UnfinishedSave(const QString& folder)
    : folder(folder)
{
}

UnfinishedSave::UnfinishedSave(const QString& folder, const QString& baseName, const QStringList& ownFiles)
    : folder(folder)
{
    take(baseName);
    for (const QString& file : ownFiles)
        before.remove(file);
}

UnfinishedSave::~UnfinishedSave()
{
    if (!kept)
        discard();
    unmark();
}

void UnfinishedSave::take(const QString& name)
{
    baseName = name;
    before.clear();
    for (const QString& file : filesOfTheName())
        before.insert(file);
}

QString UnfinishedSave::reserve(const QString& name, const QString& extension)
{
    static std::atomic<unsigned> counter{0};
    unmark();
    // The mark comes before the reservation: a save killed in between leaves a mark that names
    // the name it wanted.
    for (int attempt = 0; attempt < 100 && mark.isEmpty(); ++attempt) {
        const QString path = folder + QLatin1Char('/') + MarkPrefix + QString::number(::getpid()) + QLatin1Char('-')
            + QString::number(counter++);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            mark = path;
            file.write((name + QLatin1Char('\n') + extension + QLatin1Char('\n')).toUtf8());
        } else if (!QFileInfo::exists(path)) {
            break;
        }
    }
    if (mark.isEmpty())
        return {};
    const QString reserved = Utils::ReserveUniqueName(folder, name, extension);
    if (reserved.isEmpty()) {
        unmark();
        return {};
    }
    QFile file(mark);
    if (file.open(QIODevice::Append))
        file.write((reserved + QLatin1Char('\n')).toUtf8());
    take(reserved);
    before.remove(reserved + QLatin1Char('.') + extension);
    return reserved;
}

void UnfinishedSave::keep()
{
    kept = true;
    unmark();
}

void UnfinishedSave::unmark()
{
    if (!mark.isEmpty() && !QFile::remove(mark) && QFileInfo::exists(mark))
        writeErrorLog(QStringLiteral("Error: could not remove the mark of a save ") + mark);
    mark.clear();
}

QStringList UnfinishedSave::filesOfTheName() const
{
    if (folder.isEmpty())
        return {};
    return filesNamed(filesIn(folder), baseName);
}

bool UnfinishedSave::discard()
{
    kept = true; // once
    bool removed = true;
    for (const QString& file : filesOfTheName()) {
        if (before.contains(file))
            continue;
        if (!QFile::remove(folder + QLatin1Char('/') + file)) {
            writeErrorLog(QStringLiteral("Error: a failed save could not remove ") + folder + QLatin1Char('/') + file);
            removed = false;
        }
    }
    // The mark goes last: a save killed while it discards is still known by it.
    unmark();
    return removed;
}

void UnfinishedSave::sweepLeftovers(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QStringList files = filesIn(folder);
    QList<Mark> gone;
    QSet<QString> running;
    bool runningUnnamed = false;
    for (const QString& file : files) {
        if (!file.startsWith(MarkPrefix))
            continue;
        const Mark mark = readMark(folder, file);
        if (mark.file.isEmpty())
            continue;
        if (processGone(mark.pid))
            gone << mark;
        else if (mark.reserved.isEmpty())
            runningUnnamed = true;
        else
            running.insert(mark.reserved);
    }
    QSet<QString> named;
    for (const Mark& mark : gone)
        named.insert(mark.reserved);
    for (const Mark& mark : gone) {
        QStringList names;
        if (!mark.reserved.isEmpty())
            names << mark.reserved;
        else if (!runningUnnamed) // a running save may be reserving one of those names just now
            names = unnamedReservations(files, mark, folder);
        for (const QString& name : names)
            if (!running.contains(name) && (name == mark.reserved || !named.contains(name)))
                clearKilledSave(folder, name, mark.extension);
        QFile::remove(folder + QLatin1Char('/') + mark.file);
    }
    files = filesIn(folder);
    for (const QString& file : files)
        if (processGone(temporaryFileWriter(file)))
            removeLeftover(folder + QLatin1Char('/') + file);
}
