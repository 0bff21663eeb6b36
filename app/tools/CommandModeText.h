// The command mode's text rules, free of widgets: what goes to the instrument for a typed
// command, how received bytes are shown, and the history of typed commands.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One command line for the instrument: line ends inside become blanks, the ends are trimmed and
// one carriage return closes it.
QString instrumentCommandLine(const QString& command);

// Received bytes as shown in the transcript: control characters and bytes above the tilde become
// blanks, except the carriage return, which breaks the line.
QString printableInstrumentText(const QByteArray& bytes);

// The last ten commands typed, oldest first, and the position that Up and Down walk.
class CommandHistory {
public:
    static constexpr int Capacity = 10;

    void append(const QString& command);
    // The entry to show after Up, or null when nothing changes.
    QString up();
    // The entry to show after Down; an empty text once past the newest.
    QString down();
    const QStringList& entries() const { return commands; }

private:
    QStringList commands;
    int index = 0; // commands.size() while no entry is shown
};
