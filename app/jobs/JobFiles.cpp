// Job files: version 4 XML (the only form written) and version 3 key=value text.
#include "jobs/Job.h"

#include "jobs/JobTargetHeader.h"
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

bool hasSuffix(const QString& path, const char* suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Files of the host are written as Windows text files.
QByteArray withCrLf(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

} // namespace

bool Job::load(const QString& path, bool keepFolder)
{
    if (!isJobFile(path))
        return false;
    bool ok;
    if (hasSuffix(path, ".txt")) {
        ok = ReadVersion3Job(path);
        if (ok)
            hash = fileMd5Hex(path);
    } else {
        ok = ReadVersion4Job(path);
    }
    measuringMode = Zudiruv_Get_MeasuringMode();
    // Rows the library may have allocated are never the job's, also after a failed read.
    releasePatchStorage();
    if (!ok) {
        hash.clear();
        return false;
    }
    if (target) {
        const int continuous = target->Continuous_Measurement_Mode;
        if (continuous >= 4 && continuous <= 6)
            target->Use_AutoRecognition = 1;
        if (target->Continuous_Measurement_Page > target->Number_of_Pages)
            target->Continuous_Measurement_Page = 1;
    }
    if (!keepFolder)
        folder = QFileInfo(path).absolutePath();
    return true;
}

bool Job::ReadVersion3Job(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        writeErrorLog(QStringLiteral("ReadVersion3Job: Cannot open job ") + path);
        return false;
    }
    name = jobNameFromFile(QFileInfo(path).absoluteFilePath());
    isVersion3 = true;
    jobcore::ParsedTarget read = jobcore::readVersion3(QFile::encodeName(path).toStdString());
    if (!read.record) {
        writeErrorLog(QStringLiteral("ReadVersion3Job: Parsing job ") + path + QStringLiteral(" failed."));
        return false;
    }
    setTarget(read.record.release());
    if (!read.parsed)
        return false;
    if (target->Spot_Measurement_Mode != 0)
        kind = 2;
    return true;
}

bool Job::ReadVersion4Job(const QString& path)
{
    properties.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Cannot open job ") + path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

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
    kind = read.type ? jobTypeFromName(QString::fromStdString(*read.type)) : 3;
    name = jobNameFromFile(path);
    for (const auto& [key, value] : read.properties)
        properties.append({QString::fromStdString(key), QString::fromStdString(value)});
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

    if (read.end == jobcore::Version4Job::End::EmptyTarget) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Parsing job ") + path + QStringLiteral(" failed."));
        return false;
    }
    if (!target)
        return false;
    for (const Property& p : std::as_const(properties)) {
        const QString lower = p.first.toLower();
        if (lower == QLatin1String("pos1"))
            target->Pos_Number = 1;
        else if (lower == QLatin1String("pos2"))
            target->Pos_Number = 2;
    }
    hash = md5Hex(bytes);
    return true;
}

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
    for (const Property& p : std::as_const(properties))
        if (p.first != QLatin1String("Type"))
            addElement(p.first, p.second);
    if (target) {
        const QString text = targetToText();
        if (!text.isEmpty())
            addElement(QStringLiteral("ZudiruvTarget"), text);
    }
    if (!commandList.isEmpty())
        addElement(QStringLiteral("CommandList"), commandList.join('\n') + '\n');
    if (cloud)
        addElement(QStringLiteral("CloudSettings"), cloud->toText());

    const QString filePathToWrite = path.isEmpty() ? folder + '/' + name + QStringLiteral(".xml") : path;
    const QByteArray bytes = withCrLf(document.toString(1));
    // The old file stays until the new one is complete.
    QSaveFile file(filePathToWrite);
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
    emit filesWritten({filePathToWrite});
    return true;
}
