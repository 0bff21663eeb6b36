// A chart package from the maker's web server (a zip archive) unpacked into the folders of a job
// kind: the chart definition and its chart files into Targets, its reference file into References,
// its preview into the kind's preview folder. Names come from outside: every target must stay
// inside those three folders.
#pragma once

#include <QString>
#include <QStringList>

struct ChartArchiveResult {
    bool hasDefinition = false; // the package held a readable chart definition
    QString definition;         // its entry name
    QStringList refused;        // names that would have left the kind's folders
    QStringList unwritten;      // targets that could not be written
    bool complete() const { return hasDefinition && refused.isEmpty() && unwritten.isEmpty(); }
};

ChartArchiveResult unpackChartArchive(const QString& packagePath, int kind);
