/*
 * Reads a semicolon-separated reference file line by line into rows. parse() handles the file and
 * its failures, while the static parseLine() decides on one line alone and so works without a
 * file. Rows later match a report entry by any of the names taken from the key field.
 */
#include "tools/CSVParser.h"

#include "foundation/Logs.h"

#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

constexpr int FieldCount = 10;

// A margin field: empty or "*" means the row has none.
bool setMargin(const QString& field, QVariant& margin, bool& has)
{
    has = !field.isEmpty() && field != QLatin1String("*");
    if (has)
        margin = field;
    return has;
}

} // namespace

bool ReferenceRow::matches(const QString& entryName) const
{
    // A row without a base or alternative name leaves that text empty; the check keeps an empty
    // entry name from matching it.
    const auto same = [&entryName](const QString& candidate) {
        return !candidate.isEmpty() && candidate.compare(entryName, Qt::CaseInsensitive) == 0;
    };
    return same(name) || same(baseName) || same(alternativeName);
}

CSVParser::CSVParser(const QString& path, QObject* parent)
    : QObject(parent)
    , path(path)
{
}

QList<ReferenceRow> CSVParser::parse() const
{
    QList<ReferenceRow> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        writeLog(QStringLiteral("Error: CSVParser cannot open csv file!"), ErrorLogKind);
        return rows;
    }
    try {
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        QString line;
        while (in.readLineInto(&line))
            if (std::optional<ReferenceRow> row = parseLine(line))
                rows.append(std::move(*row));
    } catch (const std::exception&) {
        writeLog(QStringLiteral("Error: CSVParser Parse()!"), ErrorLogKind);
    }
    // After an exception the rows read so far are still returned.
    return rows;
}

std::optional<ReferenceRow> CSVParser::parseLine(const QString& line)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    // Empty fields count: "a;int;;5;;;;;;" splits into ten and is accepted.
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() < FieldCount)
        return std::nullopt;
    if (fields[1].compare(QLatin1String("ignore"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Trimmed for the header test only; the row's name keeps its spaces.
    const QString key = fields[0].trimmed();
    if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Key"), Qt::CaseInsensitive) == 0)
        return std::nullopt;

    ReferenceRow row;
    const QStringList keyParts = fields[0].split(QLatin1Char('$'));
    QString namePart = keyParts[0];
    if (keyParts.size() > 1)
        row.alternativeName = keyParts[1];
    // The base name is cut off before the brackets go, since their position marks its end.
    if (namePart.contains(QLatin1Char('[')) && namePart.contains(QLatin1Char(']'))) {
        row.baseName = namePart.left(namePart.indexOf(QLatin1Char('[')));
        namePart.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    }
    row.name = namePart;
    row.type = fields[1];
    row.description = fields[2] == QLatin1String("NAME") ? row.name : fields[2];
    row.hasTarget = !fields[3].isEmpty();
    if (row.hasTarget)
        row.target = fields[3];
    // Here "0" is a margin of zero, whereas "*" leaves the side without one.
    setMargin(fields[4], row.lowerWarningMargin, row.hasLowerWarningMargin);
    setMargin(fields[5], row.upperWarningMargin, row.hasUpperWarningMargin);
    setMargin(fields[6], row.lowerErrorMargin, row.hasLowerErrorMargin);
    setMargin(fields[7], row.upperErrorMargin, row.hasUpperErrorMargin);
    // Text that is not a whole number gives 0.
    row.number = fields[8].toInt();
    row.note = fields[9];
    return row;
}
