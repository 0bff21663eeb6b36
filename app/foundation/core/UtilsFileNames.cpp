// Utils: unique and numbered file names, file-name checks and repair, version texts.
#include "foundation/Utils.h"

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
