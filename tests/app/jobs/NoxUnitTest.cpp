// The jobs managers and a handheld unit in memory: listings, marks, sync decisions, exports, and
// the thread that copies from the unit.
#include "InMemoryUnit.h"
#include "JobsTestHome.h"

#include "jobs/GCopyJobsFromNoxThread.h"
#include "jobs/GJobsManager.h"
#include "jobs/GNoxFoldersManagerBase.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"

#include "foundation/GEvent.h"
#include "foundation/ObjectRegistry.h"
#include "foundation/Settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Folder keys of the unit in memory. Each ends in a backslash, so a file name appended as it
// stands gives the full path, which is how the "remove" entry of the call log is put together in a
// test below.
const QString kChartJobs = QStringLiteral("\\NOX\\CHART\\TEMPLATE\\");
const QString kChartMeasurements = QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\");
const QString kVltMeasurements = QStringLiteral("\\NOX\\VLT\\MEASUREMENTS\\");

// Hands out whatever mirror a test has put in it. Null, the initial value, means that no mirror is
// connected, so a test that needs an export recorded has to set it first.
class FoldersManager : public GNoxFoldersManagerBase {
public:
    GJobsManager* connectedNoxManager() const override { return mirror; }
    GJobsManager* mirror = nullptr;
};

class NoxUnitTest : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        local = root.path() + QStringLiteral("/Template");
        // The folder's name matters: the part after "Zudiruvnox-" is what noxSerialNumber() gives,
        // here A1234, and a manager on the plain Template folder above is not taken for a mirror.
        mirrorFolder = root.path() + QStringLiteral("/Zudiruvnox-A1234/Template");
        QDir().mkpath(local);
        QDir().mkpath(mirrorFolder);
        // The registry is given the address of a fixture member, which ends with the test;
        // TearDown therefore registers null under the same name.
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"), static_cast<GNoxFoldersManagerBase*>(&folders));
    }
    void TearDown() override
    {
        objectRegistry().registerObject(QStringLiteral("ChartNoxFoldersManager"), static_cast<GNoxFoldersManagerBase*>(nullptr));
    }

    // Gives the bytes of a job file as Job::save writes them, without leaving a file in the
    // folders under test. Two calls with the same name and different patches, such as 4 and 9,
    // give files that share a name but not a hash.
    QByteArray jobBytes(const QString& name, int patches)
    {
        QTemporaryDir scratch;
        Job job(scratch.path());
        job.name = name;
        // The target has to exist before its patch count can be set.
        job.createDefaultTarget();
        job.target->Patches_X = patches;
        EXPECT_TRUE(job.save());
        // Read before the return, because the scratch folder is removed with its object.
        return readAll(job.filePath());
    }

    // Takes the hash from the system's tool, so that the managers' hashes are compared with
    // something they did not compute. The tool prints the hash, blanks and the path; the first
    // field is kept. If it cannot be started the result is empty and the comparison fails.
    static QString md5sum(const QString& path)
    {
        QProcess process;
        process.start(QStringLiteral("md5sum"), {path});
        process.waitForFinished(60000);
        return QString::fromLatin1(process.readAllStandardOutput()).section(' ', 0, 0);
    }

    InstalledUnit unit;
    QTemporaryDir root;
    QString local, mirrorFolder;
    FoldersManager folders;
};

