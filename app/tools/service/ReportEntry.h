// The name-value pairs of a service report or of an instrument configuration file, one a line:
// "name=value", or "name: value" for the report's own lines.
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct ReportEntry {
    QString name;
    QString value;
};

// A line "a=b:c" gives (a, b:c), "a:b=c" gives (a:b, c); the report's header keywords and the
// device library's verdict lines ("Warning...", "Error...") give none.
std::optional<ReportEntry> parseReportLine(const QString& line);
// Every entry of a text, in order.
QList<ReportEntry> parseReportText(const QString& text);
