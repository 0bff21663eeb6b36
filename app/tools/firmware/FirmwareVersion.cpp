/*
 * Turns the version text of instruments, packages and file names into FirmwareVersion records or
 * short display strings, and compares two such strings. Both line parsers hand their regular
 * expression match to one helper that reads the number groups, and one table ties each unit to its
 * two spellings. The readers of a whole reply or a whole file cut their input into lines and feed
 * these parsers, so a line that does not parse is skipped and the rest still counts.
 */
#include "tools/FirmwareVersion.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// `first` is the group number of the major version; the groups for minor and beta must follow it
// directly in the pattern.
FirmwareVersion versionOf(const QRegularExpressionMatch& match, int first)
{
    FirmwareVersion version;
    version.major = match.captured(first).toInt();
    version.minor = match.captured(first + 1).toInt();
    // An optional group that took no part in the match starts at -1, so a missing beta stays -1
    // and differs from "b0".
    version.beta = match.capturedStart(first + 2) >= 0 ? match.captured(first + 2).toInt() : -1;
    return version;
}

// The spelling of each unit in a package's "Version.txt" and in an instrument's "GIV" reply, in
// the order in which the reply's names are tried.
struct UnitNames {
    FirmwareUnit unit;
    const char* package;
    const char* reply;
};
constexpr UnitNames unitNames[] = {
    {Platform, "Platform", "Platform"},
    {SpectralUnit, "Spectral Unit", "Spectral Unit"},
    {TransmissionUnit, "Transmission Unit", "Transmission Unit"},
    {SensingUnit, "Sensing Unit", "sensing unit"},
    {ReflectionUnit, "Reflection Unit", "Reflection unit"},
};

} // namespace

QString FirmwareVersion::toString() const
{
    // The minor number is padded to two digits, so 6 and 5 give "6.05".
    const QString text = QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
    return beta < 0 ? text : text + QStringLiteral(" b%1").arg(beta);
}

bool parseVersionLine(const QString& line, FirmwareVersion& version)
{
    static const QRegularExpression pattern(QStringLiteral(R"(ver:\s*(\d+)\.(\d+)(?:\s*(?:b|beta)\s*(\d+))?)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    version = versionOf(match, 1);
    return true;
}

bool parseUnitVersionLine(const QString& line, FirmwareUnit& unit, FirmwareVersion& version)
{
    // The name group takes blanks too: "Spectral Unit: 6.20 b3" yields "Spectral Unit", 6, 20 and
    // 3. The name must then equal the package spelling exactly, case included; otherwise unit and
    // version stay untouched.
    static const QRegularExpression pattern(
        QStringLiteral(R"(([\w\ ]+):\s*(\d+)\.(\d+)(?:\s*(?:b|beta)\s*(\d+))?)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1);
    for (const UnitNames& names : unitNames) {
        if (name == QLatin1String(names.package)) {
            unit = names.unit;
            version = versionOf(match, 2);
            return true;
        }
    }
    return false;
}

UnitVersions parseUnitVersions(const QString& reply)
{
    UnitVersions units;
    for (const QString& part : reply.split(QLatin1Char('\r'))) {
        FirmwareVersion version;
        if (!parseVersionLine(part, version))
            continue;
        // The first spelling found anywhere in the line wins, and a second line for the same unit
        // replaces the first.
        for (const UnitNames& names : unitNames) {
            if (part.contains(QLatin1String(names.reply))) {
                units[names.unit] = version;
                break;
            }
        }
    }
    return units;
}

UnitVersions readFirmwareVersionFile(const QString& path)
{
    UnitVersions units;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return units;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Not initialised: it may be read only after the parser returned true.
        FirmwareUnit unit;
        FirmwareVersion version;
        if (parseUnitVersionLine(in.readLine(), unit, version))
            units[unit] = version;
    }
    return units;
}

QString readFirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QTextStream(&file).readLine();
}

QString versionTextOfModelText(const QString& modelText)
{
    // "QMX ver: 7.01 b2" gives "7.01"; a text without the marker gives an empty string.
    const int marker = modelText.indexOf(QLatin1String("ver:"));
    if (marker < 0)
        return {};
    // Model texts write "ver: 7.01": the blank after the marker does not end the version.
    const QString rest = modelText.mid(marker + 4).trimmed();
    const int blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

QString versionTextOfPackageName(const QString& path)
{
    const int marker = path.indexOf(QLatin1String("_v"));
    // "pack_v620.zip" leaves "620.zip", then "620", which becomes "6.20".
    QString digits = marker < 0 ? QString() : path.mid(marker + 2);
    const int dot = digits.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        digits.truncate(dot);
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    return QString::asprintf("%1.2f", ok ? number / 100.0 : 0.0);
}

QString currentFirmwareText(const QString& modelText)
{
    QString text = modelText;
    // Without a colon the cuts below work on the whole text. "X ver: 6.15-a" ends as "6.15".
    const int colon = text.indexOf(QLatin1Char(':'));
    // The version stands after "ver: " with a blank: that blank does not end it.
    if (colon >= 0)
        text = text.mid(colon + 1).trimmed();
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text.truncate(blank);
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        text.truncate(dash);
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool isLatestNotOlder(const QString& latest, const QString& current)
{
    // Equal versions pass, which lets the same firmware be installed again.
    return latest.toDouble() >= current.toDouble();
}