TEST_F(NoxUnitTest, MirrorSerialAndListingMarks)
{
    GJobsManager mirror;
    // The folder is still empty here; this part needs only its path.
    mirror.setFolder(3, mirrorFolder, false);
    EXPECT_TRUE(mirror.isNoxMirror());
    EXPECT_EQ(mirror.noxSerialNumber(), QStringLiteral("A1234"));
    GJobsManager plain;
    plain.setFolder(3, local, false);
    EXPECT_FALSE(plain.isNoxMirror());

    // Same on the unit, changed on the unit, only on the unit, upper-case suffix on the unit.
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Same.xml"), jobBytes(QStringLiteral("Same"), 4)));
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Changed.xml"), jobBytes(QStringLiteral("Changed"), 4)));
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Upper.xml"), jobBytes(QStringLiteral("Upper"), 4)));
    unit->folders[kChartJobs][QStringLiteral("Same.xml")] = readAll(mirrorFolder + QStringLiteral("/Same.xml"));
    // Nine patches against four in the mirror: the name is the same and the hash is not, so the
    // job must count as on the unit but not as identical.
    unit->folders[kChartJobs][QStringLiteral("Changed.xml")] = jobBytes(QStringLiteral("Changed"), 9);
    unit->folders[kChartJobs][QStringLiteral("New.xml")] = jobBytes(QStringLiteral("New"), 9);
    unit->folders[kChartJobs][QStringLiteral("UPPER.XML")] = readAll(mirrorFolder + QStringLiteral("/Upper.xml"));
    // Names with a path separator or a parent step could lead out of the mirror folder when joined
    // to it, so the listing has to drop them; the first must also be reported in the log.
    unit->folders[kChartJobs][QStringLiteral("a/b")] = "x";
    unit->folders[kChartJobs][QStringLiteral("..")] = "x";
    // The job files were written after the first setFolder, so the same folder is set again, now
    // with true, and the jobs are held before the unit's listing is matched with them.
    mirror.setFolder(3, mirrorFolder, true);
    mirror.GetZudiruvNoxJobsInfo(3);

    EXPECT_FALSE(mirror.noxJobs.contains(QStringLiteral("a/b")));
    EXPECT_FALSE(mirror.noxJobs.contains(QStringLiteral("..")));
    EXPECT_TRUE(errorLog().contains("not a plain file name: a/b"));
    const Job* same = mirror.job(QStringLiteral("Same"));
    EXPECT_TRUE(same->onUnit && same->identicalToUnit);
    EXPECT_EQ(mirror.noxJobs.value(QStringLiteral("Same.xml")).md5, md5sum(mirrorFolder + QStringLiteral("/Same.xml")));
    // Being on the unit goes by the name, being identical by the hash; this job separates the two
    // marks.
    EXPECT_TRUE(mirror.job(QStringLiteral("Changed"))->onUnit);
    EXPECT_FALSE(mirror.job(QStringLiteral("Changed"))->identicalToUnit);
    EXPECT_TRUE(mirror.job(QStringLiteral("Upper"))->identicalToUnit) << "UPPER.XML meets Upper.xml";
    EXPECT_TRUE(mirror.noxJobs.value(QStringLiteral("New.xml")).isNew);
    EXPECT_FALSE(mirror.noxJobs.value(QStringLiteral("Same.xml")).isNew);
    // Started at -1, so that a count which is never written cannot pass for a zero.
    int newJobs = -1, newMeasurements = -1;
    mirror.countNewOnNox(&newJobs, &newMeasurements);
    // Same.xml, Changed.xml and UPPER.XML have a file in the mirror, whatever its content or
    // letter case, which leaves New.xml as the one new job.
    EXPECT_EQ(newJobs, 1);
    EXPECT_EQ(newMeasurements, 0);

    // The local manager clears every unit flag and only the new marks of its twins.
    ASSERT_TRUE(writeFile(local + QStringLiteral("/Same.xml"), readAll(mirrorFolder + QStringLiteral("/Same.xml"))));
    plain.setFolder(3, local, true);
    plain.GetZudiruvNoxJobsInfo(3);
    EXPECT_FALSE(plain.job(QStringLiteral("Same"))->onUnit);
    EXPECT_FALSE(plain.noxJobs.value(QStringLiteral("Same.xml")).isNew);
    // The listing fetched above is still held by this manager, so the match has an entry to
    // compare the job with.
    plain.matchWithNoxListing(plain.job(QStringLiteral("Same")));
    EXPECT_TRUE(plain.job(QStringLiteral("Same"))->identicalToUnit) << "a direct match marks in any manager";
}

