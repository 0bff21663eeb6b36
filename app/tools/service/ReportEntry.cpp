/*
 * Turns report or configuration text into name-value pairs. The text is cut at its line ends, each
 * line goes through parseReportLine, and lines that give no pair are dropped silently.
 */
#include "tools/ReportEntry.h"

#include <QStringList>

std::optional<ReportEntry> parseReportLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList byEquals = trimmed.split(QLatin1Char('='));
    if (byEquals.size() >= 2)
        return ReportEntry{byEquals[0].trimmed(), byEquals[1].trimmed()};
    // Tested after the equals sign, so "Error=5" still gives a pair while "Error: 5" gives none.
    for (const char* keyword : {"ORIGINATOR", "INSTRUMENTATION", "Warning", "Error"})
        if (trimmed.startsWith(QLatin1String(keyword)))
            return std::nullopt;
    // Empty parts are skipped, so "name:" gives no entry, whereas "name=" above gives one with an
    // empty value.
    const QStringList byColon = trimmed.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (byColon.size() >= 2)
        return ReportEntry{byColon[0].trimmed(), byColon[1].trimmed()};
    return std::nullopt;
}

QList<ReportEntry> parseReportText(const QString& text)
{
    QList<ReportEntry> entries;
    // Reports are Windows text files; a lone CR ends a line too.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : normalised.split(QLatin1Char('\n')))
        if (std::optional<ReportEntry> entry = parseReportLine(line))
            entries.append(std::move(*entry));
    return entries;
}
