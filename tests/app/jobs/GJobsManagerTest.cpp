// The jobs manager of one folder: keys, loading order, renames, duplicates, deletes, printers.
#include "JobsTestHome.h"

#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Checks that the manager's list of jobs and the files of its folder stay in step through loading,
// renaming, duplicating and deleting. A test saves its job files with saveJob(), lets a manager
// read them with setFolder(), and then compares keys, job objects and signals with what lies on
// disk. The order matters: a file written after setFolder() is unknown to the manager, which the
// duplicates test uses on purpose. Files outside the job folder, such as references and
// measurements, lie beside it under the same temporary root.
class GJobsManagerTest : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        folder = root.path() + QStringLiteral("/Template");
        QDir().mkpath(folder);
    }

    // A saved version-4 job in the folder.
    void saveJob(const QString& name, int kind = 3, const QList<Job::Property>& properties = {}, int patches = 6,
                 const QString& fileName = QString())
    {
        // The job lives only for this call; what the tests work with later is the file it leaves
        // behind.
        Job job(folder);
        job.name = name;
        job.kind = kind;
        // The target has to be created before its patch count can be set.
        job.createDefaultTarget();
        job.target->Patches_X = patches;
        job.properties = properties;
        // An empty file name is passed on as an empty path, and the job then names its file
        // itself. A failed ASSERT leaves this helper only, and the test goes on.
        ASSERT_TRUE(job.save(fileName.isEmpty() ? QString() : folder + '/' + fileName));
    }

    QTemporaryDir root;
    QString folder;
};

// Every job file is listed once, keyed by its whole name before the extension as the job names
// itself: dots inside a name hide no other job.
TEST_F(GJobsManagerTest, KeysAndTheLoadingOrder)
{
    const QStringList names = {QStringLiteral("A.B"), QStringLiteral("J"), QStringLiteral("J.v2"),
                               QStringLiteral("Press.1"), QStringLiteral("Press.2"), QStringLiteral("Twin")};
    for (const QString& name : names)
        saveJob(name, 3, {}, name == QLatin1String("Twin") ? 12 : 6);
    // These text files share their base names with XML jobs. Twin's XML was given 12 patches so
    // that the checks below can tell which of the two files was loaded.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), folder + QStringLiteral("/Twin.txt")));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), folder + QStringLiteral("/Press.1.txt")));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/notes.csv"), "x"));

    // A new manager reads the folder in each round, so a result that depends on a chance order of
    // loading would show.
    for (int round = 0; round < 3; ++round) {
        GJobsManager manager;
        manager.setFolder(3, folder, false);
        // The keys come back sorted, so the names above must be listed in sorted order. The two
        // text twins add no second key, and notes.csv is passed over.
        EXPECT_EQ(manager.jobs.keys(), names);
        for (auto it = manager.jobs.cbegin(); it != manager.jobs.cend(); ++it)
            EXPECT_EQ(it.value()->name, it.key());
        ASSERT_NE(manager.job(QStringLiteral("Twin")), nullptr);
        EXPECT_FALSE(manager.job(QStringLiteral("Twin"))->isVersion3) << ".xml wins over .txt of the same name";
        EXPECT_EQ(manager.job(QStringLiteral("Twin"))->target->Patches_X, 12);
        ASSERT_NE(manager.job(QStringLiteral("Press.1")), nullptr);
        EXPECT_FALSE(manager.job(QStringLiteral("Press.1"))->isVersion3);
    }

    // Loading by path works for a file outside the manager's own folder, which here does not even
    // exist.
    GJobsManager byPath;
    byPath.setFolder(3, root.path() + QStringLiteral("/Other"), false);
    EXPECT_TRUE(byPath.loadJob(folder + QStringLiteral("/A.B.xml")));
    EXPECT_NE(byPath.job(QStringLiteral("A.B")), nullptr);
    EXPECT_FALSE(byPath.loadJob(folder + QStringLiteral("/A.B.xml"))) << "the key is held";
    EXPECT_FALSE(byPath.loadJob(folder + QStringLiteral("/missing.xml")));
}

TEST_F(GJobsManagerTest, SetFolderReloadsOnlyWhenForced)
{
    saveJob(QStringLiteral("One"));
    GJobsManager manager;
    manager.setFolder(3, folder, false);
    // The spies are attached after the first load, so they count only what the later calls cause.
    QSignalSpy removed(&manager, &GJobsManager::jobToBeRemoved);
    QSignalSpy inserted(&manager, &GJobsManager::jobInserted);
    Job* before = manager.job(QStringLiteral("One"));
    // The same folder without force changes the kind alone: the job is still the same object and
    // no signal is sent.
    manager.setFolder(4, folder, false);
    EXPECT_EQ(manager.kind, 4);
    EXPECT_EQ(manager.job(QStringLiteral("One")), before);
    EXPECT_EQ(removed.count() + inserted.count(), 0);
    // A forced reload takes the job out and puts it in again, one signal each. The pointer taken
    // before is not used after this.
    manager.setFolder(3, folder, true);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);

    // An empty path empties the manager even without force.
    manager.setFolder(3, QString(), false);
    EXPECT_TRUE(manager.folder.isEmpty());
    EXPECT_TRUE(manager.jobs.isEmpty());
    // Without a folder the measurements lie under the chart folder; with one they lie beside it,
    // so root/Template gives root/Measurements. Asking with false creates nothing.
    EXPECT_EQ(QDir::cleanPath(GJobsManager().measurementsFolder(false)), Utils::GetChartFolder() + QStringLiteral("/Measurements"));
    manager.setFolder(3, folder, false);
    EXPECT_EQ(manager.measurementsFolder(false), root.path() + QStringLiteral("/Measurements"));
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/Measurements")).exists());
}

