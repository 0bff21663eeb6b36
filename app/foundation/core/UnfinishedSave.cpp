#include "foundation/UnfinishedSave.h"

#include "foundation/Logs.h"
#include "foundation/ReservedFileName.h"
#include "util/ProcessOrigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SaveMarkPrefix = QStringLiteral(".unfinished-save-");
// A mark a sweep has claimed by renaming it: what it names is that sweep's to clear.
const QString ClaimPrefix = QStringLiteral(".unfinished-sweep-");
const QString ReservedExtension = QStringLiteral("bin");

// Who left a file that names its process: this program's files name where it runs as well
// ("<tag>-<pid>-<n>", kandrel::ProcessOriginTag); those of older versions only the process id.
struct Owner {
    QString tag;
    qint64 pid = 0;

    bool ofThisMachine() const { return tag == QString::fromStdString(kandrel::ProcessOriginTag()); }
    // A process of this machine, boot and process-id space that is no more. A process that merely
    // belongs to another user still counts as there.
    bool goneFromHere() const
    {
        if (!ofThisMachine() || pid <= 0 || pid > INT_MAX)
            return false;
        return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
};

// "<tag>-<pid>-<n>" for a new file of this process.
QString ownTail()
{
    static std::atomic<unsigned> counter{0};
    return QString::fromStdString(kandrel::ProcessOriginTag()) + QLatin1Char('-') + QString::number(::getpid())
        + QLatin1Char('-') + QString::number(counter++);
}

// The owner a file's name gives after the prefix matched by `pattern` (its last two groups the tag,
// which may be missing, and the process id); nullopt when the name is not of that form.
std::optional<Owner> ownerIn(const QRegularExpression& pattern, const QString& file)
{
    const QRegularExpressionMatch match = pattern.match(file);
    if (!match.hasMatch())
        return std::nullopt;
    return Owner{match.captured(QStringLiteral("tag")), match.captured(QStringLiteral("pid")).toLongLong()};
}

std::optional<Owner> markOwner(const QString& file)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.unfinished-(save|sweep)-(?:(?<tag>[0-9a-f]{16})-)?(?<pid>\\d+)-\\d+$"));
    return ownerIn(pattern, file);
}

// The temporary file of a writer that names its process ("name.part<tag>-<pid>-<n>").
std::optional<Owner> temporaryFileWriter(const QString& file)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.part(?:(?<tag>[0-9a-f]{16})-)?(?<pid>\\d+)-\\d+$"));
    return ownerIn(pattern, file);
}

// The file itself, never what a link points to: a regular file's stat, else nullopt.
std::optional<struct stat> regularFile(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info;
}

// What tells one empty reservation from another that took its name later: the inode and the time
// it was made. Empty when the path is no empty regular file.
QString reservationStamp(const QString& path)
{
    const std::optional<struct stat> info = regularFile(path);
    if (!info || info->st_size != 0)
        return {};
    return QStringLiteral("%1 %2.%3").arg(info->st_ino).arg(info->st_mtim.tv_sec).arg(info->st_mtim.tv_nsec);
}

// A mark: "<wanted name>\n<extension>\n" at once, "<reserved name>\n<its stamp>\n" once the name
// is reserved. Only whole lines count: a line cut by a kill names nothing.
struct Mark {
    QString file;
    Owner owner;
    QString wanted;
    QString extension;
    QString reserved;
    QString stamp;

    // The names this mark's save may reserve: the wanted one, or it numbered.
    bool mayReserve(const QString& name) const
    {
        if (wanted.isEmpty() || !name.startsWith(wanted))
            return false;
        static const QRegularExpression number(QStringLiteral("^-\\d+$"));
        return name.size() == wanted.size() || number.match(name.mid(wanted.size())).hasMatch();
    }
    // A mark this program wrote for a reservation: of the native file, its names plain file names.
    bool ofAReservation() const
    {
        const auto plain = [](const QString& name) {
            return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
        };
        return extension == ReservedExtension && plain(wanted) && (reserved.isEmpty() || (plain(reserved) && mayReserve(reserved)));
    }
};

// Reads a mark without blocking and without following a link: a pipe, a device, a folder or a
// link of a mark's name is no mark (nullopt), whoever laid it there.
std::optional<Mark> readMark(const QString& folder, const QString& file)
{
    const std::optional<Owner> owner = markOwner(file);
    if (!owner)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + file);
    const std::optional<struct stat> listed = regularFile(folder + QLatin1Char('/') + file);
    if (!listed)
        return std::nullopt;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat opened {};
    QByteArray text(4096, '\0');
    ssize_t size = -1;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == listed->st_ino)
        size = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (size < 0)
        return std::nullopt;
    text.truncate(size);
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    lines.removeLast(); // the text after the last line end: empty, or a line a kill cut
    Mark mark{file, *owner, lines.value(0), lines.value(1), {}, {}};
    if (lines.size() >= 4) { // the reserved name counts with its stamp only
        mark.reserved = lines.value(2);
        mark.stamp = lines.value(3);
    }
    return mark;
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

