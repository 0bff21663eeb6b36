/*
 * Works on the backup a cut-off measurement leaves behind: names and moves aside a copy, tells
 * whether the file holds readings, and finds the page and line where a loaded record goes on. The
 * functions that open the backup read it into a record of their own and release that record before
 * they return, while the others only read the record or text handed to them. The note on the last
 * unfinished run is a single value shared by the whole process, written, emptied and copied out
 * through the three functions at the end.
 */
#include "chart/measuring/InterruptedMeasurement.h"

#include "chart/measuring/MeasuringLines.h"

#include "evaluation/TargetUtil.h"
#include "evaluation/core/PatchPlacement.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <kandrel/records.h>
#include <kandrel/target.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace InterruptedMeasurement {

QString jobName(const ZudiruvTarget& record)
{
    const QString text = Utils::ReadRecordText(record.Job_Text);
    const QString open = QStringLiteral("<JobName>"), close = QStringLiteral("</JobName>");
    const int start = text.indexOf(open);
    const int end = text.indexOf(close);
    // The last test refuses a closing tag that stands before the end of the opening one, which
    // would make the length taken below negative.
    if (start < 0 || end < 0 || end < start + open.size())
        return {};
    QString name = text.mid(start + open.size(), end - start - open.size());
    Utils::MakeValidFileName(name, false);
    return name;
}

QString timeStamp(const QString& dateText)
{
    const QStringList words = dateText.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    static const QStringList months = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
    const QString year = words.value(2);
    const QString month = QStringLiteral("%1").arg(months.indexOf(words.value(0)) + 1, 2, 10, QChar('0'));
    QString day = words.value(1);
    day.remove(',');
    day = day.rightJustified(2, '0');
    // Words that are missing come back empty, so a text without a time gives a stamp that ends
    // with the day. The cuts skip the colon and drop seconds: "14:07:33" adds "1407".
    const QString time = words.value(3);
    return year + month + day + time.left(2) + time.mid(3, 2);
}

QString backupCopyName(const QString& folder, const ZudiruvTarget& record)
{
    const QString base = "aborted measurement-" + jobName(record) + "-" +
                         timeStamp(Utils::ReadRecordText(record.Created_Text));
    if (!QFileInfo::exists(folder + "/" + base + ".bin"))
        return base + ".bin";
    return Utils::GetUniqueName(folder, base) + ".bin";
}

QString keepAbortedBackup(const QString& backupPath, const QString& measurementsFolder)
{
    const QString folder = measurementsFolder + "/AbortedMeasurements";
    QDir().mkdir(folder);
    QString copy;
    if (QFileInfo(folder).isDir()) {
        ZudiruvTarget record{};
        // The record serves only to build the name. The result of the load is not asked for,
        // because the file itself is copied whether or not it can be read as a measurement.
        TargetUtil::loadMeasurement(backupPath, &record, false);
        // A copy never replaces another: one that takes the name first (a second program on the
        // folder) leaves the next free one. The copy is written aside and moved in whole.
        constexpr int Attempts = 10;
        for (int attempt = 0; attempt < Attempts && copy.isEmpty(); ++attempt) {
            // The name is worked out anew in each turn, so it takes account of a file that
            // appeared since the last one. QFile::copy refuses an existing target, which is what
            // sends the loop round again.
            const QString candidate = folder + "/" + backupCopyName(folder, record);
            if (QFile::copy(backupPath, candidate))
                copy = candidate;
        }
        Zudiruv_FreeTarget(&record);
        if (!copy.isEmpty() && QFileInfo(copy).size() != QFileInfo(backupPath).size()) {
            QFile::remove(copy);
            copy.clear();
        }
    }
    if (copy.isEmpty()) {
        // The backup stays: it is the only copy of what was measured.
        writeLog("Error to create aborted measurement file", ErrorLogKind);
        return {};
    }
    // A backup that cannot be deleted is logged but does not make the call fail, since the copy
    // already holds the lines.
    if (!QFile::remove(backupPath))
        writeLog("Error: StepMeasureTarget could not delete temporary file currentMeasurement.bin", ErrorLogKind);
    return copy;
}

bool holdsMeasuredPatch(const QString& backupPath)
{
    ZudiruvTarget record{};
    const bool read = TargetUtil::loadMeasurement(backupPath, &record, false);
    const bool measured = !read || marksReadings(record);
    Zudiruv_FreeTarget(&record);
    return measured;
}

QString keptCopyNote(const QString& copyPath)
{
    return "The lines of an interrupted measurement were kept in " + copyPath;
}

QString keptCopyLogLine(const QString& copyPath)
{
    return "Aborted_Measurement_Kept=" + copyPath;
}

ResumePoint resumePoint(const ZudiruvTarget& t, bool columnsAreLines)
{
    ResumePoint point;
    const int lineCount = MeasuringLines::lineCount(t, columnsAreLines);
    // Without a row table the loop is not entered and the point stays at page 1 with no start
    // line. When all pages are finished it ends on the last page, also with start line -1.
    for (int page = 1; page <= t.Number_of_Pages && t.Row_Table; ++page) {
        point.page = page;
        // The last measured line: of rows the highest, of column scans the latest of the measured
        // columns' lines.
        int highestColumn = -1, highestRow = -1, lastColumnLine = -1;
        for (int column = 0; column < t.Patches_X; ++column)
            for (int row = 0; row < t.Patches_Y; ++row)
                if (t.Row_Table[(page - 1) * t.Patches_Y + row][column].Measured != 0) {
                    // The column is compared first, so highestRow is the last measured row of the
                    // rightmost column that has readings. With rows 0 to 3 measured out to column
                    // 9 and row 4 only to column 5, it is 3, and row 4 is measured again from its
                    // start.
                    if (column > highestColumn || (column == highestColumn && row > highestRow)) {
                        highestColumn = column;
                        highestRow = row;
                    }
                    lastColumnLine = std::max(lastColumnLine, MeasuringLines::columnOfLine(t, column));
                }
        const int last = columnsAreLines ? lastColumnLine : highestRow;
        if (last + 1 < lineCount)
            point.startLine = last + 1;
        if (last < lineCount - 1)
            break;
    }
    return point;
}

namespace {

UnfinishedRun& lastUnfinished()
{
    static UnfinishedRun run;
    return run;
}

} // namespace

void noteUnfinishedRun(const QString& job, const QDateTime& started)
{
    lastUnfinished() = {job, started};
}

void forgetUnfinishedRun()
{
    lastUnfinished() = {};
}

UnfinishedRun unfinishedRun()
{
    return lastUnfinished();
}

} // namespace InterruptedMeasurement
