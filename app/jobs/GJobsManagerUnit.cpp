// The jobs manager and the handheld unit: listings, marks, the sync decision and transfers.
#include "jobs/GJobsManager.h"

#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/GZudiruvNoxFS.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QThread>

#include <functional>

namespace {

// Removes every entry whose key is not a plain unit file name. `erase` returns the iterator after
// the removed entry, so only the branch that keeps an entry advances it.
void dropUnsafeEntries(QMap<QString, NoxFileInfo>& listing)
{
    for (auto it = listing.begin(); it != listing.end();) {
        if (GZudiruvNoxFS::isPlainUnitName(it.key())) {
            ++it;
            continue;
        }
        writeErrorLog(QStringLiteral("Unit listing entry refused, not a plain file name: ") + it.key());
        it = listing.erase(it);
    }
}

// Cuts at the last dot only: "A.spd.txt" gives "A.spd". A name without a dot comes back unchanged.
QString withoutLastSuffix(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// The name under which a job is filed in its folder and in `noxJobs`: a version 3 job "A" gives
// "A.txt", any other "A.xml". The job must not be null.
QString jobFileName(const Job* job)
{
    return job->name + (job->isVersion3 ? QStringLiteral(".txt") : QStringLiteral(".xml"));
}

// Unit names meet local names without regard to letter case; an exact match comes first.
template <typename Map>
auto findNoCase(Map& map, const QString& key)
{
    auto exact = map.find(key);
    if (exact != map.end())
        return exact;
    // Without an exact match the whole map is walked in key order, so of several keys that differ
    // only in case the first in that order wins.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it;
    return map.end();
}

// Hex digests may come in upper or lower case, so "AB12" equals "ab12". Two empty strings also
// count as equal.
bool sameMd5(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A file name inside a companion folder: the prefix word and its separator dropped, and only a
// plain file name accepted, so that a job cannot name a file outside the folder.
QString companionFileName(const QString& value, const QString& prefix)
{
    QString name = value;
    // The extra one drops the separator: "Tolerances/A.txt" loses 10 + 1 characters and leaves
    // "A.txt".
    if (name.startsWith(prefix))
        name = name.mid(prefix.size() + 1);
    if (!Utils::IsValidUnitName(name)) {
        // An empty value means the job names no companion file, so it is passed over without a log
        // entry. The caller gets an empty string in both cases and must not copy then.
        if (!value.isEmpty())
            writeErrorLog(QStringLiteral("copyJobToLocal: refused companion file ") + value);
        return {};
    }
    return name;
}

// Empties the listing and, with a unit connected, fills it from the unit's folder; entries that
// are no plain file names never enter it.
void readUnitListing(int kind, const QString& unitFolder, const QString& caller, QMap<QString, NoxFileInfo>& listing)
{
    // Cleared before the connection check, so that entries of an earlier connection do not outlive
    // it. An empty folder name or a failed listing also leaves the map empty.
    listing.clear();
    GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    if (!fs->unitConnected())
        return;
    writeInstrumentJobLog(kind, caller + QStringLiteral(" method is called."));
    QString reply;
    if (!unitFolder.isEmpty() && fs->listFolder(unitFolder, reply))
        fs->parseFolderListing(reply, listing);
    dropUnsafeEntries(listing);
}

} // namespace

// Rereads the unit's job listing and derives the flags of the held jobs from it. Entries that
// match a held job lose their `isNew` mark; the others keep the one they got when the listing was
// parsed. `isSyncNeeded` and `countNewOnNox` work on these marks later.
void GJobsManager::GetZudiruvNoxJobsInfo(int listedKind)
{
    readUnitListing(listedKind, GZudiruvNoxFS::jobFolder(listedKind), QStringLiteral("GetZudiruvNoxJobsInfo"), noxJobs);
    const bool mirror = isNoxMirror();
    // Every held job is reset first, whatever its kind, so a job that is gone from the unit does
    // not keep old flags. With no unit connected this reset is all that happens.
    for (Job* held : std::as_const(jobs)) {
        held->onUnit = false;
        emit held->jobSyncStateChanged();
        held->identicalToUnit = false;
        emit held->jobSyncStateChanged();
    }
    for (auto it = noxJobs.begin(); it != noxJobs.end(); ++it) {
        const auto found = findNoCase(jobs, withoutLastSuffix(it.key()));
        Job* held = found != jobs.end() ? found.value() : nullptr;
        // `PictalKind` matches held jobs of any kind; another kind matches only its own jobs.
        if (!held || !(listedKind == Utils::PictalKind || held->kind == listedKind))
            continue;
        // Only a mirror's jobs get the unit flags. In a local folder the entry still loses its new
        // mark, while the job's flags stay false.
        if (mirror) {
            held->onUnit = true;
            emit held->jobSyncStateChanged();
        }
        it->isNew = false;
        if (mirror) {
            held->identicalToUnit = sameMd5(it->md5, held->hash);
            emit held->jobSyncStateChanged();
        }
    }
}

// Rereads the unit's measurement listing and marks an entry new when the local folder lacks its
// file or holds it with other content. The comparison is by MD5 of the whole local file, not by
// date.
void GJobsManager::GetZudiruvNoxMeasurementsInfo(int listedKind)
{
    readUnitListing(listedKind, GZudiruvNoxFS::measurementFolder(listedKind),
                    QStringLiteral("GetZudiruvNoxMeasurementsInfo"), noxMeasurements);
    const QString local = measurementsFolder(true);
    const GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    for (auto it = noxMeasurements.begin(); it != noxMeasurements.end(); ++it) {
        QString name = it.key();
        // The unit's A.spd.txt is kept as A.spd.bin, its A.TMP as A.txt.
        if (name.endsWith(QLatin1String(".spd.txt"), Qt::CaseInsensitive))
            name = withoutLastSuffix(name) + QStringLiteral(".bin");
        else if (name.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive))
            name = withoutLastSuffix(name) + QStringLiteral(".txt");
        const QString path = Utils::ExistingFileNoCase(local, name);
        if (path.isEmpty()) {
            // A file missing here is not offered again if the same name with the same MD5 was
            // refused before; changed content on the unit makes it new again.
            it->isNew = !fs->refusedBefore(local, it->fileName, it->md5);
            continue;
        }
        QFile file(path);
        // A local file that exists but cannot be opened cannot be compared, and its entry is
        // treated as not new.
        if (!file.open(QIODevice::ReadOnly)) {
            it->isNew = false;
            continue;
        }
        it->isNew = !sameMd5(md5Hex(file.readAll()), it->md5);
    }
}

// Brings one job's flags in line with the listing already read, without asking the unit. An empty
// listing leaves the flags as they are. The match uses the full file name, so "A.xml" on the unit
// does not match a version 3 job "A", which is looked up as "A.txt".
void GJobsManager::matchWithNoxListing(Job* job)
{
    if (!job || noxJobs.isEmpty())
        return;
    const auto entry = findNoCase(noxJobs, jobFileName(job));
    if (entry != noxJobs.end()) {
        job->onUnit = true;
        job->identicalToUnit = sameMd5(job->hash, entry->md5);
        entry->isNew = false;
    } else {
        job->onUnit = false;
        job->identicalToUnit = false;
    }
    emit job->jobSyncStateChanged();
}

// Either pointer may be null when the caller does not want that count.
void GJobsManager::countNewOnNox(int* newJobs, int* newMeasurements) const
{
    const auto count = [](const QMap<QString, NoxFileInfo>& listing) {
        return int(std::count_if(listing.begin(), listing.end(), [](const NoxFileInfo& e) { return e.isNew; }));
    };
    if (newJobs)
        *newJobs = count(noxJobs);
    if (newMeasurements)
        *newMeasurements = count(noxMeasurements);
}

void GJobsManager::markNoxMeasurementsSeen(const QStringList& fileNames)
{
    for (const QString& name : fileNames) {
        // Exact lookup: the names must be spelled as in the unit's listing, and unknown ones are
        // ignored.
        auto it = noxMeasurements.find(name);
        if (it != noxMeasurements.end())
            it->isNew = false;
    }
}

// Decides from the last listing alone, so `GetZudiruvNoxJobsInfo` has to run first; an empty
// listing needs no sync. The first entry that needs a transfer ends the search.
bool GJobsManager::isSyncNeeded() const
{
    for (auto it = noxJobs.cbegin(); it != noxJobs.cend(); ++it) {
        if (it->isNew) {
            // A new entry whose file already lies in the folder, in any letter case, does not call
            // for a sync by itself.
            if (Utils::ExistingFileNoCase(folder, it.key()).isEmpty())
                return true;
            continue;
        }
        const auto found = findNoCase(jobs, withoutLastSuffix(it.key()));
        if (found == jobs.cend() || !found.value()) {
            // Marked as matched, yet no job of that name is held: fetch it again.
            qDebug() << "Wrong marker in zudiruvnox jobs list";
            return true;
        }
        if (!sameMd5(found.value()->hash, it->md5))
            return true;
    }
    return false;
}

// A folder is a mirror when its parent directory's name starts with "Zudiruvnox":
// ".../Zudiruvnox-123/Jobs" is one. `cleanPath` resolves the "..", since `dirName` would otherwise
// return the dots themselves.
bool GJobsManager::isNoxMirror() const
{
    return !folder.isEmpty() && QDir(QDir::cleanPath(folder + QStringLiteral("/.."))).dirName().startsWith(QLatin1String("Zudiruvnox"));
}

QString GJobsManager::noxSerialNumber() const
{
    if (!isNoxMirror())
        return {};
    // Skips the 10 letters of the prefix and one separator: "Zudiruvnox-123" gives "123".
    return QDir(QDir::cleanPath(folder + QStringLiteral("/.."))).dirName().mid(int(qstrlen("Zudiruvnox")) + 1);
}

// Enters a sent job in the listing as if the unit had just reported it, which spares a new
// listing. An entry under the same file name is replaced.
void GJobsManager::recordExport(const Job* job, const QString& localFile)
{
    NoxFileInfo entry;
    entry.fileName = jobFileName(job);
    entry.md5 = job->hash;
    entry.modified = QFileInfo(localFile).lastModified();
    entry.isNew = false;
    noxJobs.insert(entry.fileName, entry);
}

// Sends a job to the unit and then updates the books. A mirror marks its own job; a local manager
// records the export in the connected unit's mirror and fetches the job back into that mirror's
// folder.
void GJobsManager::exportJob(Job* job)
{
    GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    if (!job || !fs->unitConnected())
        return;
    // The synchronisation thread sends too: the transfers run in the caller's thread, the maps,
    // flags and jobs change in the GUI thread only.
    const bool guiThread = QThread::currentThread() == thread();
    // A blocking call from the GUI thread to itself would deadlock, hence the direct call. From
    // another thread the call must block, because the lambdas capture locals by reference and the
    // next step relies on their results. The GUI thread must therefore not wait for a thread that
    // is exporting.
    const auto inGuiThread = [this, guiThread](const std::function<void()>& work) {
        if (guiThread)
            work();
        else
            QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
    };
    // A failed send leaves listing and flags untouched.
    if (!fs->sendJob(job, this))
        return;
    const QString fileName = jobFileName(job);
    const QString localFile = folder + '/' + fileName;
    if (isNoxMirror()) {
        inGuiThread([&] {
            recordExport(job, localFile);
            job->onUnit = true;
            job->identicalToUnit = true;
            emit job->jobSyncStateChanged();
        });
        return;
    }
    GJobsManager* mirror = nullptr;
    inGuiThread([&] {
        auto* folders = GNoxFoldersManagerBase::lookup(noxFoldersManagerName());
        mirror = folders ? folders->connectedNoxManager() : nullptr;
        // Recorded before the copy comes back, because `takeUnitCopy` compares the loaded job with
        // this entry.
        if (mirror)
            mirror->recordExport(job, localFile);
    });
    if (!mirror)
        return;
    if (kind == Utils::VltKind)
        fs->copyVltFilesFromNox(mirror->tolerancesFolder(true), mirror->vltReferencesFolder(true));
    else if (kind == Utils::SpotKind)
        fs->copyColorLibrariesFromNox(mirror->colorLibraryFolder(true));
    fs->copyJobFromNox(kind, fileName, mirror->folder);
    inGuiThread([&] {
        mirror->takeUnitCopy(fileName);
        emit jobExportedFromLocal();
    });
}

// Takes over a job file that was just copied from the unit into this mirror's folder. A job not
// yet held is added; a held one is updated in place, so pointers to it stay valid.
void GJobsManager::takeUnitCopy(const QString& fileName)
{
    Job* held = jobs.value(jobNameFromFile(fileName), nullptr);
    if (!held) {
        addJobFile(folder + '/' + fileName);
        return;
    }
    // Loaded into a temporary first, so that a failed load leaves the held job as it was.
    Job loaded(folder);
    if (!loaded.load(folder + '/' + fileName, false))
        return;
    *held = loaded;
    // The flags are set after the assignment, so they hold whatever it copied.
    held->onUnit = true;
    const auto entry = findNoCase(noxJobs, fileName);
    held->identicalToUnit = entry != noxJobs.end() && sameMd5(entry->md5, held->hash);
    emit held->jobSyncStateChanged();
}

void GJobsManager::copyJobToLocal(Job* job)
{
    if (!job || !GZudiruvNoxFS::instance()->unitConnected())
        return;
    const QString fileName = jobFileName(job);
    const QString localFolder = Utils::GetTemplateFolder(job->kind);
    QDir().mkpath(localFolder);
    const QString target = localFolder + '/' + fileName;
    // `QFile::copy` does not overwrite, so an older local job has to go first. The companion files
    // below are not removed beforehand: one that already exists locally is kept.
    QFile::remove(target);
    QFile::copy(folder + '/' + fileName, target);
    if (job->kind != Utils::VltKind)
        return;
    QString value;
    job->getValue(QStringLiteral("VLTSettingsFile"), value);
    if (const QString tolerance = companionFileName(value, QStringLiteral("Tolerances")); !tolerance.isEmpty()) {
        Utils::EnsureFolder(Utils::GetVltFolder(), QStringLiteral("Tolerances"));
        QFile::copy(tolerancesFolder(true) + '/' + tolerance,
                    Utils::GetVltFolder() + QStringLiteral("/Tolerances/") + tolerance);
    }
    // Cleared so that the tolerance's name cannot pass for a reference if the job has no such
    // value.
    value.clear();
    job->getValue(QStringLiteral("VLTReferenceFile"), value);
    if (const QString reference = companionFileName(value, QStringLiteral("VLTReferences")); !reference.isEmpty())
        QFile::copy(vltReferencesFolder(true) + '/' + reference, Utils::GetVltReferencesFolder() + '/' + reference);
}

void GJobsManager::afterJobLoaded(Job* job)
{
    matchWithNoxListing(job);
}

void GJobsManager::afterJobDuplicated(Job* copy)
{
    if (isNoxMirror())
        exportJob(copy);
}

bool GJobsManager::pendingExportApplies(const QString& key) const
{
    // An empty pending name means nothing is waiting, so an empty key does not match it either.
    if (pendingExportName.isEmpty() || pendingExportName != key)
        return false;
    return isMirrorOfConnectedUnit();
}

// Compares the connected unit's serial number with the one in this folder's path. The empty check
// matters: `noxSerialNumber` returns an empty string outside a mirror, and two empty numbers would
// otherwise match.
bool GJobsManager::isMirrorOfConnectedUnit() const
{
    auto* folders = GNoxFoldersManagerBase::lookup(noxFoldersManagerName());
    return folders && !folders->serialNumber.isEmpty() && folders->serialNumber == noxSerialNumber();
}

// Refreshes the identical flag after a job's content changed. If no job of that name is held yet,
// the name is kept for `pendingExportApplies`.
void GJobsManager::JobHashChanged(QString jobName)
{
    Job* held = jobs.value(jobName, nullptr);
    if (!held) {
        pendingExportName = jobName;
        return;
    }
    // The signal may come from another `Job` object of the same name, whose hash is then the
    // current one. On a direct call `sender()` is null and the held hash stays.
    if (auto* from = qobject_cast<Job*>(sender()); from && from != held)
        held->hash = from->hash;
    const auto entry = noxJobs.constFind(jobFileName(held));
    if (entry != noxJobs.cend()) {
        held->identicalToUnit = sameMd5(entry->md5, held->hash);
        emit held->jobSyncStateChanged();
    }
}

// Renaming on the unit is a delete followed by a new export. `jobs` must already hold the job
// under its new name when this runs, since the export looks it up there.
void GJobsManager::JobNameWasChanged(QString oldFileName, QString newName)
{
    GZudiruvNoxFS::instance()->deleteJobFile(kind, oldFileName);
    if (Job* held = jobs.value(newName, nullptr))
        exportJob(held);
}
