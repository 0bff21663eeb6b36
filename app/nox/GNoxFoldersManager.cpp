#include "nox/GNoxFoldersManager.h"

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

QStringList mirrorFolderNames(const QString& kindFolder)
{
    return QDir(kindFolder).entryList({QStringLiteral("Zudiruvnox-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder changed when it was modified after the stamp; a missing folder never did.
bool changedSince(const QString& folder, const QDateTime& stamp)
{
    const QFileInfo info(folder);
    return info.exists() && info.lastModified() > stamp;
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

void GNoxFoldersManager::WatcherTimerSlot()
{
    // Each folder compares with the stamps as the tick found them, so that two folders of one
    // group changed in the same period are both rescanned; the new stamps count from the tick's
    // start, so a change made while it runs is seen on the next one.
    const QDateTime tickStart = QDateTime::currentDateTime();
    const QDateTime jobsStamp = jobsChangedTime;
    const QDateTime listStamp = measurementsChangedTime;
    bool jobsChanged = false;
    bool listsChanged = false;
    const auto rescanJobs = [&](GJobsMeasurementsManager* manager, const QString& folder) {
        if (!changedSince(folder, jobsStamp))
            return;
        jobsChanged = true;
        manager->clear();
        manager->loadFolder(QDir(folder));
    };
    const auto rescanList = [&](GJobsMeasurementsManager* manager, const QString& folder) {
        if (!changedSince(folder, listStamp))
            return;
        listsChanged = true;
        manager->scanListFolder(folder);
    };

    const QString root = kindFolder();
    rescanJobs(localManager, root + QStringLiteral("/Template"));
    for (const QString& list : {QStringLiteral("Tolerances"), QStringLiteral("Measurements"), QStringLiteral("VLTReferences")})
        rescanList(localManager, root + '/' + list);
    for (const QString& name : mirrorFolderNames(root)) {
        GJobsMeasurementsManager* mirror = mirrors.value(name, nullptr);
        if (!mirror)
            continue;
        const QString folder = root + '/' + name;
        rescanJobs(mirror, folder + QStringLiteral("/Template"));
        for (const QString& list : ListFolders)
            rescanList(mirror, folder + '/' + list);
    }
    if (jobsChanged)
        jobsChangedTime = std::max(jobsChangedTime, tickStart);
    if (listsChanged)
        measurementsChangedTime = std::max(measurementsChangedTime, tickStart);
}
