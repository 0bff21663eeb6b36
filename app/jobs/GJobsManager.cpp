// The jobs manager: loading and keeping the jobs of one folder.
#include "jobs/GJobsManager.h"

#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/MeasurementHeader.h"
#include "jobs/GZudiruvNoxFS.h"

#include "foundation/JobFileName.h"
#include "foundation/Logs.h"

#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <memory>

#include "kandrel/target.h"

namespace {

// Files of one name compete for one key: the XML form is the one the program writes.
int suffixRank(const QFileInfo& info)
{
    // With J.xml and J.txt in one folder the ranks are 0 and 1, so the XML file is loaded first
    // and the text file then finds the name held and is skipped. Files of neither form rank 2 and
    // come last.
    const JobFileForm form = jobFileFormOf(info.fileName());
    return form == JobFileForm::Version4 ? 0 : form == JobFileForm::Version3 ? 1 : 2;
}

} // namespace

QString jobKindRootFolder(int kind)
{
    switch (kind) {
    case Utils::SpotKind: return Utils::GetSpotFolder();
    case Utils::VltKind: return Utils::GetVltFolder();
    case Utils::QualifyKind: return Utils::GetQualifyFolder();
    case Utils::PictalKind: return Utils::GetPictalFolder();
    default: return Utils::GetChartFolder();
    }
}

GJobsManager::GJobsManager() = default;

GJobsManager::~GJobsManager()
{
    // Unlike clear(), this emits no jobToBeRemoved; whoever keeps pointers to the jobs has to drop
    // them when the manager itself is destroyed.
    qDeleteAll(jobs);
}

void GJobsManager::setFolder(int newKind, const QString& newFolder, bool force)
{
    // The kind is taken even when the early return below keeps the jobs. Without force, naming the
    // folder already held reads nothing again.
    kind = newKind;
    if (newFolder == folder && !force)
        return;
    // The old jobs go while folder still names their folder, so listeners to jobToBeRemoved can
    // still see where those jobs came from.
    clear();
    if (!newFolder.isEmpty() && !QDir(newFolder).exists())
        QDir().mkpath(newFolder);
    // A folder that does not exist and could not be made leaves folder empty and the manager
    // without jobs; the sibling folders then fall back to the kind's root folder.
    folder = !newFolder.isEmpty() && QDir(newFolder).exists() ? newFolder : QString();
    if (!folder.isEmpty())
        loadFolder(QDir(folder));
}

void GJobsManager::loadFolder(const QDir& dir)
{
    QList<QFileInfo> files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // The listing order of the file system is arbitrary: sort so that the same folder always
    // gives the same jobs.
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QString keyA = a.completeBaseName(), keyB = b.completeBaseName();
        if (keyA != keyB)
            return keyA < keyB;
        if (suffixRank(a) != suffixRank(b))
            return suffixRank(a) < suffixRank(b);
        // Last tie-break, for files equal in base name and rank. Without it their order, and so
        // which of them gets the key, could differ between readings.
        return a.fileName() < b.fileName();
    });
    loadJobFiles(files);
}

void GJobsManager::addJobFile(const QString& path)
{
    // The folders watcher is told before the load, so the program's own file is not taken for a
    // change from outside.
    takeOwnWrites({path});
    loadJobFiles({QFileInfo(path)});
}

void GJobsManager::loadJobFiles(const QList<QFileInfo>& files)
{
    for (const QFileInfo& info : files) {
        // The whole name before the extension, as the job names itself: "J" and "J.v2" are two jobs.
        const QString key = jobNameFromFile(info.fileName());
        // The first file of a name wins. A job already held is neither replaced nor read again, so
        // loading new files into a filled manager only adds jobs.
        if (jobs.contains(key))
            continue;
        // Asked before the insertion below, because inserting runs the unit side's code and the
        // listeners of jobInserted.
        const bool exportPending = pendingExportApplies(key);
        auto* loaded = new Job(folder);
        if (!loaded->load(info.absoluteFilePath(), false)) {
            // A file that does not read is passed over and the rest of the list still loads. The
            // job was never put in the map, so nothing else would free it.
            loaded->deleteLater();
            continue;
        }
        insertLoadedJob(key, loaded);
        if (exportPending) {
            exportJob(loaded);
            pendingExportName.clear();
        }
    }
}

bool GJobsManager::loadJob(const QString& path)
{
    return QFileInfo::exists(path) && loadJobBy(path, [](Job& job, const QString& absolute) { return job.load(absolute, false); });
}

