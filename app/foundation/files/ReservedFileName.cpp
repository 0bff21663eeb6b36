// The names of a measurement's files: the suffixes the program writes, the measurement a file
// belongs to, and a new name reserved so that no other save can take it.
#include "foundation/ReservedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace Utils {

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

} // namespace Utils
