// Job files: version 4 XML (the only form written) and version 3 key=value text.
#include "jobs/Job.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    bool ok;
    if (hasSuffix(path, ".txt")) {
        ok = ReadVersion3Job(path);
        if (ok)
            hash = fileMd5Hex(path);
    } else if (hasSuffix(path, ".xml")) {
        ok = ReadVersion4Job(path);
    } else {
        return false;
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
    setTarget(allocateTarget());
    if (!Zudiruv_ParseFile(target, QFile::encodeName(path).constData()))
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
    QDomDocument document;
    if (!document.setContent(bytes, false)) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Cannot read job ") + path);
        return false;
    }
    kind = 3;
    name = jobNameFromFile(path);

    bool emptyTarget = false;
    for (QDomElement root = document.firstChildElement(); !root.isNull() && !emptyTarget;
         root = root.nextSiblingElement()) {
        if (root.tagName() != QLatin1String("Job"))
            continue;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            const QString text = e.text();
            if (tag == QLatin1String("Type")) {
                kind = jobTypeFromName(text);
                setValue(QStringLiteral("Type"), text);
            } else if (tag == QLatin1String("ZudiruvTarget")) {
                if (text.isEmpty()) {
                    emptyTarget = true;
                    break;
                }
                setTarget(parseTargetText(text, properties));
            } else if (tag == QLatin1String("CommandList")) {
                static const QRegularExpression lineEnds(QStringLiteral("(\n)|(\r)|(\n\r)"));
                if (!text.isEmpty())
                    commandList = text.split(lineEnds, Qt::SkipEmptyParts);
            } else if (tag == QLatin1String("CloudSettings")) {
                if (!text.isEmpty())
                    cloudSettings().fromText(text);
            } else {
                properties.append({tag, text});
            }
        }
    }
    if (!emptyTarget) {
        if (!target)
            return false;
        for (const Property& p : std::as_const(properties)) {
            const QString lower = p.first.toLower();
            if (lower == QLatin1String("pos1"))
                target->Pos_Number = 1;
            else if (lower == QLatin1String("pos2"))
                target->Pos_Number = 2;
        }
    }
    if (emptyTarget) {
        writeErrorLog(QStringLiteral("ReadVersion4Job: Parsing job ") + path + QStringLiteral(" failed."));
        return false;
    }
    hash = md5Hex(bytes);
    return true;
}

bool Job::save(const QString& path, bool keepFolder)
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
        writeErrorLog(QStringLiteral("Save failed for job : ") + name);
        return false;
    }
    if (path.isEmpty()) {
        hash = md5Hex(bytes);
        emit jobHashChanged(name);
    }
    if (!keepFolder)
        folder = QFileInfo(filePathToWrite).absolutePath();
    return true;
}