bool GJobsManager::loadJobFrom(const QString& path, const QByteArray& bytes)
{
    return loadJobBy(path, [&bytes](Job& job, const QString& absolute) { return job.loadFrom(absolute, bytes, false); });
}

const CheckedFile* GJobsManager::givenMeasurementOpenAt(const QString& path) const
{
    // Both names are made absolute before they are compared, so a relative name and a full one for
    // the same file match. The pointer returned is to a member of this manager and is good only as
    // long as the manager lives.
    const bool named = !givenMeasurementFile.isEmpty()
        && QFileInfo(givenMeasurementFile).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    return named && givenMeasurementOpen.isOpen() ? &givenMeasurementOpen : nullptr;
}

bool GJobsManager::loadJobBy(const QString& path, const std::function<bool(Job&, const QString&)>& read)
{
    const QFileInfo info(path);
    const QString key = info.completeBaseName();
    // Checked before anything is read, so a held name costs no file access and the held job stays
    // as it is.
    if (jobs.contains(key))
        return false;
    auto* loaded = new Job(folder);
    if (!read(*loaded, info.absoluteFilePath())) {
        // No one has been given this job yet, so it can be deleted at once.
        delete loaded;
        return false;
    }
    insertLoadedJob(key, loaded);
    return true;
}

bool GJobsManager::addJob(Job* added)
{
    // On false the caller still owns the job; on true the map owns it and clear(), deleteJob() or
    // the destructor deletes it.
    if (!added || jobs.contains(added->name))
        return false;
    insertLoadedJob(added->name, added);
    return true;
}

void GJobsManager::insertLoadedJob(const QString& key, Job* loaded)
{
    // The map comes first, the signals next and jobInserted last, so a listener that looks the job
    // up by name finds it, connected and already matched with the unit.
    jobs.insert(key, loaded);
    // A rename to a name this folder already holds is refused before the file is touched.
    loaded->renameAllowed = [this, loaded](const QString& newName) {
        const Job* holder = jobs.value(newName, nullptr);
        // The job itself may hold the name, so renaming a job to its present name is not refused.
        return !holder || holder == loaded;
    };
    connect(loaded, &Job::jobHashChanged, this, &GJobsManager::JobHashChanged);
    connect(loaded, &Job::jobNameHasChanged, this, &GJobsManager::JobNameHasChanged);
    connect(loaded, &Job::jobNameWasChanged, this, &GJobsManager::JobNameWasChanged);
    connect(loaded, &Job::filesWritten, this, &GJobsManager::takeOwnWrites);
    // Jobs of every kind but Pictal take the second path, where the register method drops those
    // that are not VLT jobs.
    if (loaded->kind == Utils::PictalKind)
        registerPictalPrinterAndMedia(loaded);
    else
        registerVltPrinterAndMedia(loaded);
    afterJobLoaded(loaded);
    emit jobInserted(loaded);
}

