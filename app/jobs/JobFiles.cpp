// Job files: version 4 XML (the only form written) and version 3 key=value text.
#include "jobs/Job.h"

#include "jobs/JobTargetHeader.h"
#include "foundation/GivenFile.h"
#include "foundation/JobFileName.h"
#include "foundation/Logs.h"
#include "jobcore/JobFileReader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "kandrel/settings.h"
#include "kandrel/target.h"

namespace {

// Files of the host are written as Windows text files.
QByteArray withCrLf(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Existing CRLF pairs are folded to LF first, or the second replace would turn them into CR CR
    // LF. So "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

// A path that is no job file by its form returns false without a log line; a job file that cannot
// be read is logged. The parsing itself is left to loadFrom.
bool Job::load(const QString& path, bool keepFolder)
{
    const JobFileForm form = jobFileFormOf(path);
    if (form == JobFileForm::None)
        return false;
    // Read from the descriptor that was checked: what is no regular file (a FIFO named like a job)
    // is never waited on.
    const std::optional<QByteArray> bytes = checkGivenFile(QFile::encodeName(path)).file.readAll();
    if (!bytes) {
        // The form picks only the reader named in the log here; loadFrom works it out again to
        // choose the parser.
        const QString reader = form == JobFileForm::Version3 ? QStringLiteral("ReadVersion3Job") : QStringLiteral("ReadVersion4Job");
        writeErrorLog(reader + QStringLiteral(": Cannot open job ") + path);
        return false;
    }
    return loadFrom(path, *bytes, keepFolder);
}

// Takes the job from bytes already in memory; the path serves for the form, the name, the folder
// and the log. A false result doesn't mean an untouched job: the name or target may already be
// replaced, and the hash is emptied.
bool Job::loadFrom(const QString& path, const QByteArray& bytes, bool keepFolder, QString* failure)
{
    const JobFileForm form = jobFileFormOf(path);
    if (form == JobFileForm::None)
        return false;
    const bool ok = form == JobFileForm::Version3 ? ReadVersion3Job(path, bytes, failure) : ReadVersion4Job(path, bytes, failure);
    measuringMode = Zudiruv_Get_MeasuringMode();
    // Rows the library may have allocated are never the job's, also after a failed read.
    releasePatchStorage();
    if (!ok) {
        hash.clear();
        return false;
    }
    // Hashed from the bytes as they were read, before the corrections below, so it describes the
    // file and not the job in memory.
    hash = md5Hex(bytes);
    if (target) {
        const int continuous = target->Continuous_Measurement_Mode;
        // Modes 4, 5 and 6 switch auto-recognition on, whatever the file says about it.
        if (continuous >= 4 && continuous <= 6)
            target->Use_AutoRecognition = 1;
        // A page beyond the last goes back to the first: page 5 of 3 becomes 1, while page 3 of 3
        // stays.
        if (target->Continuous_Measurement_Page > target->Number_of_Pages)
            target->Continuous_Measurement_Page = 1;
    }
    if (!keepFolder)
        folder = QFileInfo(path).absolutePath();
    return true;
}

namespace {

// The job could not be read for a reason of the system's, not of its content: logged, and said to
// the caller that asked.
void systemFailed(const QString& path, const std::string& cause, QString* failure)
{
    const QString said = QString::fromStdString(cause);
    writeErrorLog(QStringLiteral("Error: the job %1 could not be read: %2").arg(path, said));
    if (failure)
        *failure = said;
}

} // namespace

bool Job::ReadVersion3Job(const QString& path, const QByteArray& bytes, QString* failure)
{
    name = jobNameFromFile(path);
    isVersion3 = true;
    jobcore::ParsedTarget read = jobcore::parseTargetFile(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                          name.toStdString());
    if (!read.record) {
        writeErrorLog(QStringLiteral("ReadVersion3Job: Parsing job ") + path + QStringLiteral(" failed."));
        return false;
    }
    // release() gives up the record, so from here the job's target must be used, not read.record.
    // It is handed over before the two checks below, so a read that fails there still leaves the
    // new target on the job.
    setTarget(read.record.release());
    // Tested before the parse result, so that a system cause reaches the caller instead of being
    // logged as an invalid file.
    if (!read.failure.empty()) {
        systemFailed(path, read.failure, failure);
        return false;
    }
    if (!read.parsed) {
        writeErrorLog(QStringLiteral("Error: Invalid Job File <") + path + QStringLiteral(">."));
        return false;
    }
    // With a spot mode of 0 the kind keeps the value it had before the read.
    if (target->Spot_Measurement_Mode != 0)
        kind = 2;
    return true;
}

bool Job::ReadVersion4Job(const QString& path, const QByteArray& bytes, QString* failure)
{
    // The properties are appended further down, so those of an earlier read must go first.
    properties.clear();
    jobcore::Version4Rules rules;
    rules.header = jobTargetHeader;
    rules.cloudSettingsApart = true;
    jobcore::Version4Job read = jobcore::readVersion4(std::string_view(bytes.constData(), std::size_t(bytes.size())), rules);
    if (read.end == jobcore::Version4Job::End::NotXml) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Cannot read job ") + path);
        return false;
    }
    if (read.end == jobcore::Version4Job::End::ValueTooLong) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Job ") + path + QStringLiteral(" holds a value longer than any job holds."));
        return false;
    }
    if (read.end == jobcore::Version4Job::End::TargetUnread) {
        systemFailed(path, read.failure, failure);
        return false;
    }
    // A file without a type gets kind 3.
    kind = read.type ? jobTypeFromName(QString::fromStdString(*read.type)) : 3;
    name = jobNameFromFile(path);
    for (const auto& [key, value] : read.properties)
        properties.append({QString::fromStdString(key), QString::fromStdString(value)});
    // A target that did not parse is only logged here; its record is still taken over and reading
    // goes on.
    if (read.target && !read.targetParsed)
        writeErrorLog(QStringLiteral("Error: Invalid Job File <") + path + QStringLiteral(">."));
    if (read.target)
        setTarget(read.target.release());
    if (read.commandList) {
        commandList.clear();
        for (const std::string& command : *read.commandList)
            commandList.append(QString::fromStdString(command));
    }
    if (read.cloudSettings)
        cloudSettings().fromText(QString::fromStdString(*read.cloudSettings));

