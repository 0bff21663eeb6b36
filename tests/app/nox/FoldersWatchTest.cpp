// The folders watcher of one job kind, without widgets: a jobs folder or a list folder that goes
// away (moved aside, replaced by a file, removed) empties its list, and one put back under its
// name (moved back keeping its old times, copied back by cp -a, restored file by file with the old
// times set back) is listed again at a later tick without anything else touching it; a job file
// rewritten in place with its old time set back is read anew; the program's own writes read
// nothing anew, and another program's change made before them is still read at the next look. The
// ticks come every 50 ms here instead of every 15 s, or one by one where their moment matters.
#include "../jobs/JobsTestHome.h"
#include "WatchedOwnFolders.h"

#include "nox/GNoxFoldersManager.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/Utils.h"

#include "kandrel/target.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Bound = 120000;

// The modification and access times of a file or folder set back to the first day of 2020.
void setOldTimes(const QString& path)
{
    timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Every file of the folder, then the folder itself.
void setOldTimesBelow(const QString& folder)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden);
    while (files.hasNext())
        ASSERT_NO_FATAL_FAILURE(setOldTimes(files.next()));
    ASSERT_NO_FATAL_FAILURE(setOldTimes(folder));
}

void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(Bound));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void renamePath(const QString& from, const QString& to)
{
    ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

class FoldersWatch : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        kindFolder = Utils::GetChartFolder();
        folder = kindFolder + QStringLiteral("/Template");
        aside = kindFolder + QStringLiteral("/Template.aside");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_NO_FATAL_FAILURE(saveJob(folder, QStringLiteral("A"), 6));
        ASSERT_NO_FATAL_FAILURE(saveJob(folder, QStringLiteral("B"), 6));
        ASSERT_NO_FATAL_FAILURE(setOldTimesBelow(folder));
    }

    void TearDown() override
    {
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"), static_cast<GNoxFoldersManagerBase*>(nullptr));
        folders.reset();
        JobsTestHome::TearDown();
    }

    // The program's folders manager of chart jobs, bound to its folders, ticking every 50 ms.
    void start()
    {
        folders = std::make_unique<GNoxFoldersManager>([] { return QString(); });
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"),
                                        static_cast<GNoxFoldersManagerBase*>(folders.get()));
        folders->reset();
        folders->init(Utils::ChartKind);
        folders->watcher.setInterval(50);
    }

    static void saveJob(const QString& where, const QString& name, int patches)
    {
        Job job(where);
        job.name = name;
        job.kind = Utils::ChartKind;
        job.createDefaultTarget();
        job.target->Patches_X = patches;
        ASSERT_TRUE(job.save());
    }

    // Serves the event loop until the watcher has looked `count` more times.
    bool waitForTicks(int count)
    {
        QSignalSpy ticks(&folders->watcher, &QTimer::timeout);
        return waitFor([&] { return ticks.count() >= count; }, Bound);
    }

    GJobsMeasurementsManager& local() const { return *folders->localManager; }
    bool listed(GJobsManager& manager, const QStringList& names) const { return manager.jobs.keys() == names; }
    QString shown(GJobsManager& manager) const { return manager.jobs.keys().join(','); }
    int patchesOf(const QString& name) const
    {
        const Job* job = local().job(name);
        return job && job->target ? job->target->Patches_X : -1;
    }

    QString kindFolder;
    QString folder;
    QString aside;
    std::unique_ptr<GNoxFoldersManager> folders;
};

// One way a jobs folder changes: what takes it away (none: it stays) and what brings it back, or
// changes it, afterwards. Paths: the folder, a name beside it, a backup outside the kind folder.
struct Paths {
    QString folder;
    QString aside;
    QString backup;
};
struct Way {
    const char* name;
    std::function<void(const Paths&)> away;
    std::function<void(const Paths&)> back;
    // B's patch count once it is back.
    int patchesOfB;
};

void replaceByAFile(const Paths& p)
{
    renamePath(p.folder, p.aside);
    QFile file(p.folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("not a folder"), 12);
}

void removeTheFile(const Paths& p)
{
    ASSERT_TRUE(QFileInfo(p.folder).isFile());
    ASSERT_TRUE(QFile::remove(p.folder));
}

