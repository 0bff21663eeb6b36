// The computer's own folders of one job kind under the program's folders manager, registered as the
// program registers it and looked at by hand (its timer stopped), and another program's job "X"
// and measurement written into them by cp between two looks.
#pragma once

#include "nox/GNoxFoldersManager.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"

#include "foundation/ObjectRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class WatchedOwnFolders {
public:
    static inline const QString OutsideJob = QStringLiteral("X");
    static inline const QString OutsideMeasurement = QStringLiteral("X-2026010112000000");

    // The jobs and measurements folders exist before the first look, so that what is written into
    // them later is a change of a folder already seen.
    WatchedOwnFolders(int kind, const QString& registryName)
        : kind(kind)
        , registryName(registryName)
        , folders(std::make_unique<GNoxFoldersManager>([] { return QString(); }))
    {
        folders->watcher.stop();
        objectRegistry().registerObject(registryName, static_cast<GNoxFoldersManagerBase*>(folders.get()));
        folders->kind = kind;
        QDir().mkpath(jobsFolder());
        QDir().mkpath(measurementsFolder());
        folders->reset();
        folders->init(kind);
    }

    ~WatchedOwnFolders()
    {
        objectRegistry().registerObject(registryName, static_cast<GNoxFoldersManagerBase*>(nullptr));
    }

    void look() { folders->WatcherTimerSlot(); }
    GJobsMeasurementsManager& local() const { return *folders->localManager; }
    QString jobsFolder() const { return folders->kindFolder() + QStringLiteral("/Template"); }
    QString measurementsFolder() const { return folders->kindFolder() + QStringLiteral("/Measurements"); }

    void writeOutsideJobAndMeasurement() const
    {
        writeOutsideJobAndMeasurement(kind, jobsFolder(), measurementsFolder());
    }

    // Another program's job and measurement, each written elsewhere and copied in.
    static void writeOutsideJobAndMeasurement(int kind, const QString& jobsFolder, const QString& measurementsFolder)
    {
        QTemporaryDir scratch;
        Job job(scratch.path());
        job.name = OutsideJob;
        job.kind = kind;
        job.createDefaultTarget();
        ASSERT_TRUE(job.save());
        const QString measurement = scratch.filePath(OutsideMeasurement + QStringLiteral(".txt"));
        QFile file(measurement);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("measured"), 8);
        file.close();
        ASSERT_NO_FATAL_FAILURE(copy(job.filePath(), jobsFolder));
        ASSERT_NO_FATAL_FAILURE(copy(measurement, measurementsFolder));
    }

    bool outsideJobListed() const { return local().job(OutsideJob) != nullptr; }
    bool outsideMeasurementListed() const
    {
        return !local().measurementsModel.findItems(OutsideMeasurement, Qt::MatchExactly, 0).isEmpty();
    }

private:
    static void copy(const QString& file, const QString& folder)
    {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {file, folder});
        ASSERT_TRUE(cp.waitForFinished(120000));
        ASSERT_EQ(cp.exitCode(), 0) << cp.readAllStandardError().toStdString();
    }

    int kind;
    QString registryName;
    std::unique_ptr<GNoxFoldersManager> folders;
};
