// The job record: properties, copying, validation, the tool-tip text and renaming.
#include "jobs/Job.h"

#include "foundation/JobFileName.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kandrel/target.h"

namespace {

// <folder>/<rest> when `path` begins with `prefix` (case-sensitive), the folder made first.
QString resolveUnder(QString path, const QString& prefix, const QString& root)
{
    path.replace('\\', '/'); // jobs written on Windows name their files with "\"
    if (path.startsWith(prefix)) {
        Utils::EnsureFolder(root, prefix);
        path.replace(0, prefix.size(), root + '/' + prefix);
    }
    return path;
}

// Checks that a file exists and is readable; sets the error text of the first failure.
bool checkReadable(const QString& path, const QString& missingText, const QString& unreadableText,
                   QString& errorText)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        errorText = missingText.arg(info.absoluteFilePath());
        return false;
    }
    if (!info.isReadable()) {
        errorText = unreadableText.arg(info.absoluteFilePath());
        return false;
    }
    return true;
}

bool validateToleranceFile(const Job& job, const QString& property, const QString& kindRoot, QString& errorText)
{
    QString value;
    job.getValue(property, value);
    if (value.isEmpty()) {
        errorText = Job::tr("No tolerance file set.");
        return false;
    }
    return checkReadable(resolveUnder(value, QStringLiteral("Tolerances"), kindRoot),
                         Job::tr("The tolerance file does not exist: %1"),
                         Job::tr("The tolerance file is not readable: %1"), errorText);
}

} // namespace

Job::Job(const QString& folderPath)
    : name(tr("New Job"))
    , folder(folderPath)
{
}

Job::Job(const Job& other)
    : QObject(nullptr)
    , kind(other.kind)
    , commandList(other.commandList)
    , name(other.name)
    , isVersion3(other.isVersion3)
    , measuringMode(other.measuringMode)
    , properties(other.properties)
    , onUnit(other.onUnit)
    , identicalToUnit(other.identicalToUnit)
    , hash(other.hash)
    , folder(other.folder)
    , selectOnInsert(other.selectOnInsert)
{
    copyTargetFrom(other);
    if (other.cloud)
        cloud = std::make_unique<CloudSettings>(*other.cloud);
}

Job& Job::operator=(const Job& other)
{
    if (this == &other)
        return *this;
    isVersion3 = other.isVersion3;
    kind = other.kind;
    copyTargetFrom(other);
    name = other.name;
    measuringMode = other.measuringMode;
    properties = other.properties;
    commandList = other.commandList;
    onUnit = other.onUnit;
    hash = other.hash;
    emit jobHashChanged(name);
    folder = other.folder;
    selectOnInsert = other.selectOnInsert;
    identicalToUnit = other.identicalToUnit;
    emit jobSyncStateChanged();
    // A source without cloud settings leaves ours in place.
    if (other.cloud)
        cloud = std::make_unique<CloudSettings>(*other.cloud);
    return *this;
}

Job::~Job()
{
    emit aboutToBeDeleted(this);
    discardTarget(target);
}

ZudiruvTarget* Job::allocateTarget()
{
    return new ZudiruvTarget(); // value-initialised: all zero
}

void Job::freeTarget(ZudiruvTarget* record)
{
    if (!record)
        return;
    Zudiruv_FreeTarget(record);
    delete record;
}

void Job::setTarget(ZudiruvTarget* record)
{
    if (record == target)
        return;
    discardTarget(target);
    target = record;
}

void Job::discardTarget(ZudiruvTarget* record)
{
    if (!record)
        return;
    // The record's patch storage is never the job's: only the block goes. The device library may
    // still hold the block as its current target (a new job's record is made so), and the next
    // calibration would read the translucency settings of memory given back; freeing a record with
    // empty storage slots makes the library forget it and releases nothing else.
    clearAddressSlots(*record);
    Zudiruv_FreeTarget(record);
    delete record;
}

void Job::clearAddressSlots(ZudiruvTarget& record)
{
    record.Row_Table = nullptr;
    record.Heap = nullptr;
    record.Patch_Positions = nullptr;
    record.Patch_Position_Count = 0;
}

