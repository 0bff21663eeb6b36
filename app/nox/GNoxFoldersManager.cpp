#include "nox/GNoxFoldersManager.h"

#include "nox/FolderSignature.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GZudiruvNoxFS.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include "kandrel/settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList ListFolders = {QStringLiteral("Tolerances"), QStringLiteral("Measurements"),
                                 QStringLiteral("VLTReferences"), QStringLiteral("Colorlibrary")};

// The prefix is compared by hand, as a name filter would compare it (case ignored): a filter is a
// pattern compiled at its first use, and this listing runs as the first window is made.
QStringList mirrorFolderNames(const QString& kindFolder)
{
    QStringList names = QDir(kindFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeIf([](const QString& name) { return !name.startsWith(QLatin1String("Zudiruvnox-"), Qt::CaseInsensitive); });
    return names;
}

// A watched folder changed when its name no longer holds what the watcher saw there last (another
// folder or none: moved, copied or restored under the name, replaced by a file, removed), or holds
// other files than seen: one added or removed, or changed in size or times in either direction,
// whatever those times say (a file server whose clock lags, or a file system that keeps times to
// 2 s, gives another program's change a time before the last look). The program's own writes are
// in what was seen, file by file, so they never count and never hide a change beside them. Without
// an earlier look, the stamp alone decides.
bool changedSince(const FolderSignature& now, const FolderSignature* seen, const QDateTime& stamp)
{
    if (seen)
        return !seen->sameListing(now);
    return now.isFolder() && now.latestChange > stamp;
}

} // namespace

GNoxFoldersManager::GNoxFoldersManager(std::function<QString()> unitSerial)
    : unitSerial_(std::move(unitSerial))
{
    if (!unitSerial_)
        unitSerial_ = [] { return QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2()); };
    localManager = new GJobsMeasurementsManager;
    jobsChangedTime = measurementsChangedTime = QDateTime::currentDateTime();
    watcher.setInterval(15000);
    connect(&watcher, &QTimer::timeout, this, &GNoxFoldersManager::WatcherTimerSlot);
    watcher.start();
}

GNoxFoldersManager::~GNoxFoldersManager()
{
    watcher.stop();
    delete localManager;
    localManager = nullptr;
    reset();
}

QString GNoxFoldersManager::kindFolder() const
{
    return Utils::GetJobTypeFolder(kind);
}

bool GNoxFoldersManager::unitConnected() const
{
    return GZudiruvNoxFS::instance()->unitConnected();
}

QString GNoxFoldersManager::connectedSerial() const
{
    return unitSerial_();
}

void GNoxFoldersManager::init(int jobKind)
{
    kind = jobKind;
    const QString root = kindFolder();
    // Seen before they are read: whatever changes while they are read differs at the next tick.
    lookAtFolders(watchedFolders());
    localManager->setFolder(kind, root + QStringLiteral("/Template"), false);
    for (const QString& list : ListFolders)
        localManager->scanListFolder(root + '/' + list);
    if (commandLineRun) {
        QDir().mkpath(QDir::cleanPath(jobKindRootFolder(kind) + QStringLiteral("/Measurements")));
        return;
    }
    listMirrorFolders();
    if (serialNumber.isEmpty() && unitConnected())
        InstrumentConnectionEnd(true);
    qDebug() << "start scan";
}

void GNoxFoldersManager::reset()
{
    for (GJobsMeasurementsManager* mirror : std::as_const(mirrors))
        mirror->deleteLater();
    mirrors.clear();
    serialNumber.clear();
    seenFolders.clear();
}

void GNoxFoldersManager::listMirrorFolders()
{
    for (const QString& name : mirrorFolderNames(kindFolder()))
        addMirror(name);
}

