// A measurement cut off by a crash leaves its backup "currentMeasurement.bin" behind. These helpers
// name the copy kept under "AbortedMeasurements", keep it, and find where a loaded measurement goes
// on; the measure-target page asks the user and loads.
#pragma once

#include <QDateTime>
#include <QString>

struct ZudiruvTarget;

namespace InterruptedMeasurement {

// The job name between "<JobName>" and "</JobName>" of the record's job text, made a plain file
// name (no separators); empty without both tags.
QString jobName(const ZudiruvTarget& record);

// "March 5, 2024  14:07" gives "202403051407": year, month number (00 for no month name), day,
// hours, minutes. Blanks are separators; empty parts are skipped. An empty text gives "".
QString timeStamp(const QString& dateText);

// The file name of the copy: "aborted measurement-<job>-<stamp>.bin", made unique in the folder.
QString backupCopyName(const QString& folder, const ZudiruvTarget& record);

// Copies the backup into the folder's "AbortedMeasurements" under a name no other file has, and
// deletes the backup only once the copy exists with the backup's size. Returns the copy's path;
// empty when none was made (the backup stays). Failures are logged.
QString keepAbortedBackup(const QString& backupPath, const QString& measurementsFolder);

// Whether the backup holds a measured patch. A run cut before its first line leaves one without:
// there is nothing to keep or go on with. A backup that cannot be read counts as holding one, so
// that it is kept rather than judged.
bool holdsMeasuredPatch(const QString& backupPath);

// What a run that kept a cut run's backup says of the copy: a sentence for the logs and the
// caller, and the measurement log's "Aborted_Measurement_Kept=<path>".
QString keptCopyNote(const QString& copyPath);
QString keptCopyLogLine(const QString& copyPath);

// Where a loaded measurement goes on: the page (1-based) of the first unfinished page and the line
// to start with there (-1: keep the record's start line). Lines are columns when columnsAreLines
// (column scans begin at the last column, see MeasuringLines).
struct ResumePoint {
    int page = 1;
    int startLine = -1;
};
ResumePoint resumePoint(const ZudiruvTarget& record, bool columnsAreLines);

// The last run of this program that ended with patches unmeasured (cancelled, failed, its link
// lost): its job and when it began. It outlives the measuring page, which Home builds anew, so the
// question on the backup names what ended that run; it dies with the program, whose own end cut off
// any other backup.
struct UnfinishedRun {
    QString job;
    QDateTime started;
};
void noteUnfinishedRun(const QString& job, const QDateTime& started);
void forgetUnfinishedRun();
UnfinishedRun unfinishedRun();

} // namespace InterruptedMeasurement