void Job::releaseRows(ZudiruvTarget& record)
{
    Zudiruv_FreeTarget(&record);
    clearAddressSlots(record);
}

void Job::copyTargetFrom(const Job& other)
{
    if (!other.target) {
        setTarget(nullptr);
        return;
    }
    auto* copy = allocateTarget();
    *copy = *other.target;
    clearAddressSlots(*copy);
    setTarget(copy);
}

void Job::releasePatchStorage()
{
    if (target)
        releaseRows(*target);
}

bool Job::getValue(const QString& propertyName, QString& value) const
{
    for (const Property& p : properties) {
        if (p.first == propertyName) {
            value = p.second;
            return true;
        }
    }
    return false;
}

bool Job::getEitherValue(const QString& first, const QString& second, QString& value) const
{
    return getValue(first, value) || getValue(second, value);
}

void Job::setValue(const QString& propertyName, const QString& value)
{
    for (Property& p : properties) {
        if (p.first == propertyName) {
            p.second = value;
            return;
        }
    }
    properties.append({propertyName, value});
}

bool Job::removeValue(const QString& propertyName)
{
    for (qsizetype i = 0; i < properties.size(); ++i) {
        if (properties[i].first == propertyName) {
            properties.removeAt(i);
            return true;
        }
    }
    return false;
}

CloudSettings& Job::cloudSettings()
{
    if (!cloud)
        cloud = std::make_unique<CloudSettings>();
    return *cloud;
}

void Job::setCloudSettings(const CloudSettings& settings)
{
    cloud = std::make_unique<CloudSettings>(settings);
}

void Job::createDefaultTarget()
{
    setTarget(allocateTarget());
    Zudiruv_ParseFile(target, nullptr);
    releasePatchStorage();
}

bool Job::validate(QString& errorText) const
{
    switch (kind) {
    case Utils::VltKind: {
        const QString vlt = Utils::GetVltFolder();
        if (target) {
            const QString reference = resolveUnder(Utils::ReadRecordText(target->Reference_File_Name),
                                                   QStringLiteral("References"), vlt);
            if (!checkReadable(reference, tr("The reference file does not exist: %1"),
                               tr("The reference file is not readable: %1"), errorText))
                return false;
        }
        QString vltReference;
        getValue(QStringLiteral("VLTReferenceFile"), vltReference);
        if (!vltReference.isEmpty()
            && !checkReadable(vlt + '/' + vltReference, tr("The VLT reference file does not exist: %1"),
                              tr("The VLT reference file is not readable: %1"), errorText))
            return false;
        return validateToleranceFile(*this, QStringLiteral("VLTSettingsFile"), vlt, errorText);
    }
    case Utils::PictalKind:
        return validateToleranceFile(*this, QStringLiteral("PQSettingsFile"), Utils::GetPictalFolder(), errorText);
    case Utils::SpotKind:
        if (commandList.isEmpty()) {
            errorText = tr("The job contains no command list.");
            return false;
        }
        return true;
    default:
        return true;
    }
}

QString Job::infoText() const
{
    auto property = [this](const char* key) {
        QString value;
        getValue(QString::fromLatin1(key), value);
        return value;
    };
    QString text = tr("Name: ") + name + '\n';
    text += tr("Measuring: ") + (measuringMode != 0 ? QStringLiteral("Reflection") : QStringLiteral("Transmission")) + '\n';
    if (target)
        text += tr("Patch count: ") + QString::number(target->Number_of_Patches) + '\n';
    if (kind == Utils::VltKind) {
        text += tr("VLT Reference File: ") + property("VLTReferenceFile") + '\n';
        text += tr("Tolerance Set : ") + property("VLTSettingsFile") + '\n';
    } else if (kind == Utils::PictalKind) {
        text += tr("Report type: ") + property("PQReportTemplate") + '\n';
        text += tr("Tolerance Set : ") + property("PQSettingsFile") + '\n';
    }
    return text;
}

