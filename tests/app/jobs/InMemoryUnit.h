// A handheld unit in memory: folders of files, listings in the unit's own reply grammar with MD5
// sums, a cancel that can strike during a chosen copy, and a log of the calls.
#pragma once

#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QMap>
#include <QMutex>
#include <QStringList>

// Plays the file system of a connected unit out of nested maps, so that transfers can be tested
// without a device. Sending a job puts its saved file into the map of its kind; listings, copies
// and fetches read from the same maps and write to real folders. Tests steer it through the public
// fields and then read callLog() to see which calls came in which order. InstalledUnit puts such a
// unit in the place of the current file system for one scope. The lock guards the call log alone.
class InMemoryUnit : public GZudiruvNoxFS {
public:
    bool unitConnected() const override { return connected; }

    // A file J.xml of 3 bytes gives one line with its MD5 sum, "3 Bytes" and the name, ended by a
    // carriage return. A folder not seen before is created empty and answers with "OK" alone.
    bool listFolder(const QString& unitFolder, QString& reply) override
    {
        log("list " + unitFolder);
        reply.clear();
        const auto& files = folders[unitFolder];
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            reply += QStringLiteral(" 5. 3.2024 14:07:09 MD5:%1 %2 Bytes %3\r")
                         .arg(md5Hex(it.value()), QString::number(it.value().size()), it.key());
        reply += QStringLiteral("OK\r");
        return true;
    }

    // What is sent is the file on disk, so changes not yet saved stay behind. The call is logged
    // even when it fails.
    bool sendJob(Job* job, GJobsManager*) override
    {
        log("send " + job->name);
        QFile file(job->filePath());
        if (!sendSucceeds || !file.open(QIODevice::ReadOnly))
            return false;
        folders[jobFolder(job->kind)][QFileInfo(file).fileName()] = file.readAll();
        return true;
    }

    // False means that the folder held no such file.
    bool removeFile(int, const QString& unitFolder, const QString& fileName) override
    {
        log("remove " + unitFolder + fileName);
        return folders[unitFolder].remove(fileName) > 0;
    }

    void deleteJobFile(int kind, const QString& fileName) override
    {
        log("deleteJob " + fileName);
        folders[jobFolder(kind)].remove(fileName);
    }

    void copyJobFromNox(int kind, const QString& fileName, const QString& targetFolder) override
    {
        log("copyJob " + fileName);
        // The count is raised before the comparison, so it starts at 1 and the default of 0
        // cancels nothing.
        if (++jobCopies == cancelAtJobCopy)
            cancel = true; // the user cancels while this job is being copied
        // The whole folder of the kind is copied, not just the named file, and a cancel set above
        // does not stop this copy.
        const auto& files = folders[jobFolder(kind)];
        // Whole files only: the GUI thread may be reading the folder meanwhile.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QSaveFile out(targetFolder + '/' + it.key());
            if (out.open(QIODevice::WriteOnly) && out.write(it.value()) == it.value().size())
                out.commit();
        }
    }

    void copyVltFilesFromNox(const QString&, const QString&) override { log("copyVltFiles"); }
    void copyColorLibrariesFromNox(const QString&) override { log("copyColorLibraries"); }

    void copyMeasurementsFromNox(int kind, const QList<NoxFileInfo>& entries, const QString& measurementsFolder,
                                 const Progress& progress, QStringList& fetched,
                                 QMap<QString, QString>& localNames) override
    {
        int done = 0;
        for (const NoxFileInfo& entry : entries) {
            // A cancel takes effect between files; those already fetched stay in the results.
            if (cancel)
                break;
            const QByteArray bytes = folders[measurementFolder(kind)].value(entry.fileName);
            QString local = entry.fileName;
            // "M1.spd.txt" loses its last four characters and is stored as "M1.spd.bin". The
            // results still use the unit's name, mapped to the part before the first dot, "M1".
            if (local.endsWith(QLatin1String(".spd.txt")))
                local = local.left(local.size() - 4) + QStringLiteral(".bin");
            QFile out(measurementsFolder + '/' + local);
            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
                fetched << entry.fileName;
                localNames.insert(entry.fileName, entry.fileName.section('.', 0, 0));
            }
            log("fetch " + entry.fileName);
            // Progress counts files that could not be written as well.
            if (progress)
                progress(++done, int(entries.size()));
        }
    }

    void log(const QString& line)
    {
        QMutexLocker locker(&lock);
        calls << line;
    }
    QStringList callLog()
    {
        QMutexLocker locker(&lock);
        return calls;
    }

    bool connected = true;
    bool sendSucceeds = true;
    int cancelAtJobCopy = 0;
    int jobCopies = 0;
    QMap<QString, QMap<QString, QByteArray>> folders; // unit folder -> file name -> bytes

private:
    QMutex lock;
    QStringList calls;
};

// Installs a unit for the length of a test and gives the previous file system back afterwards.
class InstalledUnit {
public:
    // The unit is declared before the previous file system and so is created first, which lets
    // install() receive it here.
    InstalledUnit()
        : unit(new InMemoryUnit)
        , previous(GZudiruvNoxFS::install(unit))
    {
    }
    // install() gives back the file system it replaces, which is this unit, so it is deleted here.
    // Nested installs must therefore end in reverse order.
    ~InstalledUnit() { delete GZudiruvNoxFS::install(previous); }
    InMemoryUnit* operator->() const { return unit; }
    InMemoryUnit* unit;

private:
    GZudiruvNoxFS* previous;
};
