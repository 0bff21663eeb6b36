// The command mode's text rules, free of widgets: what goes to the instrument for a typed
// command, how received bytes are shown, and the history of typed commands.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One command line for the instrument: line ends inside become blanks, the ends are trimmed and
// one carriage return closes it.
QString instrumentCommandLine(const QString& command);

// A line of a command file that is a comment (";" first, as in instrument configuration files) and
// is not sent.
bool isCommandFileComment(const QByteArray& line);

// Received bytes as shown in the transcript: control characters and bytes above the tilde become
// blanks, except the carriage return, which breaks the line.
QString printableInstrumentText(const QByteArray& bytes);

// The instrument's output as the transcript shows it. Newer firmware wraps each reply line in a
// frame (STX, header, data, ETX, CRC, EOT); only the line itself is shown, ended by a carriage
// return, and every complete frame is answered so the instrument does not send it again.
class InstrumentTextReceiver {
public:
    struct Output {
        QString text;         // what the transcript gains
        QByteArray answers;   // ACK or NAK bytes owed to the instrument, one per frame
    };
    Output feed(const QByteArray& bytes);

private:
    void endFrame(Output& out);

    QByteArray frame; // an open frame from its STX on; empty outside a frame
};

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
