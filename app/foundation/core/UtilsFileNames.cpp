// Utils: unique and numbered file names, file-name checks and repair, version texts.
#include "foundation/Utils.h"
#include "foundation/ReservedFileName.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QWaitCondition>

#include <algorithm>
#include <exception>
#include <initializer_list>

namespace Utils {
namespace {

int smallestFreeNumber(const QSet<int>& taken)
{
    int n = 1;
    while (taken.contains(n))
        ++n;
    return n;
}

// Every name of the folder, hidden ones and subfolders included: a proposed name is none of them.
QStringList entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The names of a folder are compared as text: a name may hold '[', '*' or '?', which a name filter
// would read as a pattern.
QString GetUniqueName(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QString prefix = name + '-';
    // Case is ignored, so Job-1.txt and job-3.txt both count for the name Job.
    QSet<int> taken;
    for (const QString& file : entriesIn(folder)) {
        if (!file.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int value = file.mid(prefix.size()).section('.', 0, 0).toInt(&ok);
        if (ok && value > 0)
            taken.insert(value);
    }
    return prefix + QString::number(smallestFreeNumber(taken));
}

// What the program writes for a measurement after its name (and after "_custom" and "_M0" to
// "_M2"), longest first so that ".lab.txt" is taken before ".txt": the native file, the text
// exports with their kinds, the other programs' layouts and their companions, CxF, the profiling
// files and their by-product, reports.
const QStringList& MeasurementSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList list;
        for (const char* kind : {".den", ".lab", ".xyz", ".spd", ".opacity", ".adc10", ".adc", ".dark", ".white",
                 ".adc_white", ".prisma", "_Lab", "_XYZ", ".CIE", ""})
            list << QString::fromLatin1(kind) + QStringLiteral(".txt");
        list << QStringLiteral(".bin") << QStringLiteral(".cxf") << QStringLiteral(".cie") << QStringLiteral(".mxf")
             << QStringLiteral(".dfp") << QStringLiteral(".Spec") << QStringLiteral(".clb") << QStringLiteral(".pdf")
             << QStringLiteral(".xml");
        std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return list;
    }();
    return suffixes;
}

namespace {

// A writer's temporary file is the file it replaces followed by ".part<tag>-<pid>-<n>" (the device
// library's, and ".part<pid>-<n>" of older versions) or by a save file's ".XXXXXX": it is of that
// file's measurement.
QStringView withoutTemporaryTail(QStringView file)
{
    static const QRegularExpression tail(QStringLiteral("\\.(part(?:[0-9a-f]{16}-)?\\d+-\\d+|[A-Za-z0-9]{6})$"));
    const QRegularExpressionMatch match = tail.match(file);
    return match.hasMatch() ? file.first(match.capturedStart()) : file;
}

QStringView measurementSuffixOf(QStringView file)
{
    for (const QString& suffix : MeasurementSuffixes())
        if (file.size() > suffix.size() && file.endsWith(suffix, Qt::CaseInsensitive))
            return file.last(suffix.size());
    return {};
}

// The rest of a file name after a measurement's name: the tags, then one of the suffixes.
bool isMeasurementTail(QStringView rest)
{
    const auto skip = [&rest](QStringView tag) {
        const bool there = rest.startsWith(tag, Qt::CaseInsensitive);
        if (there)
            rest = rest.mid(tag.size());
        return there;
    };
    skip(u"_custom");
    skip(u"_M0") || skip(u"_M1") || skip(u"_M2");
    return std::any_of(MeasurementSuffixes().cbegin(), MeasurementSuffixes().cend(),
        [rest](const QString& suffix) { return rest.compare(suffix, Qt::CaseInsensitive) == 0; });
}

// Whether the file could be one of the measurement `name`'s under any reading of its suffixes: a
// measurement "X.lab" writes "X.lab.txt", which is also X's Lab export, so neither name is free
// while that file is there.
bool couldBeOfMeasurement(const QString& file, const QString& name)
{
    if (name.isEmpty() || !file.startsWith(name, Qt::CaseInsensitive))
        return false;
    const QStringView rest = QStringView(file).mid(name.size());
    return isMeasurementTail(rest) || isMeasurementTail(withoutTemporaryTail(rest));
}

} // namespace

QString MeasurementNameOfFile(const QString& file)
{
    QStringView whole(file);
    QStringView suffix = measurementSuffixOf(whole);
    if (suffix.isEmpty()) {
        whole = withoutTemporaryTail(whole);
        suffix = measurementSuffixOf(whole);
    }
    if (suffix.isEmpty())
        return {};
    QStringView name = whole.chopped(suffix.size());
    const auto drop = [&name](QStringView tag) {
        const bool there = name.size() > tag.size() && name.endsWith(tag, Qt::CaseInsensitive);
        if (there)
            name.chop(tag.size());
        return there;
    };
    drop(u"_M0") || drop(u"_M1") || drop(u"_M2");
    drop(u"_custom");
    return name.toString();
}

// A measurement's files bear its whole name as written: "a" and "A" are two jobs' measurements.
bool IsFileOfMeasurement(const QString& file, const QString& name)
{
    return !name.isEmpty() && MeasurementNameOfFile(file) == name;
}

namespace {

// The first of the extensions that ends the name after a dot, as written there; empty when none does.
QString endingExtension(const QString& fileName, std::initializer_list<QString> extensions)
{
    for (const QString& known : extensions) {
        const QString ending = QLatin1Char('.') + known;
        if (!known.isEmpty() && fileName.size() > ending.size() && fileName.endsWith(ending, Qt::CaseInsensitive))
            return fileName.right(known.size());
    }
    return {};
}

} // namespace

OutputFileName SplitExportOutputName(const QString& fileName, const QString& extension)
{
    const QString given = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    const QString split = endingExtension(fileName,
        {given, QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("cgats"), QStringLiteral("it8")});
    if (!split.isEmpty())
        return {fileName.chopped(split.size() + 1), split};
    return {fileName, given.isEmpty() ? QStringLiteral("txt") : given};
}

OutputFileName SplitOutputFileName(const QString& fileName, const QString& extension)
{
    // A typed name of one of the save's text exports ("run.lab.txt") names its measurement ("run").
    const QString typedExport = endingExtension(fileName,
        {QStringLiteral("lab.txt"), QStringLiteral("den.txt"), QStringLiteral("spd.txt"), QStringLiteral("xyz.txt")});
    if (!typedExport.isEmpty())
        return {fileName.chopped(typedExport.size() + 1), typedExport};
    return SplitExportOutputName(fileName, extension);
}

QString ExistingFileNoCase(const QString& folder, const QString& fileName)
{
    const QString exact = folder + '/' + fileName;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + '/' + name;
    return {};
}

QStringList FileNamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList FilesOfMeasurement(QStringList fileNames, const QString& name)
{
    fileNames.removeIf([&name](const QString& file) { return !IsFileOfMeasurement(file, name); });
    return fileNames;
}

QStringList FilesOfMeasurement(const QString& folder, const QString& name)
{
    return FilesOfMeasurement(FileNamesIn(folder), name);
}

QStringList FilesTakingName(QStringList fileNames, const QString& name)
{
    fileNames.removeIf([&name](const QString& file) { return !couldBeOfMeasurement(file, name); });
    return fileNames;
}

QStringList FilesTakingName(const QString& folder, const QString& name)
{
    return FilesTakingName(FileNamesIn(folder), name);
}

QString ReserveUniqueName(const QString& folder, const QString& name, const QString& extension)
{
    if (folder.isEmpty() || name.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        return {};
    constexpr int Candidates = 100000;
    QStringList files = FileNamesIn(folder);
    for (int number = 0; number < Candidates; ++number) {
        const QString candidate = number == 0 ? name : name + '-' + QString::number(number);
        if (!FilesTakingName(files, candidate).isEmpty())
            continue;
        const QString path = folder + '/' + candidate + '.' + extension;
        QFile reservation(path);
        if (!reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Another save took the name just now; anything else is a folder that takes no file.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            return {};
        }
        reservation.close();
        // A file of the name that a save reserving nothing wrote meanwhile keeps its name too.
        files = FileNamesIn(folder);
        if (FilesTakingName(files, candidate).size() == 1)
            return candidate;
        reservation.remove();
    }
    return {};
}

QString GetNextNumberedFileName(const QString& folder, const QString& prefix, const QString& extension)
{
    if (folder.isEmpty() || prefix.isEmpty())
        return {};
    const QString numbered = prefix + '-';
    const QString ending = '.' + extension;
    QSet<int> taken;
    for (const QString& file : entriesIn(folder)) {
        if (!file.startsWith(numbered) || !file.endsWith(ending))
            continue;
        bool ok = false;
        const int value = file.mid(numbered.size(), file.size() - numbered.size() - ending.size()).toInt(&ok);
        if (ok && value > 0)
            taken.insert(value);
    }
    return numbered + QString::number(smallestFreeNumber(taken)) + ending;
}

void Wait10ms()
{
    QMutex mutex;
    QWaitCondition never;
    QMutexLocker locker(&mutex);
    never.wait(&mutex, 10);
}

QString VersionToString(unsigned int version)
{
    return QStringLiteral("%1.%2.%3").arg((version >> 16) & 0xFF).arg((version >> 8) & 0xFF).arg(version & 0xFF);
}

void SplitVersion(const QString& text, int& a, int& b, int& c, int& d)
{
    int* outputs[] = {&d, &c, &b, &a};
    QString rest = text;
    for (int* out : outputs) {
        const int dot = rest.lastIndexOf('.');
        if (dot < 0) {
            *out = rest.toInt();
            return;
        }
        *out = rest.mid(dot + 1).toInt();
        rest.truncate(dot);
    }
}

// Paths are UTF-8 on this platform, so letters of every script are welcome; control characters and
// the characters shells and other systems' file names treat specially are not.
bool IsValidFileNameChar(QChar ch, bool allowSeparators)
{
    if (ch.category() == QChar::Other_Control)
        return false;
    if (QStringView(u"<>\"|*?").contains(ch))
        return false;
    return allowSeparators || !QStringView(u"/:\\").contains(ch);
}

namespace {

// Every character passes, and surrogates come in pairs (a lone one has no UTF-8 form).
bool allValid(const QString& text, bool allowSeparators)
{
    return text.isValidUtf16()
        && std::all_of(text.begin(), text.end(), [=](QChar ch) { return IsValidFileNameChar(ch, allowSeparators); });
}

} // namespace

bool IsValidPathText(const QString& text)
{
    return allValid(text, true);
}

bool IsValidFileName(const QString& text)
{
    return allValid(text, false);
}

bool IsValidUnitName(const QString& text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Latin-1 letters reach the unit as one byte each; C1 controls and what Latin-1 cannot
        // carry do not.
        if (u < 31 || (u > 127 && u < 0xA0) || u > 0xFF || QStringView(u"<>\"|*?/:\\").contains(ch))
            return false;
    }
    return true;
}

void MakeValidFileName(QString& name, bool allowSeparators)
{
    QString rebuilt;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        if (ch.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            rebuilt += ch;
            rebuilt += name.at(++i);
            continue;
        }
        if (!ch.isSurrogate() && IsValidFileNameChar(ch, allowSeparators)) {
            rebuilt += ch;
            continue;
        }
        // A lone surrogate has no UTF-8 form; it is escaped as the replacement character.
        const QChar shown = ch.isSurrogate() ? QChar(QChar::ReplacementCharacter) : ch;
        rebuilt += '#' + QString::fromLatin1(QString(shown).toUtf8().toHex()) + '#';
    }
    name = rebuilt;
}

bool TruncateFileName(const QString& folder, QString& name)
{
    if ((folder + '/' + name).size() + 15 <= 256)
        return false;
    const qsizetype keep = 241 - folder.size();
    name.truncate(keep > 0 ? keep : 0);
    return true;
}

bool UseCMYKProfiler(const QString& measurementPath)
{
    QFile file(measurementPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        writeErrorLog(QStringLiteral("Error: Utils::UseCMYKProfiler"));
        return false;
    }
    try {
        QTextStream in(&file);
        while (!in.atEnd())
            if (in.readLine().contains(QStringLiteral("CMYK_K")))
                return true;
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: Utils::UseCMYKProfiler"));
    }
    return false;
}

} // namespace Utils

QString Utils::InstrumentTextForFileName(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('.')
            || c == QLatin1Char('-'))
            kept += c;
    while (kept.contains(QLatin1String("..")))
        kept.replace(QLatin1String(".."), QLatin1String("."));
    return kept;
}