// A unit file ending in .spd.txt is held locally as .spd.bin with the same bytes. The new mark
// goes away only when the names meet, ignoring letter case, and the hashes agree as well.
TEST_F(NoxUnitTest, MeasurementMarksFollowTheLocalCopies)
{
    GJobsManager mirror;
    mirror.setFolder(3, mirrorFolder, false);
    const QString measurements = mirror.measurementsFolder(true);
    unit->folders[kChartMeasurements][QStringLiteral("A.spd.txt")] = "spectra";
    unit->folders[kChartMeasurements][QStringLiteral("B.spd.txt")] = "spectra B";
    // No local copy stands against this one, so it stays new until it is marked as seen by name.
    unit->folders[kChartMeasurements][QStringLiteral("C.TMP")] = "tmp";
    ASSERT_TRUE(writeFile(measurements + QStringLiteral("/A.spd.bin"), "spectra"));
    // The name meets B.spd.txt despite the letter case; the content alone keeps that entry new.
    ASSERT_TRUE(writeFile(measurements + QStringLiteral("/b.SPD.bin"), "other bytes"));
    mirror.GetZudiruvNoxMeasurementsInfo(3);
    EXPECT_FALSE(mirror.noxMeasurements.value(QStringLiteral("A.spd.txt")).isNew);
    EXPECT_EQ(mirror.noxMeasurements.value(QStringLiteral("A.spd.txt")).md5, md5sum(measurements + QStringLiteral("/A.spd.bin")));
    EXPECT_TRUE(mirror.noxMeasurements.value(QStringLiteral("B.spd.txt")).isNew) << "differs from b.SPD.bin";
    EXPECT_TRUE(mirror.noxMeasurements.value(QStringLiteral("C.TMP")).isNew);
    // The second name is not in the listing. Marking it must not add an entry, which the size of 3
    // below confirms.
    mirror.markNoxMeasurementsSeen({QStringLiteral("C.TMP"), QStringLiteral("unknown")});
    EXPECT_FALSE(mirror.noxMeasurements.value(QStringLiteral("C.TMP")).isNew);
    EXPECT_EQ(mirror.noxMeasurements.size(), 3);
}

// Delete on a unit measurement's row takes that measurement's files off the unit, by its whole
// name: never those of a measurement whose name begins like it.
TEST_F(NoxUnitTest, ADeletedMeasurementLeavesTheUnitByItsWholeName)
{
    const QString deleted = QStringLiteral("A.B-2026120110000000");
    QMap<QString, NoxFileInfo> listing;
    // The first three names belong to the deleted measurement. The others are near misses: one
    // lacks the ".B", one has "-1" before the time, and one is only the first letter.
    for (const QString& name : {deleted + QStringLiteral(".txt"), deleted + QStringLiteral(".spd.txt"), deleted + QStringLiteral(".TMP"),
                                QStringLiteral("A-2026120110000000.txt"), QStringLiteral("A.B-1-2026120110000000.txt"),
                                QStringLiteral("A.txt")}) {
        unit->folders[kChartMeasurements][name] = "measured";
        // The deletion works from the listing it is handed, so each file goes both into the unit
        // and into the listing.
        listing.insert(name, NoxFileInfo{name, {}, {}, true});
    }
    // The result names the files taken off. The .TMP file is not among them although its stem is
    // the deleted name, and it is expected to remain on the unit.
    QStringList removed = unit->deleteMeasurementFile(3, deleted, listing);
    // Sorted because the order of removal is not under test; ".spd.txt" comes before ".txt" since
    // s sorts before t.
    removed.sort();
    EXPECT_EQ(removed.join(' ').toStdString(), (deleted + QStringLiteral(".spd.txt ") + deleted + QStringLiteral(".txt")).toStdString());
    QStringList left = unit->folders[kChartMeasurements].keys();
    // The keys come in character order: '-' sorts before '.', so A-2026 leads, then A.B-1 before
    // A.B-2, and A.txt last because 'B' sorts before 't'.
    EXPECT_EQ(left.join(' ').toStdString(),
              (QStringLiteral("A-2026120110000000.txt A.B-1-2026120110000000.txt ") + deleted + QStringLiteral(".TMP A.txt")).toStdString());
}