void GNoxFoldersManager::addMirror(const QString& folderName)
{
    const QString folder = kindFolder() + '/' + folderName;
    auto* mirror = new GJobsMeasurementsManager;
    lookAtFolders(mirrorFolders(mirror, folder));
    mirror->setFolder(kind, folder + QStringLiteral("/Template"), true);
    mirror->scanListFolder(folder);
    if (GJobsMeasurementsManager* old = mirrors.value(folderName, nullptr))
        old->deleteLater();
    mirrors.insert(folderName, mirror);
    emit jobManagerAdded(folderName, mirror);
}

GJobsManager* GNoxFoldersManager::connectedNoxManager() const
{
    if (!unitConnected())
        return nullptr;
    for (GJobsMeasurementsManager* mirror : mirrors)
        if (mirror->noxSerialNumber() == serialNumber)
            return mirror;
    return nullptr;
}

bool GNoxFoldersManager::isKnownNox() const
{
    if (!unitConnected())
        return true;
    const QString serial = connectedSerial();
    if (!isUsableSerial(serial))
        return false;
    return QFileInfo(kindFolder() + '/' + mirrorFolderName(serial)).isDir();
}

void GNoxFoldersManager::createNoxFolder()
{
    if (!unitConnected())
        return;
    const QString serial = connectedSerial();
    if (!isUsableSerial(serial)) {
        writeErrorLog(QStringLiteral("No mirror folder for a unit whose serial number cannot name a folder: ") + serial);
        return;
    }
    const QString name = mirrorFolderName(serial);
    const QString folder = kindFolder() + '/' + name;
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        return;
    QDir().mkpath(folder + QStringLiteral("/Measurements"));
    if (kind == Utils::VltKind) {
        QDir().mkpath(folder + QStringLiteral("/VLTReferences"));
        QDir().mkpath(folder + QStringLiteral("/Tolerances"));
        // The unit's own tolerance sets win: a local set of the same name is not copied over one.
        const QString mirrorTolerances = Utils::GetVltFolder() + '/' + name + QStringLiteral("/Tolerances");
        const QDir localTolerances(Utils::GetVltFolder() + QStringLiteral("/Tolerances"));
        if (QFileInfo(mirrorTolerances).isDir())
            for (const QString& file : localTolerances.entryList({QStringLiteral("*.xml")}, QDir::Files))
                QFile::copy(localTolerances.filePath(file), mirrorTolerances + '/' + file);
    }
    QDir().mkpath(folder + QStringLiteral("/Template"));
    addMirror(name);
    clearLocalListings();
    emit instrumentConnectionEnd(mirrorFolderName(serialNumber), true);
}

bool GNoxFoldersManager::requestSync(bool create)
{
    if (create)
        createNoxFolder();
    const bool known = isKnownNox();
    if (known)
        emit startSync(create);
    return known;
}

void GNoxFoldersManager::scanLocalFolder(const QString& folder)
{
    localManager->scanListFolder(folder);
}

void GNoxFoldersManager::addPrinters(const QStringList& names)
{
    for (const QString& name : names) {
        if (localManager->printers.contains(name))
            continue;
        localManager->printers.append(name);
        emit localManager->printerInserted(name);
    }
}

void GNoxFoldersManager::clearLocalListings()
{
    localManager->noxJobs.clear();
    localManager->noxMeasurements.clear();
    emit localManager->noxInfoForLocal(-1, -1);
}

void GNoxFoldersManager::InstrumentConnectionEnd(bool connected)
{
    if (unitConnected()) {
        const QString serial = connectedSerial();
        if (!isUsableSerial(serial)) {
            // Its name would become a folder path: the unit gets neither mirror nor tab.
            writeErrorLog(QStringLiteral("Handheld unit ignored, its serial number cannot name a folder: ") + serial);
            serialNumber.clear();
            return;
        }
        serialNumber = serial;
        if (!isKnownNox()) {
            localManager->GetZudiruvNoxJobsInfo(kind);
            localManager->GetZudiruvNoxMeasurementsInfo(kind);
            emit localManager->noxInfoForLocal(int(localManager->noxJobs.size()), int(localManager->noxMeasurements.size()));
            localManager->noxJobs.clear();
            localManager->noxMeasurements.clear();
        }
        emit instrumentConnectionEnd(mirrorFolderName(serialNumber), true);
        return;
    }
    emit instrumentConnectionEnd(mirrorFolderName(serialNumber), connected);
    serialNumber.clear();
    if (!connected)
        clearLocalListings();
}