QString Job::filePath() const
{
    return folder + '/' + name + (isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
}

bool Job::rename(const QString& newName, QString* failure)
{
    const QString oldName = name;
    const bool wasOnUnit = onUnit;
    if (newName == oldName)
        return false;
    if (renameAllowed && !renameAllowed(newName)) {
        if (failure)
            *failure = tr("A job with the same name already exists.");
        return false;
    }

    const QString extension = isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml");
    const QString oldPath = folder + '/' + oldName + extension;
    const QString newPath = folder + '/' + newName + extension;
    // Listeners hear of the rename only once the file carries the new name.
    QFile file(oldPath);
    if (!file.rename(newPath)) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    name = newName;
    emit jobNameHasChanged(oldName, newName);

    // Another program may have rewritten the file since the job was read: what the file holds now
    // moves under the new name, never the older copy held here. A file that no longer reads as a
    // job keeps its bytes, and the folder watcher lists it as it finds it.
    if (fileMd5Hex(newPath).compare(hash, Qt::CaseInsensitive) != 0 && !takeContentOf(newPath)) {
        writeErrorLog(QStringLiteral("Rename: the job file ") + newPath
                      + QStringLiteral(" was changed elsewhere and cannot be read as a job; it is renamed as it is."));
        emit filesWritten({oldPath});
        if (wasOnUnit)
            emit jobNameWasChanged(oldName + extension, newName);
        return true;
    }

    if (kind == Utils::VltKind) {
        const qsizetype underscore = newName.indexOf('_');
        setValue(QStringLiteral("VLTMedia"), underscore < 0 ? newName : newName.mid(underscore + 1));
    }
    const bool wasVersion3 = isVersion3;
    if (wasVersion3) {
        // Saved as XML below: the renamed text file would otherwise linger beside it as a second,
        // stale copy of the job.
        isVersion3 = false;
    }
    if (save(QString(), true) && wasVersion3)
        QFile::remove(newPath);
    // An older version-3 text the XML hid would list the old name again at the next reading.
    QStringList written{oldPath, newPath, filePath()};
    for (const QString& left : jobFilesOf(folder, oldName))
        if (QFile::remove(left))
            written << left;
    emit filesWritten(written);
    if (wasOnUnit)
        emit jobNameWasChanged(oldName + extension, newName);
    return true;
}

bool Job::takeContentOf(const QString& path)
{
    Job onDisk(folder);
    if (!onDisk.load(path, true))
        return false;
    // What relates the job to the unit's copy is the jobs manager's, not the file's.
    const bool unit = onUnit;
    const bool identical = identicalToUnit;
    *this = onDisk;
    onUnit = unit;
    identicalToUnit = identical;
    if (!onDisk.hasCloudSettings())
        cloud.reset();
    emit jobSyncStateChanged();
    emit jobPropertiesChanged();
    return true;
}

int jobTypeFromName(const QString& text)
{
    static const struct {
        const char* name;
        int kind;
    } kinds[] = {{"eSpotJob", 2}, {"eVLTJob", 4}, {"eImageQualityJob", 7}, {"eQualifyJob", 5}, {"eQualityControl", 6}};
    for (const auto& k : kinds)
        if (text == QLatin1String(k.name))
            return k.kind;
    return Utils::ChartKind;
}

QString jobTypeName(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("eSpotJob");
    case 4: return QStringLiteral("eVLTJob");
    case 5: return QStringLiteral("eQualifyJob");
    case 6: return QStringLiteral("eQualityControl");
    case 7: return QStringLiteral("eImageQualityJob");
    default: return QStringLiteral("eChartJob");
    }
}

QString jobNameFromFile(const QString& path)
{
    QString result = path;
    result.replace('\\', '/');
    result = result.mid(result.lastIndexOf('/') + 1);
    const qsizetype dot = result.lastIndexOf('.');
    return dot < 0 ? result : result.left(dot);
}

QStringList jobFilesOf(const QString& folder, const QString& name)
{
    QStringList files;
    if (name.isEmpty())
        return files;
    // Names are compared as text: a job name may hold '[', '*' or '?'.
    for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (isJobFileName(file) && jobNameFromFile(file) == name)
            files << folder + '/' + file;
    return files;
}

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString fileMd5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file))
        return {};
    return QString::fromLatin1(md5.result().toHex());
}