const Way Ways[] = {
    {"replaced by a file, moved back", replaceByAFile,
     [](const Paths& p) {
         removeTheFile(p);
         renamePath(p.aside, p.folder);
     },
     6},
    {"replaced by a file, copied back by cp -a", replaceByAFile,
     [](const Paths& p) {
         removeTheFile(p);
         run(QStringLiteral("cp"), {QStringLiteral("-a"), p.aside, p.folder});
     },
     6},
    {"moved aside, moved back", [](const Paths& p) { renamePath(p.folder, p.aside); },
     [](const Paths& p) { renamePath(p.aside, p.folder); }, 6},
    {"removed, restored file by file with the old times",
     [](const Paths& p) {
         run(QStringLiteral("cp"), {QStringLiteral("-a"), p.folder, p.backup});
         ASSERT_TRUE(QDir(p.folder).removeRecursively());
     },
     [](const Paths& p) {
         ASSERT_TRUE(QDir().mkpath(p.folder));
         for (const QString& name : QDir(p.backup).entryList(QDir::Files))
             ASSERT_TRUE(QFile::copy(p.backup + '/' + name, p.folder + '/' + name));
         setOldTimesBelow(p.folder);
     },
     6},
    {"a job rewritten in place, its old time set back", nullptr,
     [](const Paths& p) {
         QTemporaryDir scratch;
         Job other(scratch.path());
         other.name = QStringLiteral("B");
         other.kind = Utils::ChartKind;
         other.createDefaultTarget();
         other.target->Patches_X = 9;
         ASSERT_TRUE(other.save());
         QFile source(other.filePath());
         ASSERT_TRUE(source.open(QIODevice::ReadOnly));
         QFile target(p.folder + QStringLiteral("/B.xml"));
         ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate)) << "the same file, written over";
         ASSERT_GT(target.write(source.readAll()), 0);
         target.close();
         setOldTimes(target.fileName());
     },
     9},
};

class FolderWays : public FoldersWatch, public ::testing::WithParamInterface<Way> {};

} // namespace