QList<GNoxFoldersManager::WatchedFolder> GNoxFoldersManager::mirrorFolders(GJobsMeasurementsManager* mirror,
                                                                          const QString& folder) const
{
    QList<WatchedFolder> watched{{mirror, folder + QStringLiteral("/Template"), true}};
    for (const QString& list : ListFolders)
        watched.append({mirror, folder + '/' + list, false});
    return watched;
}

QList<GNoxFoldersManager::WatchedFolder> GNoxFoldersManager::watchedFolders() const
{
    const QString root = kindFolder();
    QList<WatchedFolder> watched{{localManager, root + QStringLiteral("/Template"), true}};
    for (const QString& list : {QStringLiteral("Tolerances"), QStringLiteral("Measurements"), QStringLiteral("VLTReferences")})
        watched.append({localManager, root + '/' + list, false});
    // Every mirror with a jobs manager, also one whose folder is gone: its lists empty with it.
    for (auto it = mirrors.cbegin(); it != mirrors.cend(); ++it)
        watched += mirrorFolders(it.value(), root + '/' + it.key());
    return watched;
}

void GNoxFoldersManager::lookAtFolders(const QList<WatchedFolder>& folders)
{
    for (const WatchedFolder& watched : folders)
        seenFolders.insert(watched.path, FolderSignature::of(watched.path));
}

void GNoxFoldersManager::takeOwnWrites(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo file(path);
        const QString folder = file.absolutePath();
        for (auto seen = seenFolders.begin(); seen != seenFolders.end(); ++seen)
            if (seen.value().isFolderAt(folder))
                seen.value().retakeFile(folder, file.fileName());
    }
}

void GNoxFoldersManager::WatcherTimerSlot()
{
    // Not bound to a kind yet: there is no folder to watch.
    if (kindFolder().isEmpty())
        return;
    // Each folder compares with the stamps as the tick found them, so that two folders of one
    // group changed in the same period are both rescanned; the new stamps count from the tick's
    // start, so a change made while it runs is seen on the next one.
    const QDateTime tickStart = QDateTime::currentDateTime();
    const QDateTime jobsStamp = jobsChangedTime;
    const QDateTime listStamp = measurementsChangedTime;
    bool jobsChanged = false;
    bool listsChanged = false;
    for (const WatchedFolder& watched : watchedFolders()) {
        const FolderSignature now = FolderSignature::of(watched.path);
        const auto seen = seenFolders.constFind(watched.path);
        const bool changed = changedSince(now, seen == seenFolders.cend() ? nullptr : &seen.value(),
                                          watched.jobs ? jobsStamp : listStamp);
        seenFolders.insert(watched.path, now);
        if (!changed)
            continue;
        if (watched.jobs) {
            jobsChanged = true;
            reloadJobs(watched.manager, watched.path, now.isFolder());
        } else {
            listsChanged = true;
            watched.manager->scanListFolder(watched.path);
        }
    }
    if (jobsChanged)
        jobsChangedTime = std::max(jobsChangedTime, tickStart);
    if (listsChanged)
        measurementsChangedTime = std::max(measurementsChangedTime, tickStart);
}

void GNoxFoldersManager::reloadJobs(GJobsMeasurementsManager* manager, const QString& folder, bool present)
{
    // The list of a command-line run holds the job given, not the folder's.
    if (manager->commandLineRun)
        return;
    manager->clear();
    if (!present)
        return;
    // A folder that could not be made when the manager was bound is its folder now that it is there.
    manager->folder = folder;
    manager->loadFolder(QDir(folder));
}
