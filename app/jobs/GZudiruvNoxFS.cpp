/*
 * Holds the one replaceable file-system object and the parts of it that need no connected unit:
 * folder paths, name rules, listing parsing and the notes on files left out. parseFolderListing
 * splits a listing reply into a map keyed by file name; deleteMeasurementFile walks such a map and
 * passes each match to the virtual removeFile. Notes gather in three lists under one mutex until
 * takeLeftOut empties them together.
 */
#include "jobs/GZudiruvNoxFS.h"

#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace {

std::unique_ptr<GZudiruvNoxFS>& installed()
{
    static std::unique_ptr<GZudiruvNoxFS> fileSystem;
    return fileSystem;
}

const char* kindWord(int kind)
{
    switch (kind) {
    case 2: return "SPOT";
    case 3: return "CHART";
    case 4: return "VLT";
    case 7: return "PICTAL";
    default: return nullptr;
    }
}

} // namespace

GZudiruvNoxFS* GZudiruvNoxFS::instance()
{
    if (!installed())
        installed() = std::make_unique<GZudiruvNoxFS>();
    return installed().get();
}

void GZudiruvNoxFS::noteLeftOut(const QString& fileName, const QString& reason, bool triedAgain)
{
    addNote(fileName + QStringLiteral(": ") + reason, triedAgain, false);
}

void GZudiruvNoxFS::noteRefused(const QString& fileName, const QString& reason)
{
    addNote(fileName + QStringLiteral(": ") + reason, false, true);
}

void GZudiruvNoxFS::addNote(const QString& note, bool triedAgain, bool toldOnce)
{
    QMutexLocker lock(&leftOutLock);
    // Each note enters leftOut, and the other two lists repeat the same text as marks: a refused
    // file, with triedAgain false and toldOnce true, stands in all three.
    leftOut << note;
    if (!triedAgain)
        leftOutForGood << note;
    if (toldOnce)
        leftOutToldOnce << note;
}

void GZudiruvNoxFS::noteUnusableName(const QString& listed)
{
    noteLeftOut(readableUnitName(listed),
                QCoreApplication::translate("GZudiruvNoxFS", "the name cannot be used on the computer"), false);
}

QStringList GZudiruvNoxFS::takeLeftOut(QStringList* notTriedAgain, QStringList* toldOnce)
{
    QMutexLocker lock(&leftOutLock);
    // All three lists are emptied under one lock even when the caller passes null, so no mark
    // outlives its note.
    QStringList forGood = std::exchange(leftOutForGood, {});
    QStringList once = std::exchange(leftOutToldOnce, {});
    if (notTriedAgain)
        *notTriedAgain = std::move(forGood);
    if (toldOnce)
        *toldOnce = std::move(once);
    return std::exchange(leftOut, {});
}

GZudiruvNoxFS* GZudiruvNoxFS::install(GZudiruvNoxFS* fileSystem)
{
    // The old object is released, not deleted: it goes to the caller, who then owns it. After
    // install(nullptr) the next instance() call creates a plain base object.
    GZudiruvNoxFS* old = installed().release();
    installed().reset(fileSystem);
    return old;
}

QString GZudiruvNoxFS::jobFolder(int kind)
{
    const char* word = kindWord(kind);
    return word ? QStringLiteral("\\NOX\\%1\\TEMPLATE\\").arg(QLatin1String(word)) : QString();
}

QString GZudiruvNoxFS::measurementFolder(int kind)
{
    const char* word = kindWord(kind);
    return word ? QStringLiteral("\\NOX\\%1\\MEASUREMENTS\\").arg(QLatin1String(word)) : QString();
}

QString GZudiruvNoxFS::unitMeasurementName(const QString& file)
{
    // The double extensions are tried first, since cutting at the last dot alone would turn
    // "A.B.spd.txt" into "A.B.spd" instead of "A.B".
    for (const QLatin1String spectral : {QLatin1String(".spd.txt"), QLatin1String(".spd.bin")})
        if (file.size() > spectral.size() && file.endsWith(spectral, Qt::CaseInsensitive))
            return file.chopped(spectral.size());
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 cuts nothing: ".txt" stays whole instead of becoming an empty name.
    return dot > 0 ? file.left(dot) : file;
}