// The set of a killed save whose native file is still the very empty reservation it made (its
// stamp): nothing of it is a measurement. Empty files go; what holds data is set aside. The
// reservation goes last, so that no other save can take the name while files of it are left.
void clearKilledSave(const QString& folder, const QString& baseName, const QString& stamp)
{
    const QString native = baseName + QLatin1Char('.') + ReservedExtension;
    const QString nativePath = folder + QLatin1Char('/') + native;
    if (stamp.isEmpty() || reservationStamp(nativePath) != stamp)
        return;
    for (const QString& file : Utils::FilesOfMeasurement(Utils::FileNamesIn(folder), baseName)) {
        const QString path = folder + QLatin1Char('/') + file;
        const std::optional<struct stat> info = regularFile(path);
        if (file == native || !info)
            continue;
        // A writer's temporary file of the name is cleared only once that writer is gone from here.
        if (const std::optional<Owner> writer = temporaryFileWriter(file); writer && !writer->goneFromHere())
            continue;
        if (info->st_size == 0)
            removeLeftover(path);
        else
            setAside(folder, baseName, file);
    }
    if (reservationStamp(nativePath) == stamp)
        removeLeftover(nativePath);
}

// A killed save's reservation that its mark did not name yet: an empty native file of the wanted
// name, or the wanted name numbered, with no other file of its name; with its stamp.
QList<std::pair<QString, QString>> unnamedReservations(const QStringList& files, const Mark& mark, const QString& folder)
{
    QList<std::pair<QString, QString>> found;
    const QString suffix = QLatin1Char('.') + ReservedExtension;
    for (const QString& file : files) {
        if (!file.endsWith(suffix))
            continue;
        const QString name = file.chopped(suffix.size());
        const QString stamp = reservationStamp(folder + QLatin1Char('/') + file);
        if (mark.mayReserve(name) && !stamp.isEmpty() && Utils::FilesTakingName(files, name).size() == 1)
            found.append({name, stamp});
    }
    return found;
}

// Takes the mark for this sweep alone: renamed to a name of this process, it is no other sweep's
// to act on. The claimed path, or empty when another sweep took it first.
QString claim(const QString& folder, const QString& file)
{
    const QString claimed = folder + QLatin1Char('/') + ClaimPrefix + ownTail();
    if (::rename(QFile::encodeName(folder + QLatin1Char('/') + file).constData(), QFile::encodeName(claimed).constData()) != 0)
        return {};
    return claimed;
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

QString UnfinishedSave::reserve(const QString& name, const QString& extension, QString* failure)
{
    unmark();
    // The mark comes before the reservation: a save killed in between leaves a mark that names
    // the name it wanted.
    for (int attempt = 0; attempt < 100 && mark.isEmpty(); ++attempt) {
        const QString path = folder + QLatin1Char('/') + SaveMarkPrefix + ownTail();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            mark = path;
            file.write((name + QLatin1Char('\n') + extension + QLatin1Char('\n')).toUtf8());
        } else if (!QFileInfo::exists(path)) {
            if (failure)
                *failure = file.errorString();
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
    // The name and the stamp of the reservation in one write: a sweep acts on the file the mark
    // names only while it is still this very empty reservation.
    const QString stamp = reservationStamp(folder + QLatin1Char('/') + reserved + QLatin1Char('.') + extension);
    QFile file(mark);
    if (file.open(QIODevice::Append | QIODevice::Unbuffered))
        file.write((reserved + QLatin1Char('\n') + stamp + QLatin1Char('\n')).toUtf8());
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
    return Utils::FilesOfMeasurement(folder, baseName);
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
    const QStringList files = Utils::FileNamesIn(folder);
    // Marks of processes of this machine that are gone are this sweep's to clear; every other mark
    // (a save or sweep at work, another machine's, an older version's) keeps what it names.
    QList<Mark> gone;
    QList<Mark> others;
    for (const QString& file : files) {
        if (const std::optional<Mark> mark = readMark(folder, file))
            (mark->owner.goneFromHere() ? gone : others) << *mark;
    }
    const auto keptByAnother = [&others](const QString& name) {
        return std::any_of(others.cbegin(), others.cend(), [&name](const Mark& mark) {
            // A mark that names no reservation yet may be reserving any name it may take.
            return mark.reserved.isEmpty() ? mark.mayReserve(name) : mark.reserved.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    QSet<QString> named;
    for (const Mark& mark : gone)
        named.insert(mark.reserved.toLower());
    for (const Mark& mark : gone) {
        const QString claimed = claim(folder, mark.file);
        if (claimed.isEmpty())
            continue;
        if (mark.ofAReservation()) {
            QList<std::pair<QString, QString>> names;
            if (!mark.reserved.isEmpty())
                names.append({mark.reserved, mark.stamp});
            else
                names = unnamedReservations(files, mark, folder);
            for (const auto& [name, stamp] : names)
                if (!keptByAnother(name) && (name == mark.reserved || !named.contains(name.toLower())))
                    clearKilledSave(folder, name, stamp);
        }
        QFile::remove(claimed);
    }
    for (const QString& file : Utils::FileNamesIn(folder)) {
        const std::optional<Owner> writer = temporaryFileWriter(file);
        if (writer && writer->goneFromHere() && regularFile(folder + QLatin1Char('/') + file))
            removeLeftover(folder + QLatin1Char('/') + file);
    }
}