    // This end is checked late: name, kind and properties are already those of the file when it
    // fails.
    if (read.end == jobcore::Version4Job::End::EmptyTarget) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Parsing job ") + path + QStringLiteral(" failed."));
        return false;
    }
    if (!target)
        return false;
    // Only the key counts, in any letter case, and its value is ignored. If both keys are present,
    // the later one wins.
    for (const Property& p : std::as_const(properties)) {
        const QString lower = p.first.toLower();
        if (lower == QLatin1String("pos1"))
            target->Pos_Number = 1;
        else if (lower == QLatin1String("pos2"))
            target->Pos_Number = 2;
    }
    return true;
}

// Writes XML also for a job read from version 3 text. An empty path means the job's own file,
// named from its folder and name. The hash is emptied first and set again only once that own file
// is written, so it stays empty after a failure or a save to a given path.
bool Job::save(const QString& path, bool keepFolder, QString* failure)
{
    hash.clear();
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Job"));
    document.appendChild(root);
    auto addElement = [&](const QString& tag, const QString& text) {
        QDomElement e = document.createElement(tag);
        e.appendChild(document.createTextNode(text));
        root.appendChild(e);
    };
    addElement(QStringLiteral("Type"), jobTypeName(kind));
    setValue(QStringLiteral("JobName"), name);
    // The type was written above from the kind; a property of that name would add a second
    // element.
    for (const Property& p : std::as_const(properties))
        if (p.first != QLatin1String("Type"))
            addElement(p.first, p.second);
    if (target) {
        const QString text = targetToText();
        if (!text.isEmpty())
            addElement(QStringLiteral("ZudiruvTarget"), text);
    }
    // Every command ends with a newline, the last one too: "a" and "b" give "a\nb\n", which
    // withCrLf later turns into CRLF.
    if (!commandList.isEmpty())
        addElement(QStringLiteral("CommandList"), commandList.join('\n') + '\n');
    if (cloud)
        addElement(QStringLiteral("CloudSettings"), cloud->toText());

    const QString filePathToWrite = path.isEmpty() ? folder + '/' + name + QStringLiteral(".xml") : path;
    const QByteArray bytes = withCrLf(document.toString(1));
    // The old file stays until the new one is complete.
    QSaveFile file(filePathToWrite);
    // The order matters: commit runs only after a complete write, and without it QSaveFile drops
    // its temporary file. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        writeErrorLog(QStringLiteral("Save failed for job : ") + name + QStringLiteral(" (") + file.errorString() + ')');
        if (failure)
            *failure = file.errorString();
        return false;
    }
    if (path.isEmpty()) {
        hash = md5Hex(bytes);
        emit jobHashChanged(name);
    }
    if (!keepFolder)
        folder = QFileInfo(filePathToWrite).absolutePath();
    // Sent for both kinds of path, and only after the commit, so listeners find the complete file.
    emit filesWritten({filePathToWrite});
    return true;
}