// A rename to a dotted name keeps the job it begins with listed when the folder is read again.
TEST_F(GJobsManagerTest, ARenameToADottedNameKeepsTheOtherJobListed)
{
    saveJob(QStringLiteral("J"));
    saveJob(QStringLiteral("K"));
    GJobsManager manager;
    manager.setFolder(3, folder, false);
    // A key cut at the first dot would turn "J.v2" into "J" and hide the other job. The list is
    // checked twice, once as the rename leaves it and once as read from disk.
    ASSERT_TRUE(manager.job(QStringLiteral("K"))->rename(QStringLiteral("J.v2")));
    EXPECT_EQ(manager.jobs.keys(), (QStringList{QStringLiteral("J"), QStringLiteral("J.v2")}));
    manager.setFolder(3, folder, true);
    EXPECT_EQ(manager.jobs.keys(), (QStringList{QStringLiteral("J"), QStringLiteral("J.v2")}));
}

TEST_F(GJobsManagerTest, ARenameToAHeldNameTouchesNoFile)
{
    saveJob(QStringLiteral("A"));
    saveJob(QStringLiteral("B"));
    GJobsManager manager;
    manager.setFolder(3, folder, false);
    QSignalSpy renamed(&manager, &GJobsManager::jobNameHasChanged);
    Job* a = manager.job(QStringLiteral("A"));
    // The bytes of the other job's file are kept, because a rename that replaced B.xml would still
    // leave a file of that name.
    const QByteArray bBytes = readAll(folder + QStringLiteral("/B.xml"));

    EXPECT_FALSE(a->rename(QStringLiteral("B")));
    EXPECT_EQ(a->name, QStringLiteral("A"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/A.xml")));
    EXPECT_EQ(readAll(folder + QStringLiteral("/B.xml")), bBytes);
    EXPECT_EQ(renamed.count(), 0);

    ASSERT_TRUE(a->rename(QStringLiteral("C")));
    EXPECT_EQ(manager.jobs.keys(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(manager.job(QStringLiteral("C")), a);
    ASSERT_EQ(renamed.count(), 1);
    // The second argument of the signal is the new name.
    EXPECT_EQ(renamed[0][1].toString(), QStringLiteral("C"));
}

// A taken name, in the list or only on disk (another instance wrote it), passes to the next free
// one; no file is replaced; a version-3 job is copied as it is. A copy that cannot be written is
// told and freed.
TEST_F(GJobsManagerTest, DuplicatesTakeTheNextFreeNameAndReplaceNoFile)
{
    saveJob(QStringLiteral("A"));
    saveJob(QStringLiteral("B"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("chart_v3.txt")), folder + QStringLiteral("/Old.txt")));
    GJobsManager manager;
    manager.setFolder(3, folder, false);
    const QByteArray bBytes = readAll(folder + QStringLiteral("/B.xml"));
    // This file appears after the folder was read, so the manager can learn of it only by looking
    // at the disk.
    const QString elsewhere = folder + QStringLiteral("/A - Copy.txt");
    {
        QFile stray(elsewhere);
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("another instance's file");
    }
    // "B" is held in the list and becomes "B (2)". "A - Copy" exists only as a .txt file, yet it
    // counts as taken for an .xml job too and becomes "A - Copy (2)". "Old - Copy" is free and
    // keeps the .txt extension of its version-3 source.
    const struct {
        const char* source;
        const char* copyName;
        const char* taken;
        const char* file;
    } cases[] = {
        {"A", "B", "B (2)", "B (2).xml"},
        {"A", "A - Copy", "A - Copy (2)", "A - Copy (2).xml"},
        {"Old", "Old - Copy", "Old - Copy", "Old - Copy.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copyName);
        Job* source = manager.job(QString::fromLatin1(c.source));
        ASSERT_NE(source, nullptr);
        auto copy = std::make_unique<Job>(*source);
        copy->name = QString::fromLatin1(c.copyName);
        // The copy is handed over for good; the test goes on with the pointer it gets back, which
        // is the job in the list.
        Job* added = manager.duplicateJob(source, std::move(copy));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->name, QString::fromLatin1(c.taken));
        EXPECT_EQ(manager.job(added->name), added);
        EXPECT_EQ(added->hash, fileMd5Hex(folder + '/' + QString::fromLatin1(c.file)));
    }
    EXPECT_EQ(readAll(folder + QStringLiteral("/B.xml")), bBytes);
    EXPECT_EQ(readAll(elsewhere), QByteArray("another instance's file"));
    EXPECT_EQ(readAll(folder + QStringLiteral("/Old - Copy.txt")), readAll(folder + QStringLiteral("/Old.txt")));

    // With the folder gone no copy can be written, while the jobs already loaded stay in memory
    // and can still serve as a source.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    auto copy = std::make_unique<Job>(*manager.job(QStringLiteral("A")));
    // A QPointer turns null when its object is destroyed, so it shows the fate of a copy the test
    // no longer owns.
    const QPointer<Job> watched(copy.get());
    QString failure;
    EXPECT_EQ(manager.duplicateJob(manager.job(QStringLiteral("A")), std::move(copy), &failure), nullptr);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(watched.isNull()) << "the copy that was not taken is freed";
    // Six jobs are A, B, Old and their three copies; the failed one was not added.
    EXPECT_EQ(manager.jobs.size(), 6);
}

TEST_F(GJobsManagerTest, EmptyPrinterNameIsRegisteredOnce)
{
    // V1 and V3 name no printer, so both stand for the empty name, which is listed once. Chart
    // does name one, but it is of kind 3 and adds nothing.
    saveJob(QStringLiteral("V1"), 4);
    saveJob(QStringLiteral("V2"), 4, {{"VLTPrinter", "Press"}, {"VLTMedia", "Gloss"}});
    saveJob(QStringLiteral("V3"), 4);
    saveJob(QStringLiteral("Chart"), 3, {{"VLTPrinter", "Ignored"}});
    GJobsManager manager;
    QSignalSpy printers(&manager, &GJobsManager::printerInserted);
    manager.setFolder(4, folder, false);
    EXPECT_EQ(manager.printers, (QStringList{QString(), QStringLiteral("Press")}));
    EXPECT_EQ(printers.count(), 2);
    EXPECT_EQ(manager.media, (QStringList{QString(), QStringLiteral("Gloss")}));

    manager.deletePrinter(QStringLiteral("Press"));
    // Events posted during the delete are handled before the list and the disk are looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.job(QStringLiteral("V2")), nullptr);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/V2.xml")));
}

TEST_F(GJobsManagerTest, VltReferencesAreDeletedOnlyInsideTheirFolderAndWhenUnshared)
{
    const QString references = root.path() + QStringLiteral("/VLTReferences");
    QDir().mkpath(references);
    for (const char* name : {"shared.txt", "own.txt"})
        ASSERT_TRUE(writeFile(references + '/' + QLatin1String(name), "ref"));
    const QString victim = root.path() + QStringLiteral("/victim.txt");
    ASSERT_TRUE(writeFile(victim, "keep me"));
    // First and Second share one reference; Own writes its path with a backslash. Escape, Prefixed
    // and Absolute name the same file outside the references folder in three ways:
    // "VLTReferences/../victim.txt", for one, comes out as victim.txt in the root.
    saveJob(QStringLiteral("First"), 4, {{"VLTReferenceFile", "VLTReferences/shared.txt"}});
    saveJob(QStringLiteral("Second"), 4, {{"VLTReferenceFile", "VLTReferences/shared.txt"}});
    saveJob(QStringLiteral("Own"), 4, {{"VLTReferenceFile", "VLTReferences\\own.txt"}});
    saveJob(QStringLiteral("Kept"), 4, {{"VLTReferenceFile", "own2.txt"}, {"ReferenceType", "3"}});
    saveJob(QStringLiteral("Escape"), 4, {{"VLTReferenceFile", "../victim.txt"}});
    saveJob(QStringLiteral("Prefixed"), 4, {{"VLTReferenceFile", "VLTReferences/../victim.txt"}});
    saveJob(QStringLiteral("Absolute"), 4, {{"VLTReferenceFile", victim}});
    GJobsManager manager;
    manager.setFolder(4, folder, false);

    const auto remove = [&](const char* name) {
        manager.deleteJob(manager.job(QLatin1String(name)), false, false, false, true);
        QCoreApplication::processEvents();
    };
    remove("First");
    EXPECT_TRUE(QFile::exists(references + QStringLiteral("/shared.txt"))) << "the duplicate still names it";
    // Second was the last job to name the shared file, so the file goes with it.
    remove("Second");
    EXPECT_FALSE(QFile::exists(references + QStringLiteral("/shared.txt")));
    remove("Own");
    EXPECT_FALSE(QFile::exists(references + QStringLiteral("/own.txt")));
    for (const char* name : {"Escape", "Prefixed", "Absolute"})
        remove(name);
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    EXPECT_TRUE(errorLog().contains("reference file left in place"));
    // A reference that is left in place does not keep the job's own file from being deleted.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Escape.xml")));
    EXPECT_EQ(manager.jobs.keys(), QStringList{QStringLiteral("Kept")});
}

} // namespace