namespace {

// The names a copy may take, in order: its own, then the same with " (2)", " (3)" and so on.
QString copyName(const QString& base, int number)
{
    // For the base "J", number 1 gives "J", 2 gives "J (2)" and 1000, the last one tried, gives "J
    // (1000)".
    return number == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(number);
}

const int copyNamesTried = 1000;

enum class CopyWritten { Written, NameTaken, Failed };

// Writes the copy's file under `target` only while no file holds that name, so that a file another
// instance of the program made meanwhile is never replaced. A version-4 copy is written from the
// job, so that its "JobName" is its own; a version-3 file names no job and is copied as it is.
CopyWritten writeCopyFile(Job& copy, const QString& sourcePath, const QString& target, QString& failure)
{
    if (copy.isVersion3) {
        QFile source(sourcePath);
        // QFile::copy never overwrites: it fails when the target exists, which is what the last
        // line of this function then looks for.
        if (source.copy(target))
            return CopyWritten::Written;
        failure = source.errorString();
    } else {
        // Written aside under a name of its own (not made beforehand, which would give the file
        // a private mode), then moved in.
        const QString aside = copy.folder + QStringLiteral("/.copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Nothing stands under the target name until the whole file is written, so a reader of the
        // folder never meets half a job there.
        if (!copy.save(aside, true, &failure))
            return CopyWritten::Failed;
        QFile written(aside);
        // QFile::rename also refuses an existing target. When it fails the file written aside is
        // removed, so no leftover stays in the folder.
        if (written.rename(target))
            return CopyWritten::Written;
        QFile::remove(aside);
        failure = written.errorString();
    }
    // A target that exists now means the name was taken between the caller's check and the write,
    // and the next number is worth trying. Otherwise the folder or the source is at fault and
    // another name would not help.
    return QFileInfo::exists(target) ? CopyWritten::NameTaken : CopyWritten::Failed;
}

} // namespace

Job* GJobsManager::duplicateJob(Job* source, std::unique_ptr<Job> copy, QString* failure)
{
    if (!source || !copy)
        return nullptr;
    const QString extension = source->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml");
    const QString sourcePath = source->folder + '/' + source->name + extension;
    copy->folder = source->folder;
    copy->isVersion3 = source->isVersion3;
    const QString base = copy->name;
    QString why;
    for (int number = 1; number <= copyNamesTried; ++number) {
        const QString name = copyName(base, number);
        // With J.xml on disk and a held job "J (2)", numbers 1 and 2 are skipped and the copy
        // becomes "J (3)".
        const QString target = copy->folder + '/' + name + extension;
        // Either form of a job file holds the name.
        if (jobs.contains(name) || QFileInfo::exists(copy->folder + '/' + name + QStringLiteral(".xml"))
            || QFileInfo::exists(copy->folder + '/' + name + QStringLiteral(".txt")))
            continue;
        // Set before the write, because a version-4 file takes its "JobName" from the job being
        // saved.
        copy->name = name;
        const CopyWritten written = writeCopyFile(*copy, sourcePath, target, why);
        if (written == CopyWritten::NameTaken) {
            // Losing a name to another writer is no failure in itself. Its text must not be
            // reported if the names later run out.
            why.clear();
            continue;
        }
        if (written == CopyWritten::Failed)
            break;
        // Taken from the finished file, so the hash stands for what is on disk and not for the
        // source job's file.
        copy->hash = fileMd5Hex(target);
        // From here the map owns the copy. On every earlier return the unique_ptr deletes it.
        Job* added = copy.release();
        takeOwnWrites({target});
        insertLoadedJob(name, added);
        afterJobDuplicated(added);
        return added;
    }
    // An empty reason is what the loop leaves when it has gone through every name without a write
    // failing.
    if (failure)
        *failure = why.isEmpty() ? tr("Every name from \"%1\" to \"%2\" is taken.").arg(base, copyName(base, copyNamesTried))
                                 : why;
    return nullptr;
}

void GJobsManager::clear()
{
    // The map is emptied before the signals go out, so a listener that looks a job up no longer
    // finds it, and changes a listener makes to the map cannot upset this loop. Each job is
    // deleted straight after its signal, so its pointer must be dropped while the signal is
    // handled.
    const auto held = jobs;
    jobs.clear();
    for (Job* j : held) {
        emit jobToBeRemoved(j);
        delete j;
    }
}

void GJobsManager::deleteJob(Job* job, bool unitJob, bool unitReference, bool unitMeasurements, bool local)
{
    if (!job)
        return;
    const QString fileName = job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
    GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    // Without a connected unit this whole block is passed over, and the local part below still
    // runs.
    if (fs->unitConnected()) {
        if (unitJob) {
            fs->deleteJobFile(job->kind, fileName);
            noxJobs.remove(fileName);
        }
        if (unitReference)
            fs->deleteReferenceFile(job->kind, fileName);
        if (unitMeasurements)
            for (const QString& removed : fs->deleteMeasurementFiles(job->kind, job->name, noxMeasurements))
                noxMeasurements.remove(removed);
    }
    if (!local) {
        // The job stays held here, so only its marks about the unit change, and its views are told
        // to redraw them.
        if (unitJob) {
            job->onUnit = false;
            job->identicalToUnit = false;
            emit job->jobSyncStateChanged();
        }
        return;
    }
    // Every file the job is read from goes, or the next reading of the folder lists it again from
    // an older version-3 text left beside its XML.
    QStringList removed;
    // Only files really removed are listed, since the watcher is told of these paths as the
    // program's own changes.
    for (const QString& file : jobFilesOf(folder, job->name))
        if (QFile::remove(file))
            removed << file;
    // Must run while the job is still held and alive: its values name the reference, and the other
    // held jobs are searched for the same one.
    if (job->kind == Utils::VltKind)
        if (const QString reference = removeVltReference(job); !reference.isEmpty())
            removed << reference;
    // The unit still has the job and this folder no longer does, so it counts as new on the unit
    // again.
    if (!unitJob && noxJobs.contains(fileName))
        noxJobs[fileName].isNew = true;
    takeOwnWrites(removed);
    // Found by pointer and not by the job's name, so the right entry goes even if key and name
    // should differ.
    jobs.remove(jobs.key(job));
    emit jobToBeRemoved(job);
    // Deletion waits for the event loop, so a caller or listener still working with the job can
    // finish.
    job->deleteLater();
}

QString GJobsManager::removeVltReference(const Job* job)
{
    QString reference, type;
    job->getValue(QStringLiteral("VLTReferenceFile"), reference);
    job->getValue(QStringLiteral("ReferenceType"), type);
    // A job without a reference, or one whose reference type is "3", leaves the references folder
    // untouched.
    if (reference.isEmpty() || type == QLatin1String("3"))
        return {};
    // Duplicates share their reference: it goes only with the last job that names it.
    for (const Job* other : std::as_const(jobs)) {
        QString otherReference;
        if (other != job && other->getValue(QStringLiteral("VLTReferenceFile"), otherReference) && otherReference == reference)
            return {};
    }
    const QString referencesFolder = vltReferencesFolder(true);
    // Names may be written with Windows separators: "VLTReferences\a.bin" becomes
    // "VLTReferences/a.bin" here and then a.bin in this manager's references folder. A bare
    // "a.bin" leads to the same file.
    const QString named = QString(reference).replace('\\', '/');
    QString path = named;
    if (path.startsWith(QLatin1String("VLTReferences")))
        path.replace(0, int(qstrlen("VLTReferences")), referencesFolder);
    else if (QFileInfo(path).isRelative())
        path = referencesFolder + '/' + path;
    // A job file is outside data: its reference may only name a file of the references folder.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The closing slash matters: without it a neighbouring folder such as "VLTReferencesOld" would
    // pass the prefix test. Canonical paths have links and ".." resolved, so neither can lead out
    // of the folder unnoticed.
    const QString inside = QDir(referencesFolder).canonicalPath() + '/';
    // The canonical path is empty when the file does not exist, so a missing reference also ends
    // here with a log entry. An absolute name is refused even if it points into the folder.
    if (QFileInfo(named).isAbsolute() || canonical.isEmpty() || !canonical.startsWith(inside)) {
        writeErrorLog(QStringLiteral("deleteJob: reference file left in place, not inside the references folder: ")
                      + reference);
        return {};
    }
    QFile::remove(canonical);
    return canonical;
}

void GJobsManager::deletePrinter(const QString& printer)
{
    // An empty name would match the jobs that have no printer set and delete them all.
    if (printer.isEmpty())
        return;
    // Collected first, because deleteJob() takes entries out of the map this loop runs over.
    QList<Job*> named;
    for (Job* j : std::as_const(jobs)) {
        QString value;
        j->getValue(j->kind == Utils::PictalKind ? QStringLiteral("PQPrinter") : QStringLiteral("VLTPrinter"), value);
        if (value == printer)
            named.append(j);
    }
    // The jobs go from the unit, with their measurements, and from this folder; references on the
    // unit stay.
    for (Job* j : named)
        deleteJob(j, true, false, true, true);
}

void GJobsManager::registerVltPrinterAndMedia(Job* j)
{
    if (j && j->kind == Utils::VltKind)
        registerPrinterAndMedia(j, QStringLiteral("VLTPrinter"), QStringLiteral("VLTMedia"));
}

void GJobsManager::registerPictalPrinterAndMedia(Job* j)
{
    if (j && j->kind == Utils::PictalKind)
        registerPrinterAndMedia(j, QStringLiteral("PQPrinter"), QStringLiteral("PQMedia"));
}

void GJobsManager::registerPrinterAndMedia(Job* j, const QString& printerKey, const QString& mediaKey)
{
    QString printer, medium;
    j->getValue(printerKey, printer);
    j->getValue(mediaKey, medium);
    // Each name is listed and announced once, however many jobs share it.
    if (!printers.contains(printer)) {
        printers.append(printer);
        emit printerInserted(printer);
    }
    if (!media.contains(medium)) {
        media.append(medium);
        emit mediaInserted(medium);
    }
}

QString GJobsManager::siblingsRoot() const
{
    // For the job folder /data/Spot/Jobs this is /data/Spot, which makes the measurements folder
    // /data/Spot/Measurements.
    return folder.isEmpty() ? jobKindRootFolder(kind) : QDir::cleanPath(folder + QStringLiteral("/.."));
}

QString GJobsManager::siblingFolder(const QString& name, bool create) const
{
    // Here create has no effect: the path is returned whether or not the folder exists.
    if (folder.isEmpty())
        return jobKindRootFolder(kind) + '/' + name;
    const QString path = QDir::cleanPath(siblingsRoot() + '/' + name);
    if (create && !QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

QString GJobsManager::measurementsFolder(bool create) const { return siblingFolder(QStringLiteral("Measurements"), create); }
QString GJobsManager::vltReferencesFolder(bool create) const { return siblingFolder(QStringLiteral("VLTReferences"), create); }
QString GJobsManager::colorLibraryFolder(bool create) const { return siblingFolder(QStringLiteral("Colorlibrary"), create); }
QString GJobsManager::tolerancesFolder(bool create) const { return siblingFolder(QStringLiteral("Tolerances"), create); }

QString GJobsManager::noxFoldersManagerName() const
{
    switch (kind) {
    case Utils::SpotKind: return QStringLiteral("SpotNoxFoldersManager");
    case Utils::ChartKind: return QStringLiteral("ChartNoxFoldersManager");
    case Utils::VltKind: return QStringLiteral("VLTNoxFoldersManager");
    case Utils::PictalKind: return QStringLiteral("PictalNoxFoldersManager");
    // Other kinds, Qualify among them, get an empty name.
    default: return {};
    }
}

void GJobsManager::JobNameHasChanged(QString oldName, QString newName)
{
    Job* renamed = jobs.value(oldName, nullptr);
    if (renamed) {
        if (jobs.contains(newName)) {
            // The job has already changed its own name when this runs. On a clash the old name is
            // put back, so that name and key stay the same and the job holding the new name keeps
            // its entry.
            renamed->name = oldName;
        } else {
            jobs.remove(oldName);
            jobs.insert(newName, renamed);
            // Emitted after the map has the new key, so listeners can look the job up by its new
            // name.
            emit jobNameHasChanged(oldName, newName);
        }
    }
}

void GJobsManager::takeOwnWrites(const QStringList& paths)
{
    // Does nothing when no folders manager is registered under this kind's name.
    if (auto* folders = GNoxFoldersManagerBase::lookup(noxFoldersManagerName()))
        folders->takeOwnWrites(paths);
}

namespace {

GJobsManager::MeasurementLoader& installedLoader()
{
    // One loader serves all managers. As a local static it is made on first use, so it can be
    // installed at any point of the program's start.
    static GJobsManager::MeasurementLoader loader;
    return loader;
}

} // namespace

void GJobsManager::setMeasurementLoader(MeasurementLoader loader)
{
    installedLoader() = std::move(loader);
}

bool GJobsManager::hasMeasurementLoader()
{
    return bool(installedLoader());
}

bool GJobsManager::readMeasurementHeader(const QString& name, QMap<QString, QString>* values, QString* referenceFile,
                                         QString* measurementDate, bool* hasVltReference,
                                         QString* measurementCondition) const
{
    // Every output may be null. On failure the pairs come back empty, while the other outputs keep
    // what the caller had in them.
    if (values)
        values->clear();
    // Asking for the folder with true creates it if missing, even though this method only reads.
    const QString path = measurementsFolder(true) + '/' + name + QStringLiteral(".bin");
    const MeasurementLoader& load = installedLoader();
    // With no loader installed the answer is the same as for a missing file.
    if (!load || !QFileInfo::exists(path))
        return false;
    // The record is released by its own free function on every return, including a failed load.
    std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)> record(Job::allocateTarget(), Job::freeTarget);
    Zudiruv_ParseFile(record.get(), nullptr);
    Zudiruv_FreeTarget(record.get());
    if (!load(path, record.get()))
        return false;
    const QString makerInformation = Utils::ReadRecordText(record->Job_Text);
    // Parsed into a local map, because the VLT reference below is looked up in it even when the
    // caller wants no pairs.
    QMap<QString, QString> pairs;
    parseMakerInformation(makerInformation, pairs);
    if (values)
        *values = pairs;
    if (referenceFile)
        *referenceFile = Utils::ReadRecordText(record->Reference_File_Name);
    if (measurementDate)
        *measurementDate = Utils::ReadRecordText(record->Created_Text);
    // A key that is present with an empty value counts as no reference.
    if (hasVltReference)
        *hasVltReference = !pairs.value(QStringLiteral("VLTReferenceFile")).isEmpty();
    if (measurementCondition)
        *measurementCondition = measurementConditionOf(makerInformation);
    return true;
}
