// The program's command line: "Port:<port>", "IP:<host>[:<port>]", "-targetidentification", a job
// file and, after it, a measurement file.
#pragma once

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

    // True when a job file was accepted or target identification was asked for.
    bool commandLineMode() const { return !jobFile.isEmpty() || targetIdentification; }

    // Reads the arguments after the program name. Missing or unreadable files are reported through
    // the prompt service and the MessageLog; such a report ends the reading. An existing job file
    // is taken even when it is a folder or cannot be read: its run then ends with the job's error.
    // A measurement file that is refused (missing, a folder, unreadable) ends the run it came with.
    static CommandLine parse(const QStringList& arguments);
};