TEST_P(FolderWays, TheListFollowsItsFolderAndNothingElseTouchesIt)
{
    const Way& way = GetParam();
    SCOPED_TRACE(way.name);
    start();
    ASSERT_TRUE(listed(local(), {"A", "B"})) << shown(local()).toStdString();
    const Paths paths{folder, aside, home.path() + QStringLiteral("/backup")};
    // The watcher has seen the folder as it is; its time stamps lie well behind.
    ASSERT_TRUE(waitForTicks(2));
    if (way.away) {
        ASSERT_NO_FATAL_FAILURE(way.away(paths));
        EXPECT_TRUE(waitFor([&] { return local().jobs.isEmpty(); }, Bound))
            << "while the folder is away its jobs are gone; listed: " << shown(local()).toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(way.back(paths));
    EXPECT_TRUE(waitFor([&] { return listed(local(), {"A", "B"}) && patchesOf(QStringLiteral("B")) == way.patchesOfB; }, Bound))
        << "listed: " << shown(local()).toStdString() << ", B has " << patchesOf(QStringLiteral("B")) << " patches";
    // Every job read anew is one of the folder, where the program writes it.
    for (const Job* job : std::as_const(local().jobs))
        EXPECT_EQ(job->folder, folder);
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderWays, ::testing::ValuesIn(Ways));

TEST_F(FoldersWatch, AListFolderMovedAsideEmptiesItsListAndMovedBackFillsIt)
{
    const QString measurements = kindFolder + QStringLiteral("/Measurements");
    ASSERT_TRUE(QDir().mkpath(measurements));
    ASSERT_TRUE(writeFile(measurements + QStringLiteral("/A-2026010112000000.txt"), "measured"));
    ASSERT_NO_FATAL_FAILURE(setOldTimesBelow(measurements));
    start();
    ASSERT_EQ(local().measurementsModel.rowCount(), 1);
    ASSERT_NO_FATAL_FAILURE(renamePath(measurements, measurements + QStringLiteral(".aside")));
    EXPECT_TRUE(waitFor([&] { return local().measurementsModel.rowCount() == 0; }, Bound));
    ASSERT_NO_FATAL_FAILURE(renamePath(measurements + QStringLiteral(".aside"), measurements));
    EXPECT_TRUE(waitFor([&] { return local().measurementsModel.rowCount() == 1; }, Bound));
}

TEST_F(FoldersWatch, AUnitMirrorFolderRemovedEmptiesItsList)
{
    const QString mirror = kindFolder + QStringLiteral("/Zudiruvnox-S1");
    ASSERT_TRUE(QDir().mkpath(mirror + QStringLiteral("/Template")));
    ASSERT_NO_FATAL_FAILURE(saveJob(mirror + QStringLiteral("/Template"), QStringLiteral("U"), 6));
    start();
    GJobsMeasurementsManager* unit = folders->mirrors.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(listed(*unit, {"U"}));
    ASSERT_TRUE(QDir(mirror).removeRecursively());
    EXPECT_TRUE(waitFor([&] { return unit->jobs.isEmpty(); }, Bound)) << shown(*unit).toStdString();
    EXPECT_TRUE(listed(local(), {"A", "B"})) << "the computer's own jobs stay";
}

TEST_F(FoldersWatch, TheUnitMirrorsAreTheFoldersNamedForAUnitWhateverTheirCase)
{
    for (const char* name : {"Zudiruvnox-S1", "ZUDIRUVNOX-S2", "Zudiruvnox", "Other-Zudiruvnox-S4"})
        ASSERT_TRUE(QDir().mkpath(kindFolder + '/' + QLatin1String(name) + QStringLiteral("/Template")));
    ASSERT_TRUE(writeFile(kindFolder + QStringLiteral("/zudiruvnox-S3"), "a file, no folder"));
    start();
    QStringList mirrors = folders->mirrors.keys();
    std::sort(mirrors.begin(), mirrors.end());
    EXPECT_EQ(mirrors, QStringList({QStringLiteral("ZUDIRUVNOX-S2"), QStringLiteral("Zudiruvnox-S1")}));
}

TEST_F(FoldersWatch, TheProgramsOwnWritesReadNothingAnew)
{
    start();
    QSignalSpy removed(&local(), &GJobsManager::jobToBeRemoved);
    // A job written over by the program and one added, as an edit and a duplicate do.
    Job* held = local().job(QStringLiteral("A"));
    ASSERT_NE(held, nullptr);
    held->target->Patches_X = 7;
    ASSERT_TRUE(held->save());
    ASSERT_NO_FATAL_FAILURE(saveJob(folder, QStringLiteral("C"), 6));
    local().addJobFile(folder + QStringLiteral("/C.xml"));
    EXPECT_TRUE(waitForTicks(5));
    EXPECT_EQ(removed.count(), 0) << "nothing was read anew";
    EXPECT_EQ(local().job(QStringLiteral("A")), held);
    EXPECT_TRUE(listed(local(), {"A", "B", "C"})) << shown(local()).toStdString();
}

namespace {

// One of the program's own writes into the jobs folder, and the jobs listed after it.
struct OwnWrite {
    const char* name;
    std::function<void(GJobsMeasurementsManager&)> write;
    QStringList listed;
};

void duplicate(GJobsMeasurementsManager& manager, const QString& name)
{
    Job* source = manager.job(name);
    ASSERT_NE(source, nullptr);
    auto copy = std::make_unique<Job>(*source);
    copy->name = name + QStringLiteral(" copy");
    ASSERT_NE(manager.duplicateJob(source, std::move(copy)), nullptr);
}

const OwnWrite OwnWrites[] = {
    {"a duplicate", [](GJobsMeasurementsManager& m) { duplicate(m, QStringLiteral("A")); }, {"A", "A copy", "B", "X"}},
    {"a rename", [](GJobsMeasurementsManager& m) { ASSERT_TRUE(m.job(QStringLiteral("A"))->rename(QStringLiteral("A2"))); },
     {"A2", "B", "X"}},
    {"a delete", [](GJobsMeasurementsManager& m) { m.deleteJob(m.job(QStringLiteral("B")), false, false, false, true); },
     {"A", "X"}},
    {"a save", [](GJobsMeasurementsManager& m) { ASSERT_TRUE(m.job(QStringLiteral("A"))->save()); }, {"A", "B", "X"}},
};

class OwnWriteAfterAnOutsideOne : public FoldersWatch, public ::testing::WithParamInterface<OwnWrite> {};

} // namespace

// Another program writes a job and a measurement, then the program writes into the jobs folder
// before the watcher looks again: the next look lists both, and reads nothing anew after that.
TEST_P(OwnWriteAfterAnOutsideOne, TheOutsideJobAndMeasurementAreListedAtTheNextLook)
{
    const OwnWrite& own = GetParam();
    SCOPED_TRACE(own.name);
    const QString measurements = kindFolder + QStringLiteral("/Measurements");
    ASSERT_TRUE(QDir().mkpath(measurements));
    start();
    folders->watcher.stop();
    folders->WatcherTimerSlot();

    ASSERT_NO_FATAL_FAILURE(WatchedOwnFolders::writeOutsideJobAndMeasurement(Utils::ChartKind, folder, measurements));
    ASSERT_NO_FATAL_FAILURE(own.write(local()));
    folders->WatcherTimerSlot();
    EXPECT_TRUE(listed(local(), own.listed)) << shown(local()).toStdString();
    EXPECT_EQ(local().measurementsModel.rowCount(), 1) << "the outside measurement is listed";

    ASSERT_NE(local().job(QStringLiteral("X")), nullptr);
    QSignalSpy removed(&local(), &GJobsManager::jobToBeRemoved);
    ASSERT_TRUE(local().job(QStringLiteral("X"))->rename(QStringLiteral("Y")));
    ASSERT_NO_FATAL_FAILURE(duplicate(local(), QStringLiteral("Y")));
    folders->WatcherTimerSlot();
    EXPECT_EQ(removed.count(), 0) << "the program's own writes read nothing anew";
}

INSTANTIATE_TEST_SUITE_P(Writes, OwnWriteAfterAnOutsideOne, ::testing::ValuesIn(OwnWrites));

// Two renames of one job between two looks both land, and the list is not read anew under them;
// an old text job renamed is written as XML and its text file goes, also without a new reading.
TEST_F(FoldersWatch, TwoRenamesBetweenTwoLooksBothLandAndReadNothingAnew)
{
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), folder + QStringLiteral("/Old.txt")));
    start();
    folders->watcher.stop();
    folders->WatcherTimerSlot();
    QSignalSpy removed(&local(), &GJobsManager::jobToBeRemoved);
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("Old")}) {
        Job* held = local().job(name);
        ASSERT_NE(held, nullptr) << name.toStdString();
        ASSERT_TRUE(held->rename(name + '1'));
        ASSERT_TRUE(held->rename(name + '2'));
        for (int look = 0; look < 3; ++look)
            folders->WatcherTimerSlot();
        EXPECT_EQ(removed.count(), 0) << "nothing was read anew";
        EXPECT_EQ(local().job(name + '2'), held);
    }
    EXPECT_TRUE(listed(local(), {"A2", "B", "Old2"})) << shown(local()).toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("A2.xml"), QStringLiteral("B.xml"), QStringLiteral("Old2.xml")}));
}

