// The maker's service-report reference file: one row a line, ";"-separated fields (no quoting), at
// least ten a line. Reads it into reference rows that the analyzer checks a report against.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// One line of a reference file. A key written "Lamp[ 1]$Lamp one" gives the name "Lamp 1", the
// base name "Lamp" and the alternative name "Lamp one"; a report value matches any of the three.
struct ReferenceRow {
    QString name;
    QString baseName;
    QString alternativeName;
    QString type;
    QString description;
    QVariant target;
    QVariant lowerWarningMargin;
    QVariant upperWarningMargin;
    QVariant lowerErrorMargin;
    QVariant upperErrorMargin;
    bool hasTarget = false;
    bool hasLowerWarningMargin = false;
    bool hasUpperWarningMargin = false;
    bool hasLowerErrorMargin = false;
    bool hasUpperErrorMargin = false;
    int number = 0;
    QString note;

    // Whether a report or configuration name stands for this row (any case).
    bool matches(const QString& entryName) const;
};

class CSVParser : public QObject {
    Q_OBJECT
public:
    explicit CSVParser(const QString& path, QObject* parent = nullptr);

    // The rows in file order; an unreadable file is logged and gives none.
    QList<ReferenceRow> parse() const;
    // Comments, headers, short lines and "ignore" rows give none.
    static std::optional<ReferenceRow> parseLine(const QString& line);

private:
    QString path;
};