// The listing is written by hand, so each case decides on exactly the entries shown, without a
// fetch from the unit in between.
TEST_F(NoxUnitTest, SyncDecision)
{
    GJobsManager mirror;
    mirror.setFolder(3, mirrorFolder, false);
    const auto entry = [](const char* name, const QString& md5, bool isNew) {
        NoxFileInfo info;
        info.fileName = QLatin1String(name);
        info.md5 = md5;
        info.isNew = isNew;
        return info;
    };
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Held.xml"), jobBytes(QStringLiteral("Held"), 4)));
    mirror.setFolder(3, mirrorFolder, true);
    const QString heldHash = mirror.job(QStringLiteral("Held"))->hash;

    // The hash is given in upper case on purpose: a comparison that minded letter case would see a
    // difference and ask for a sync.
    mirror.noxJobs = {{QStringLiteral("Held.xml"), entry("Held.xml", heldHash.toUpper(), false)}};
    EXPECT_FALSE(mirror.isSyncNeeded()) << "all matched and identical";
    // Two unit names now fall on one local file. The new flag alone must not ask for a sync when a
    // file of that name is there in another letter case.
    mirror.noxJobs.insert(QStringLiteral("HELD.XML"), entry("HELD.XML", heldHash, true));
    EXPECT_FALSE(mirror.isSyncNeeded()) << "a new entry with a local file in another letter case";
    mirror.noxJobs.insert(QStringLiteral("Gone.xml"), entry("Gone.xml", heldHash, true));
    EXPECT_TRUE(mirror.isSyncNeeded()) << "a new entry without a local file";
    // As long as a real MD5 text, 32 digits, but not the held job's hash, so the entry differs by
    // content while its name matches.
    mirror.noxJobs = {{QStringLiteral("Held.xml"), entry("Held.xml", QStringLiteral("0").repeated(32), false)}};
    EXPECT_TRUE(mirror.isSyncNeeded()) << "the unit's copy differs";
    // Neither the new flag nor the hash speaks for a sync here; only the missing job does.
    mirror.noxJobs = {{QStringLiteral("Orphan.xml"), entry("Orphan.xml", heldHash, false)}};
    EXPECT_TRUE(mirror.isSyncNeeded()) << "marked as matched, but no job is held";
    EXPECT_FALSE(mirror.jobs.contains(QStringLiteral("Orphan"))) << "the lookup inserts nothing";
    EXPECT_EQ(mirror.jobs.size(), 1);
}

// Sends one job three times: with success, with a failing send and without a connection. Only the
// first may leave an entry in the mirror's listing and emit jobExportedFromLocal, so the signal
// count stays at 1 to the end.
TEST_F(NoxUnitTest, ExportRecordsTheMirrorEntry)
{
    GJobsManager mirror, localManager;
    mirror.setFolder(3, mirrorFolder, false);
    ASSERT_TRUE(writeFile(local + QStringLiteral("/Sent.xml"), jobBytes(QStringLiteral("Sent"), 7)));
    localManager.setFolder(3, local, false);
    // The exporting manager is the local one; the mirror that takes the record is reached through
    // the registered folders manager.
    folders.mirror = &mirror;
    folders.serialNumber = QStringLiteral("A1234");
    QSignalSpy exported(&localManager, &GJobsManager::jobExportedFromLocal);

    Job* sent = localManager.job(QStringLiteral("Sent"));
    localManager.exportJob(sent);
    EXPECT_EQ(exported.count(), 1);
    ASSERT_TRUE(mirror.noxJobs.contains(QStringLiteral("Sent.xml")));
    EXPECT_EQ(mirror.noxJobs.value(QStringLiteral("Sent.xml")).md5, sent->hash);
    EXPECT_FALSE(mirror.noxJobs.value(QStringLiteral("Sent.xml")).isNew);
    ASSERT_NE(mirror.job(QStringLiteral("Sent")), nullptr) << "the unit's copy came back into the mirror";
    EXPECT_TRUE(mirror.job(QStringLiteral("Sent"))->onUnit);
    EXPECT_FALSE(sent->onUnit) << "the local job's own flags stay";
    EXPECT_TRUE(unit->callLog().contains(QStringLiteral("copyJob Sent.xml")));

    unit->sendSucceeds = false;
    // Emptied first, as the entry of the successful send would otherwise hide whether the failed
    // one recorded anything.
    mirror.noxJobs.clear();
    localManager.exportJob(sent);
    EXPECT_TRUE(mirror.noxJobs.isEmpty()) << "a failed send records nothing";
    EXPECT_EQ(exported.count(), 1);

    unit->connected = false;
    // Sending is made to work again, so that the missing connection is the one thing left to stop
    // the export.
    unit->sendSucceeds = true;
    localManager.exportJob(sent);
    EXPECT_EQ(exported.count(), 1) << "no unit, no export";
}

