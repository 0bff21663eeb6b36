#include "jobs/GCopyJobsFromNoxThread.h"

#include "jobs/GZudiruvNoxFS.h"

#include "foundation/GEvent.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include <QMetaObject>

GCopyJobsFromNoxThread::GCopyJobsFromNoxThread(QObject* parent)
    : GThread(parent)
{
}

void GCopyJobsFromNoxThread::run()
{
    rejected = false;
    copyFromNox();
}

void GCopyJobsFromNoxThread::SyncRejected()
{
    rejected = true;
    GZudiruvNoxFS::instance()->cancel = true;
}

void GCopyJobsFromNoxThread::copyFromNox()
{
    GZudiruvNoxFS* fs = GZudiruvNoxFS::instance();
    copiedMeasurements.clear();
    localMeasurementNames.clear();
    fs->cancel = false;
    emit syncStarted();

    GJobsManager* target = manager.data();
    if (target) {
        // What the starter copied from the manager's listings decides; the manager's maps and jobs
        // are read here only through these copies and its hashes, which change in the GUI thread
        // only between runs.
        QList<NoxFileInfo> jobsToCopy;
        QMap<QString, QString> heldHashes;
        QMetaObject::invokeMethod(
            target, [&] {
                for (auto it = target->jobs.cbegin(); it != target->jobs.cend(); ++it)
                    heldHashes.insert(it.key(), it.value() ? it.value()->hash : QString());
            },
            Qt::BlockingQueuedConnection);
        for (const NoxFileInfo& entry : std::as_const(jobEntries)) {
            // A job named in another encoding than the unit's cannot be fetched, now or later.
            if (!GZudiruvNoxFS::isUsableUnitName(entry.fileName)) {
                fs->noteUnusableName(entry.fileName);
                continue;
            }
            const QString name = entry.fileName.left(entry.fileName.lastIndexOf('.') < 0 ? entry.fileName.size()
                                                                                          : entry.fileName.lastIndexOf('.'));
            const bool identical = heldHashes.contains(name)
                && heldHashes.value(name).compare(entry.md5, Qt::CaseInsensitive) == 0;
            if (entry.isNew || !identical)
                jobsToCopy.append(entry);
        }
        QList<NoxFileInfo> measurementsToCopy;
        for (const NoxFileInfo& entry : std::as_const(measurementEntries))
            if (entry.isNew)
                measurementsToCopy.append(entry);

        const QString jobFolder = target->folder;
        if (!jobsToCopy.isEmpty()) {
            emit copyJobs(true);
            emit total(uint(jobsToCopy.size()));
            int copied = 0;
            for (const NoxFileInfo& entry : std::as_const(jobsToCopy)) {
                if (fs->cancel)
                    break;
                emit progress(uint(++copied), entry.fileName);
                fs->copyJobFromNox(kind, entry.fileName, jobFolder);
                const QString fileName = entry.fileName;
                QMetaObject::invokeMethod(target, [target, fileName] { target->takeUnitCopy(fileName); },
                                          Qt::QueuedConnection);
            }
            if (copied > 0) {
                if (kind == Utils::VltKind)
                    fs->copyVltFilesFromNox(target->tolerancesFolder(true), target->vltReferencesFolder(true));
                else if (kind == Utils::SpotKind)
                    fs->copyColorLibrariesFromNox(target->colorLibraryFolder(true));
            }
        }
        if (!fs->cancel && !measurementsToCopy.isEmpty()) {
            emit copyJobs(false);
            emit total(uint(measurementsToCopy.size()));
            fs->copyMeasurementsFromNox(kind, measurementsToCopy, target->measurementsFolder(true),
                                        [this](int done, int) { emit progress(uint(done), QString()); },
                                        copiedMeasurements, localMeasurementNames);
            const QString unitFolder = GZudiruvNoxFS::measurementFolder(kind);
            // Without the link nothing can be removed on the unit: the next synchronisation
            // finds those files again, and no further kind or send run is started.
            if (fs->linkLost)
                rejected = true;
            for (const NoxFileInfo& entry : std::as_const(measurementsToCopy)) {
                if (fs->linkLost)
                    break;
                if (!copiedMeasurements.contains(entry.fileName))
                    continue;
                // A ".TMP" file stays on the unit; every other fetched file goes, by its own name.
                if (entry.fileName.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive))
                    continue;
                fs->removeFile(kind, unitFolder, entry.fileName);
            }
            if (!fs->cancel && target->kind == Utils::VltKind
                && Settings::value(Settings::AutoReportGeneration).toBool())
                createQcReports();
        }
    }
    emit syncEnded();
    if (owner)
        GEvent::post(owner, GEvent::CopyFromUnitEnded);
}
