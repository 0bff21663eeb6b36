// The program's logs: the daily logs in the data folder's "Log" folder, the measurement log of a
// command-line run, the job log kept per handheld unit, and the handlers that keep and log the
// error texts of the device library and the report library.
#pragma once

#include <QString>

#include <functional>

// Log kinds of writeLog: 0 ErrorLog, 1 MessageLog, 3 FirwareUpdate, any other ZudiruvLog.
enum LogKind { ErrorLogKind = 0, MessageLogKind = 1, ZudiruvLogKind = 2, FirmwareUpdateLogKind = 3 };

// Appends "date time - text" to the day's file of the kind; errors are swallowed.
void writeLog(const QString& text, int kind);
void writeErrorLog(const QString& text);

// A text that others wrote (a library's report ends in "\n" and has one before its library word, a
// unit's reply in it may end in "\r") as one line of a log or of a run's output: its line breaks
// become blanks, none stays at either end, tabs and blanks inside stay.
QString oneLogLine(const QString& text);

// Starts the measurement log of a command-line job. An empty name selects "Quenvari Tessora.log";
// any other name must be a plain file name and is placed in the data folder: an absolute path or
// one with folders is refused (false, ErrorLog line) and the log stays off.
bool activateMeasurementLog(const QString& logFileName);
void deactivateMeasurementLog();
bool measurementLogActive();
QString measurementLogPath();
// One line to the measurement log, or to the MessageLog while no measurement log is active.
// False only when the measurement log could not be opened.
bool writeMeasurementLog(const QString& text, bool truncate);

// One line to the job log of the connected handheld unit, for job kinds 2, 3 and 4; true when the
// unit's mirror folder was found.
bool writeInstrumentJobLog(int kind, const QString& text);

namespace Utils {

// Safe to call from any thread: the device library calls its handler in the failing call's thread.
QString lastZudiruvError();
void clearLastZudiruvError();
QString lastVltError();
void clearLastVltError();
// While set, device-library errors go to this function instead of the ErrorLog.
void setErrorRedirect(std::function<void(const QString&)> redirect);

int ZudiruvErrorCallback(const char* text);
// Logs the device library's error text and answers 0, so that the library offers it to the
// warning-box handler of the worker that runs, if one does. Installed in place of the program's
// handler where errors are to reach the boxes: an error raised with no worker running is then still
// logged (the library would write it to stderr, where nothing may go but a run's NOTE lines).
int ZudiruvErrorPassedOnCallback(const char* text);
int VltErrorCallback(const char* text);
// The report library's notes (what a report run decided by itself, no error) go to the MessageLog.
void VltNoteCallback(const char* text);
// Matches the device library's debug-message handler type.
void DebugMessageCallback(const char* text);

} // namespace Utils