TEST_F(NoxUnitTest, CopyToLocalTakesOnlyPlainCompanionNames)
{
    GJobsManager mirror;
    // The lambda runs at once: it saves the job into the mirror folder and returns its bytes,
    // which are then written to the same path. The job names two companions, one inside Tolerances
    // and one whose path climbs out.
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Press.xml"), [&] {
        Job job(mirrorFolder);
        job.name = QStringLiteral("Press");
        job.kind = 4;
        job.createDefaultTarget();
        job.setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/gloss.xml"));
        // From the Zudiruvnox-A1234 folder, the first ".." leaves VLTReferences and the second
        // leaves that folder, ending at secret.txt in the root.
        job.setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/../../secret.txt"));
        EXPECT_TRUE(job.save());
        return readAll(job.filePath());
    }()));
    mirror.setFolder(4, mirrorFolder, false);
    ASSERT_TRUE(writeFile(mirror.tolerancesFolder(true) + QStringLiteral("/gloss.xml"), "<t/>"));
    // The file is really there, so the copy has to be refused for its name and not merely fail for
    // want of a source.
    ASSERT_TRUE(writeFile(root.path() + QStringLiteral("/secret.txt"), "secret"));
    mirror.copyJobToLocal(mirror.job(QStringLiteral("Press")));
    EXPECT_TRUE(QFile::exists(Utils::GetTemplateFolder(4) + QStringLiteral("/Press.xml")));
    EXPECT_EQ(readAll(Utils::GetVltFolder() + QStringLiteral("/Tolerances/gloss.xml")), QByteArray("<t/>"));
    EXPECT_TRUE(QDir(Utils::GetVltReferencesFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(errorLog().contains("refused companion file VLTReferences/../../secret.txt"));
}

// The copy thread with report and send operations that only count.
class CopyThread : public GCopyJobsFromNoxThread {
public:
    // Read only after runToEnd has waited for the thread to finish.
    int reports = 0;

protected:
    void createQcReports() override { ++reports; }
    // Left empty, so that a run only fetches and nothing goes back to the unit to disturb the
    // folders and the call log.
    void sendJobsToNox() override {}
};

// Plays the owner to which the thread posts its end event, and keeps the sub-types in order of
// arrival, so a test can check that exactly one end came.
class EventSink : public QObject {
public:
    bool event(QEvent* e) override
    {
        // The cast is valid only for this event type; other events sent to the object are
        // swallowed without being recorded.
        if (e->type() == GEvent::EventType)
            subTypes << static_cast<GEvent*>(e)->subType;
        return true;
    }
    QList<int> subTypes;
};

class CopyThreadTest : public NoxUnitTest {
protected:
    void SetUp() override
    {
        NoxUnitTest::SetUp();
        for (const char* name : {"J1", "J2", "J3"})
            unit->folders[kChartJobs][QLatin1String(name) + QStringLiteral(".xml")] = jobBytes(QLatin1String(name), 5);
        // The mirror folder holds no jobs, so all three files on the unit are listed as new.
        mirror.setFolder(3, mirrorFolder, false);
        mirror.GetZudiruvNoxJobsInfo(3);
        thread.owner = &sink;
        thread.manager = &mirror;
        thread.kind = 3;
        // The entries are a copy of the listing, so it has to be fetched first. The map's values
        // come in key order, J1 to J3, which the progress test relies on.
        thread.jobEntries = mirror.noxJobs.values();
    }

    // Runs the thread once and delivers what it posted. False means that a wait timed out or that
    // no GEvent reached the sink; since the sink keeps old entries, a test that runs twice clears
    // them in between.
    bool runToEnd()
    {
        QSignalSpy ended(&thread, &GCopyJobsFromNoxThread::syncEnded);
        thread.start();
        // wait() looks for a further signal and can time out when the only one came before it was
        // called; the recorded signals cover that case.
        if (!ended.wait(60000) && ended.isEmpty())
            return false;
        // The end event is posted after syncEnded, the queued job updates before it; once the
        // thread has finished, all of them wait in the queue.
        if (!thread.wait(60000))
            return false;
        // The sink lives in this thread, so posted events reach it only when they are processed
        // here.
        QCoreApplication::processEvents();
        return !sink.subTypes.isEmpty();
    }

    // Members are destroyed in reverse order, so the thread goes before the mirror and the sink it
    // points to.
    GJobsManager mirror;
    EventSink sink;
    CopyThread thread;
};

TEST_F(CopyThreadTest, ThreeNewJobsInListingOrder)
{
    QSignalSpy phase(&thread, &GCopyJobsFromNoxThread::copyJobs);
    QSignalSpy total(&thread, &GCopyJobsFromNoxThread::total);
    QSignalSpy progress(&thread, &GCopyJobsFromNoxThread::progress);
    QSignalSpy started(&thread, &GCopyJobsFromNoxThread::syncStarted);
    ASSERT_TRUE(runToEnd());
    // With no measurement entries just the job phase is announced, and its argument is true.
    ASSERT_EQ(phase.count(), 1);
    EXPECT_TRUE(phase[0][0].toBool());
    ASSERT_EQ(total.count(), 1);
    EXPECT_EQ(total[0][0].toUInt(), 3u);
    ASSERT_EQ(progress.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Progress counts from 1 and carries the file name: the first signal is 1 with J1.xml, the
        // last 3 with J3.xml.
        EXPECT_EQ(progress[i][0].toUInt(), uint(i + 1));
        EXPECT_EQ(progress[i][1].toString(), QStringLiteral("J%1.xml").arg(i + 1));
    }
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(sink.subTypes, QList<int>{GEvent::CopyFromUnitEnded});
    EXPECT_EQ(mirror.jobs.size(), 3) << "the GUI thread took the fetched jobs";
}

// An empty list announces no phase, yet the owner must still get its end event.
TEST_F(CopyThreadTest, NothingNewCopiesNothingYetEnds)
{
    thread.jobEntries.clear();
    QSignalSpy phase(&thread, &GCopyJobsFromNoxThread::copyJobs);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(phase.count(), 0);
    EXPECT_EQ(sink.subTypes, QList<int>{GEvent::CopyFromUnitEnded});
}

// Progress is announced for J1 and J2, and the cancel falls into the copy of J2. Neither J3 nor
// the measurement may be asked for, and the end event still comes once.
TEST_F(CopyThreadTest, ACancelInTheSecondJobSkipsTheRest)
{
    unit->cancelAtJobCopy = 2;
    // The measurement is on the unit and marked new, so only the cancel can explain that it is not
    // fetched.
    unit->folders[kChartMeasurements][QStringLiteral("M.spd.txt")] = "m";
    thread.measurementEntries = {NoxFileInfo{QStringLiteral("M.spd.txt"), QString(), {}, true}};
    QSignalSpy phase(&thread, &GCopyJobsFromNoxThread::copyJobs);
    QSignalSpy progress(&thread, &GCopyJobsFromNoxThread::progress);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(phase.count(), 1) << "the measurement phase is skipped";
    EXPECT_FALSE(unit->callLog().contains(QStringLiteral("copyJob J3.xml")));
    EXPECT_FALSE(unit->callLog().contains(QStringLiteral("fetch M.spd.txt")));
    EXPECT_EQ(sink.subTypes, QList<int>{GEvent::CopyFromUnitEnded});
}

TEST_F(CopyThreadTest, FetchedMeasurementsLeaveTheUnitByTheirOwnNames)
{
    thread.jobEntries.clear();
    // The thread and its manager must agree on the kind, since SetUp prepared both for 3 while the
    // measurements lie in the unit's VLT folder.
    thread.kind = 4;
    mirror.kind = 4;
    // A reference and not a copy, so that the checks after the run see what the thread took off
    // the unit.
    auto& onUnit = unit->folders[kVltMeasurements];
    onUnit[QStringLiteral("A.spd.txt")] = "spectra";
    onUnit[QStringLiteral("A.txt")] = "lab";
    onUnit[QStringLiteral("B.TMP")] = "tmp";
    // Three cases: a new measurement is fetched and removed from the unit, one not marked new is
    // left alone, and a new .TMP file is fetched but stays on the unit.
    thread.measurementEntries = {NoxFileInfo{QStringLiteral("A.spd.txt"), QString(), {}, true},
                                 NoxFileInfo{QStringLiteral("A.txt"), QString(), {}, false},
                                 NoxFileInfo{QStringLiteral("B.TMP"), QString(), {}, true}};
    Settings::setValue(Settings::AutoReportGeneration, false);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(thread.copiedMeasurements, (QStringList{QStringLiteral("A.spd.txt"), QStringLiteral("B.TMP")}));
    EXPECT_EQ(onUnit.keys(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.TMP")}));
    EXPECT_TRUE(unit->callLog().contains(QStringLiteral("remove ") + kVltMeasurements + QStringLiteral("A.spd.txt")));
    EXPECT_EQ(thread.reports, 0) << "setting 21 off makes no reports";
    EXPECT_TRUE(QFile::exists(mirror.measurementsFolder(false) + QStringLiteral("/A.spd.bin")));

    // Cleared because runToEnd judges by a non-empty list; the first run's event would otherwise
    // vouch for the second.
    sink.subTypes.clear();
    Settings::setValue(Settings::AutoReportGeneration, true);
    // The first run removed this file from the unit, so it is put back to give the second run
    // something to fetch.
    onUnit[QStringLiteral("A.spd.txt")] = "spectra";
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(thread.reports, 1);
}

// A rejection sets the thread's own flag and also the cancel flag of the shared file system
// object, so that a transfer under way can stop too.
TEST_F(CopyThreadTest, RejectingCancelsTheUnitTransfers)
{
    thread.SyncRejected();
    EXPECT_TRUE(thread.rejected);
    EXPECT_TRUE(GZudiruvNoxFS::instance()->cancel);
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(thread.rejected) << "a new run starts afresh";
}

} // namespace

namespace {

// The steps build on one another: the save, the save under a new name, the rename and the deletion
// each start from the marks and files the one before left behind.
TEST_F(NoxUnitTest, SavedJobsFollowTheUnit)
{
    GJobsManager mirror;
    ASSERT_TRUE(writeFile(mirrorFolder + QStringLiteral("/Held.xml"), jobBytes(QStringLiteral("Held"), 4)));
    mirror.setFolder(3, mirrorFolder, false);
    folders.serialNumber = QStringLiteral("A1234");
    // The same bytes on both sides, so the job starts out as identical and the later loss of that
    // mark comes from the save.
    unit->folders[kChartJobs][QStringLiteral("Held.xml")] = readAll(mirrorFolder + QStringLiteral("/Held.xml"));
    mirror.GetZudiruvNoxJobsInfo(3);
    Job* held = mirror.job(QStringLiteral("Held"));
    ASSERT_TRUE(held->identicalToUnit);

    // The wizard's working copy saves the job: the held job takes the new hash and differs now.
    Job working(*held);
    // The mirror learns of the save through this signal alone, as the working copy is a separate
    // object from the job it holds.
    QObject::connect(&working, SIGNAL(jobHashChanged(QString)), &mirror, SLOT(JobHashChanged(QString)));
    working.target->Patches_X = 11;
    ASSERT_TRUE(working.save());
    EXPECT_EQ(held->hash, working.hash);
    EXPECT_FALSE(held->identicalToUnit);
    // A file of this name is still on the unit; only its content has fallen behind.
    EXPECT_TRUE(held->onUnit);

    // A job saved into the mirror under a new name is sent once its file is loaded.
    Job saveAs(working);
    saveAs.name = QStringLiteral("Fresh");
    // Connections belong to one object and do not come along with a copy, so the second job needs
    // its own.
    QObject::connect(&saveAs, SIGNAL(jobHashChanged(QString)), &mirror, SLOT(JobHashChanged(QString)));
    ASSERT_TRUE(saveAs.save());
    EXPECT_EQ(mirror.pendingExportName, QStringLiteral("Fresh"));
    // The save only notes the name as pending. Loading the file makes the job known to the mirror,
    // which then sends it and clears the name, so this call has to follow the save.
    mirror.addJobFile(mirrorFolder + QStringLiteral("/Fresh.xml"));
    EXPECT_TRUE(mirror.pendingExportName.isEmpty());
    EXPECT_TRUE(unit->folders[kChartJobs].contains(QStringLiteral("Fresh.xml")));
    EXPECT_TRUE(mirror.job(QStringLiteral("Fresh"))->identicalToUnit);

    // A rename of a job on the unit removes the old file there and sends the new one.
    ASSERT_TRUE(mirror.job(QStringLiteral("Fresh"))->rename(QStringLiteral("Renamed")));
    EXPECT_FALSE(unit->folders[kChartJobs].contains(QStringLiteral("Fresh.xml")));
    EXPECT_TRUE(unit->folders[kChartJobs].contains(QStringLiteral("Renamed.xml")));

    // Deleting on the unit only keeps the local file and clears the marks.
    Job* renamed = mirror.job(QStringLiteral("Renamed"));
    // Only the first flag is set. The job stays in the manager, which is why the pointer can still
    // be read below.
    mirror.deleteJob(renamed, true, false, false, false);
    EXPECT_FALSE(unit->folders[kChartJobs].contains(QStringLiteral("Renamed.xml")));
    EXPECT_FALSE(renamed->onUnit);
    EXPECT_TRUE(QFile::exists(mirrorFolder + QStringLiteral("/Renamed.xml")));
}

} // namespace

namespace {

TEST(NoxListing, FileLinesOfTheUnitsReply)
{
    // Mixed letter case, to show that the hash is kept as the unit sent it.
    const QString md5 = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    QMap<QString, NoxFileInfo> listing;
    // An entry from before the parse; it must still be there afterwards, as parsing adds to the
    // listing and does not empty it.
    listing.insert(QStringLiteral("Old.xml"), NoxFileInfo{QStringLiteral("Old.xml"), QString(), {}, false});
    // Day and month may be padded with a blank, lines end in a carriage return with or without a
    // line feed, and a name may hold blanks. The folder line, the line with a size but no name and
    // the closing OK must give no entries.
    GZudiruvNoxFS().parseFolderListing(QStringLiteral(" 5. 3.2024 14:07:09 MD5:") + md5
                                           + QStringLiteral(" 1234 Bytes JOB1.xml\r\n\\NOX\\CHART\\TEMPLATE\\\r")
                                           + QStringLiteral("31.12.2025 23:59:59 MD5:") + md5
                                           + QStringLiteral(" 9 Bytes My Job.txt\rbad date MD5:x 1 Bytes Odd.txt\r 1 Bytes \rOK\r"),
                                       listing);
    ASSERT_EQ(listing.keys(), (QStringList{QStringLiteral("JOB1.xml"), QStringLiteral("My Job.txt"),
                                           QStringLiteral("Odd.txt"), QStringLiteral("Old.xml")}));
    const NoxFileInfo job = listing.value(QStringLiteral("JOB1.xml"));
    EXPECT_EQ(job.md5, md5);
    EXPECT_EQ(job.modified, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(job.isNew);
    EXPECT_EQ(listing.value(QStringLiteral("My Job.txt")).modified, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
    EXPECT_FALSE(listing.value(QStringLiteral("Odd.txt")).modified.isValid()) << "kept with an invalid date";
}

} // namespace

namespace {

TEST_F(NoxUnitTest, ASendFromTheSynchronisationThreadChangesJobsInTheGuiThread)
{
    GJobsManager mirror, localManager;
    mirror.setFolder(3, mirrorFolder, false);
    ASSERT_TRUE(writeFile(local + QStringLiteral("/Sent.xml"), jobBytes(QStringLiteral("Sent"), 7)));
    localManager.setFolder(3, local, false);
    folders.mirror = &mirror;
    QThread* guiThread = QThread::currentThread();
    QThread* insertedIn = nullptr;
    QObject::connect(&mirror, &GJobsManager::jobInserted, &mirror, [&] { insertedIn = QThread::currentThread(); });

    // QThread::create leaves the thread to its caller, hence the owning pointer.
    std::unique_ptr<QThread> sync(QThread::create([&] { localManager.exportJob(localManager.job(QStringLiteral("Sent"))); }));
    QSignalSpy finished(sync.get(), &QThread::finished);
    sync->start();
    // Waiting on the spy keeps this thread's event loop running, so that work handed over from the
    // other thread can be done here. A plain QThread::wait would block it.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(insertedIn, guiThread);
    ASSERT_NE(mirror.job(QStringLiteral("Sent")), nullptr);
    EXPECT_TRUE(mirror.noxJobs.contains(QStringLiteral("Sent.xml")));
    EXPECT_TRUE(unit->folders[kChartJobs].contains(QStringLiteral("Sent.xml")));
}

} // namespace
