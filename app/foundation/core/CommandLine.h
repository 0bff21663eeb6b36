// The program's command line: "Port:<port>", "IP:<host>[:<port>]", "-targetidentification", a job
// file and, after it, a measurement file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct CommandLine {
    QString jobFile;          // set when a job file was accepted
    QString measurementFile;  // set when a measurement file was accepted
    QString refusedMeasurement; // a measurement file given but refused: the cause and the file, one line
    QString port;             // text after "Port:"
    QString ipAddress;        // from "IP:"
    QString ipPort;           // from "IP:", "9760" when only an address was given
    bool targetIdentification = false;

    // What the reading refused, for its box and the MessageLog.
    struct Refusal {
        QString boxText;
        QString logText;
    };
    QList<Refusal> refusals;

    // True when a job file was accepted or target identification was asked for.
    bool commandLineMode() const { return !jobFile.isEmpty() || targetIdentification; }

    // Reads the arguments after the program name. A missing or unreadable file is refused, which
    // ends the reading. An existing job file is taken even when it is a folder or cannot be read:
    // its run then ends with the job's error. A measurement file that is refused (missing, a folder,
    // unreadable) ends the run it came with.
    static CommandLine read(const QStringList& arguments);
    // Tells the refusals through the prompt service and the MessageLog, in order: a command-line
    // run has its answerer in place first.
    void tellRefusals() const;
    // read, then tellRefusals.
    static CommandLine parse(const QStringList& arguments);
};
