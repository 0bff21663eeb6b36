// The program's command line: "Port:<port>", "IP:<host>[:<port>]", "-targetidentification", a job
// file and, after it, a measurement file.
#pragma once

#include "foundation/GivenFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct CommandLine {
    // A file given on the command line that cannot be used.
    struct Refusal {
        const char* cause = nullptr; // the box's source text; its %1 is the path
        QByteArray given;            // the path as given, byte for byte
        QString logStart;            // the MessageLog line's start, before the path

        QString path() const;
        QString boxText() const;
        // "ERROR", a tab, the box's text on one line and a line end: the path as given.
        QByteArray outputLine() const;
    };

    // An accepted job file: its path as the program reads it (a byte that is no text shown as
    // U+FFFD), as given, and the file, open since its check: it is read from there, never by name.
    QString jobFile;
    QByteArray givenJob;
    CheckedFile job;
    QString measurementFile;  // an accepted measurement file, read from `measurement` in the same way
    CheckedFile measurement;
    std::optional<Refusal> refusedJob;         // a job file given but refused: the run ends on it at once
    std::optional<Refusal> refusedMeasurement; // a measurement file given but refused: its run ends on it
    QString port;             // text after "Port:"
    QString ipAddress;        // from "IP:"
    QString ipPort;           // from "IP:", "9760" when only an address was given
    bool targetIdentification = false;

    // True when a job file was given (accepted or refused) or target identification was asked for.
    bool commandLineMode() const { return !jobFile.isEmpty() || refusedJob || targetIdentification; }

    // Reads the arguments after the program name as the bytes they are, so that a file is found
    // whatever its name holds. Reading ends at a refused file. Nothing is shown or logged (the
    // program may not be able to yet): report() does that.
    static CommandLine parse(const QList<QByteArray>& arguments);
    static QList<QByteArray> argumentsOf(int argc, char** argv);

    // Writes the arguments read to the debug output and what became of the files to the
    // MessageLog; a refused measurement file gets its box (the application must exist).
    void report() const;

    QStringList debugLines;     // each argument as text, and what was wrong with it
    QStringList acceptedFiles;  // the MessageLog's lines for the files taken
};