QString GZudiruvNoxFS::unitMeasurementJob(const QString& file)
{
    // The first group is greedy, so only the last number is cut: "A-12-7.txt" gives "A-12".
    static const QRegularExpression numbered(QStringLiteral("^(.+)-p?[0-9]+$"));
    return numbered.match(unitMeasurementName(file)).captured(1);
}

bool GZudiruvNoxFS::isPlainUnitName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

namespace {

// The listed bytes as UTF-8 when they are valid UTF-8 holding more than ASCII; null otherwise.
QString utf8Reading(const QString& listed)
{
    // A character above 0xFF cannot be a listed byte, and toLatin1 could not carry it back
    // unchanged.
    for (const QChar c : listed)
        if (c.unicode() > 0xFF)
            return {};
    const QString text = Utils::Utf8OrLatin1(listed.toLatin1());
    return text == listed ? QString() : text;
}

} // namespace

bool GZudiruvNoxFS::isUsableUnitName(const QString& listed)
{
    return isPlainUnitName(listed) && Utils::IsValidUnitName(listed) && utf8Reading(listed).isNull();
}

QString GZudiruvNoxFS::readableUnitName(const QString& listed)
{
    const QString decoded = utf8Reading(listed);
    const QString& text = decoded.isNull() ? listed : decoded;
    QString shown;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x") + QString::number(int(u), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void GZudiruvNoxFS::parseFolderListing(const QString& reply, QMap<QString, NoxFileInfo>& listing)
{
    // A file line: the time (19 characters, "d.M.yyyy hh:mm:ss" with blanks after the dots), "MD5:"
    // and 32 hexadecimal digits, the size, " Bytes " and the name up to the end of the line.
    for (QString line : reply.split('\r')) {
        // Splitting at CR leaves the LF at the head of the next line, where it would take up one
        // of the 19 time characters.
        line.remove('\n'); // a reply read with CR LF line ends
        const qsizetype bytes = line.indexOf(QLatin1String(" Bytes "));
        if (bytes < 0)
            continue;
        NoxFileInfo info;
        // The marker is 7 characters long and its first occurrence counts, so a name that itself
        // contains " Bytes " stays whole.
        info.fileName = line.mid(bytes + 7);
        if (info.fileName.isEmpty())
            continue;
        const qsizetype md5 = line.indexOf(QLatin1String("MD5:"));
        if (md5 >= 0)
            info.md5 = line.mid(md5 + 4, 32);
        QString time = line.left(19).trimmed();
        // "3. 4.2024 10:20:30" becomes "3.4.2024 10:20:30" to fit the format; a time that does not
        // parse leaves modified invalid, yet the file is still listed.
        time.replace(QLatin1String(". "), QLatin1String("."));
        info.modified = QDateTime::fromString(time, QStringLiteral("d'.'M'.'yyyy hh':'mm':'ss"));
        info.isNew = true;
        listing.insert(info.fileName, info);
    }
}

QStringList GZudiruvNoxFS::deleteMeasurementFile(int kind, const QString& baseName, const QMap<QString, NoxFileInfo>& listing)
{
    QStringList removed;
    if (baseName.isEmpty())
        return removed;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QString& name = it.key();
        // unitMeasurementName cuts ".TMP" too, so without this test "A-p1.TMP" would be removed
        // along with "A-p1.txt".
        if (name.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive))
            continue;
        if (unitMeasurementName(name).compare(baseName, Qt::CaseInsensitive) != 0)
            continue;
        // A file that removeFile reports as not removed stays out of the result, and the loop goes
        // on with the rest.
        if (removeFile(kind, measurementFolder(kind), name))
            removed << name;
    }
    return removed;
}