namespace {

// What the program does to the job "B", then the jobs it lists and the files left in the folder.
struct JobFilesGone {
    const char* name;
    std::function<void(GJobsMeasurementsManager&)> act;
    int removedFromTheList;
    QStringList listed;
    QStringList files;
};

const JobFilesGone JobFilesGoneCases[] = {
    {"a delete", [](GJobsMeasurementsManager& m) { m.deleteJob(m.job(QStringLiteral("B")), false, false, false, true); },
     1, {"A", "K"}, {"A.xml", "K.txt"}},
    {"a rename", [](GJobsMeasurementsManager& m) { ASSERT_TRUE(m.job(QStringLiteral("B"))->rename(QStringLiteral("C"))); },
     0, {"A", "C", "K"}, {"A.xml", "C.xml", "K.txt"}},
};

class OlderTextBesideTheXml : public FoldersWatch, public ::testing::WithParamInterface<JobFilesGone> {};

} // namespace

// B.xml hides an older version-3 B.txt: once B is deleted or renamed, no reading of the folder
// lists B again, the other job's text K.txt stays as it was, and the watcher reads nothing anew.
TEST_P(OlderTextBesideTheXml, TheOldNameIsNotListedAgain)
{
    const JobFilesGone& gone = GetParam();
    SCOPED_TRACE(gone.name);
    for (const char* text : {"/B.txt", "/K.txt"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), folder + QLatin1String(text)));
    const QByteArray other = readAll(folder + QStringLiteral("/K.txt"));
    start();
    folders->watcher.stop();
    folders->WatcherTimerSlot();
    ASSERT_TRUE(listed(local(), {"A", "B", "K"})) << shown(local()).toStdString();
    ASSERT_FALSE(local().job(QStringLiteral("B"))->isVersion3) << "the XML is the one read";

    QSignalSpy removed(&local(), &GJobsManager::jobToBeRemoved);
    ASSERT_NO_FATAL_FAILURE(gone.act(local()));
    for (int look = 0; look < 3; ++look)
        folders->WatcherTimerSlot();
    EXPECT_EQ(removed.count(), gone.removedFromTheList) << "every file it removed was its own write";
    EXPECT_TRUE(listed(local(), gone.listed)) << shown(local()).toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), gone.files);
    EXPECT_EQ(readAll(folder + QStringLiteral("/K.txt")), other);

    // The next reading of the folder, as at the next start.
    local().clear();
    local().loadFolder(QDir(folder));
    EXPECT_TRUE(listed(local(), gone.listed)) << shown(local()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, OlderTextBesideTheXml, ::testing::ValuesIn(JobFilesGoneCases));
