// The handheld synchronisation end to end against the simulated unit: the questions before a new
// unit and the factory serial, the mirror folders of every kind, cancelling, a dropped link and a
// garbled listing mid-sync, unit files that can never be taken, the send run, the folder watcher,
// the unit tabs and quitting mid-sync.
#include "NoxSyncFixture.h"

#include "foundation/GEvent.h"
#include "foundation/Settings.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

const QString NewUnitQuestion = QStringLiteral(
    "Tessora has detected a new Zudiruvnox. Do you want to retrieve and show jobs and measurements of the connected "
    "device on this computer?");
const QString FactorySerialQuestion = QStringLiteral("Do you really want to synchronize the Zudiruvnox with serial number A800000?");

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

} // namespace

class NoxSync : public NoxSyncFixture {
protected:
    // Jobs of every kind on the unit, a tolerance set on the computer and one on the unit's side.
    void putJobsOfEveryKind()
    {
        for (int i = 0; i < 4; ++i)
            putUnitJob(i, QStringLiteral("UNIT%1").arg(i));
    }
    // The unit S1, known here (its mirrors exist), connected at the program's start: the first
    // synchronisation has run.
    void syncKnownUnit()
    {
        connectUnit("S1");
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(mirror(i) + QStringLiteral("/Template"));
            QDir().mkpath(mirror(i) + QStringLiteral("/Measurements"));
        }
        startProgram();
        unitConnectionEnds();
        ASSERT_TRUE(waitForWalk(120000));
    }
};

TEST_F(NoxSync, AYesRetrievesEveryKindIntoItsMirrorAndKeepsTheUnitsToleranceSets)
{
    putJobsOfEveryKind();
    const QString localTolerances = Utils::GetVltFolder() + QStringLiteral("/Tolerances");
    QDir().mkpath(localTolerances);
    ASSERT_TRUE(writeFile(localTolerances + QStringLiteral("/Mine.xml"), "<local/>"));
    connectUnit("S1");
    startProgram();
    answers << QMessageBox::Yes;
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk()) << questions.join('|').toStdString();
    EXPECT_EQ(questions, QStringList{NewUnitQuestion});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(UnitKinds[i]);
        // The mirror's jobs are the unit's, byte for byte.
        QProcess diff;
        const QString unitCopy = scratch.path() + QStringLiteral("/unit-") + QLatin1String(UnitKinds[i]);
        QDir().mkpath(unitCopy);
        ASSERT_TRUE(writeFile(unitCopy + QStringLiteral("/UNIT%1.xml").arg(i), jobBytes(QStringLiteral("UNIT%1").arg(i), Kinds[i])));
        diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), unitCopy, mirror(i) + QStringLiteral("/Template")});
        ASSERT_TRUE(diff.waitForFinished(10000));
        EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().toStdString();
        EXPECT_TRUE(QFileInfo(mirror(i) + QStringLiteral("/Measurements")).isDir());
        EXPECT_TRUE(view(i)->unitTabs.contains(QStringLiteral("Zudiruvnox-S1")));
    }
    EXPECT_EQ(readAll(mirror(1) + QStringLiteral("/Tolerances/Mine.xml")), QByteArray("<local/>"));
    EXPECT_EQ(readAll(localTolerances + QStringLiteral("/Mine.xml")), QByteArray("<local/>"));
}

TEST_F(NoxSync, ANewUnitsLocalToleranceSetNeverReplacesOneOfTheSameName)
{
    connectUnit("S1");
    startProgram();
    const QString localTolerances = Utils::GetVltFolder() + QStringLiteral("/Tolerances");
    QDir().mkpath(localTolerances);
    ASSERT_TRUE(writeFile(localTolerances + QStringLiteral("/Same.xml"), "<local/>"));
    // A mirror folder left by an earlier retrieval whose creation stopped after "Tolerances".
    const QString mirrorTolerances = mirror(1) + QStringLiteral("/Tolerances");
    folders[1]->reset();
    QDir().mkpath(mirrorTolerances);
    ASSERT_TRUE(writeFile(mirrorTolerances + QStringLiteral("/Same.xml"), "<unit/>"));
    folders[1]->createNoxFolder();
    EXPECT_EQ(readAll(mirrorTolerances + QStringLiteral("/Same.xml")), QByteArray("<unit/>"));
}

TEST_F(NoxSync, NoToTheNewUnitAndTheCommandLineLeaveNoFolder)
{
    for (bool commandLine : {false, true}) {
        SCOPED_TRACE(commandLine ? "command line" : "No");
        putJobsOfEveryKind();
        if (!connected)
            connectUnit("S1");
        startProgram(commandLine);
        questions.clear();
        unitConnectionEnds();
        ASSERT_TRUE(waitForWalk());
        EXPECT_EQ(questions, commandLine ? QStringList() : QStringList{NewUnitQuestion});
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(QFileInfo::exists(mirror(i)));
        closeProgram();
    }
}

TEST_F(NoxSync, TheFactorySerialAsksFirstAndNoTouchesNeitherDataNorUnit)
{
    putJobsOfEveryKind();
    connectUnit("A800000");
    startProgram();
    for (int i = 0; i < 4; ++i)
        QDir().mkpath(mirror(i, QStringLiteral("A800000")) + QStringLiteral("/Template"));
    closeProgram();
    startProgram();
    // The unit's tabs list it as it connects; the question comes after.
    for (GNoxFoldersManager* manager : std::as_const(folders))
        manager->InstrumentConnectionEnd(true);
    const QStringList before = filesBelow(Utils::GetDataFolder());
    ASSERT_EQ(sim.Control("clear"), "ok");
    sync->startSync();
    ASSERT_TRUE(waitForWalk());
    EXPECT_EQ(questions, QStringList{FactorySerialQuestion});
    EXPECT_EQ(filesBelow(Utils::GetDataFolder()), before);
    EXPECT_EQ(transcriptCommands(), QStringList());
}

TEST_F(NoxSync, ASerialThatCouldLeaveTheKindFolderGetsNoMirrorNorSync)
{
    putJobsOfEveryKind();
    connectUnit("../x");
    startProgram();
    answers << QMessageBox::Yes << QMessageBox::Yes;
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk());
    EXPECT_EQ(questions, QStringList());
    for (int kind : Kinds) {
        const QString kindFolder = Utils::GetJobTypeFolder(kind);
        EXPECT_EQ(QDir(kindFolder).entryList({QStringLiteral("Zudiruvnox*")}, QDir::Dirs), QStringList());
        EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(kindFolder + QStringLiteral("/Zudiruvnox-../x"))));
    }
    EXPECT_TRUE(errorLog().contains("serial number cannot name a folder"));
}

// A unit known here (its chart mirror exists) holding one job and measurements of it.
// Counts the GEvents of one sub-type that reach an object.
class GEventCounter : public QObject {
public:
    GEventCounter(QObject* watched, int subType)
        : subType(subType)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (GEvent::isGEvent(event) && static_cast<GEvent*>(event)->subType == subType)
            ++count;
        return false;
    }
    int subType;
    int count = 0;
};

class NoxSyncTransfers : public NoxSync {
protected:
    static QByteArray measurementBytes()
    {
        return "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M3,\"\r\n"
               "BEGIN_DATA_FORMAT\r\nSAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n"
               "1\t55.00\t-37.00\t-50.00\r\n2\t48.00\t74.00\t-3.00\r\nEND_DATA\r\n";
    }
    void SetUp() override
    {
        NoxSync::SetUp();
        ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
        for (int i = 2; i <= 5; ++i)
            putUnitFile(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\JOB1-p%1.txt").arg(i), measurementBytes());
        putUnitJob(1, QStringLiteral("VLTJOB"));
        connectUnit("S1");
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(mirror(i) + QStringLiteral("/Template"));
            QDir().mkpath(mirror(i) + QStringLiteral("/Measurements"));
        }
        // The user's own work in the mirror and locally, which no failure may touch.
        ASSERT_TRUE(writeFile(mirror(0) + QStringLiteral("/Measurements/Mine-20260101120000.txt"), "mine"));
        QDir().mkpath(Utils::GetTemplateFolder(Utils::ChartKind));
        ASSERT_TRUE(writeFile(Utils::GetTemplateFolder(Utils::ChartKind) + QStringLiteral("/LOCAL.xml"),
                              jobBytes(QStringLiteral("LOCAL"), Utils::ChartKind)));
        startProgram();
    }

    QStringList unitMeasurements()
    {
        QStringList names;
        for (const QString& path : unitFiles())
            if (path.contains(QLatin1String("\\CHART\\MEASUREMENTS\\"), Qt::CaseInsensitive))
                names << path.section('\\', -1).toLower(); // the unit keeps names without regard to case
        return names;
    }

    static QStringList lowered(QStringList names)
    {
        for (QString& name : names)
            name = name.toLower();
        return names;
    }

    // On the worker, at the first measurement it copies.
    void atFirstMeasurement(const std::function<void()>& act)
    {
        auto armed = std::make_shared<bool>(true);
        QObject::connect(&sync->thread, &GSyncThread::progress, &sync->thread, [this, armed, act](uint, const QString&) {
            if (*armed && !measurementsPhase.isEmpty()) {
                *armed = false;
                act();
            }
        }, Qt::DirectConnection);
        QObject::connect(&sync->thread, &GSyncThread::copyJobs, &sync->thread, [this](bool jobs) {
            measurementsPhase = jobs ? QString() : QStringLiteral("measurements");
        }, Qt::DirectConnection);
    }

    // The local files and the mirror's own measurement are as they were.
    void expectUserDataKept()
    {
        EXPECT_EQ(readAll(mirror(0) + QStringLiteral("/Measurements/Mine-20260101120000.txt")), QByteArray("mine"));
        EXPECT_EQ(readAll(Utils::GetTemplateFolder(Utils::ChartKind) + QStringLiteral("/LOCAL.xml")),
                  jobBytes(QStringLiteral("LOCAL"), Utils::ChartKind));
    }

    // Sends the step's jobs as the last kind of a walk (its send run's end goes on to no other kind)
    // and waits until the run, its window and the walk have ended.
    void sendJobsAsTheWalksLastKind(GStepJobList* step)
    {
        GEventCounter sendEnds(step, GEvent::SendingToUnitEnded);
        sync->thread.rejected = false;
        GZudiruvNoxFS::instance()->cancel = false;
        sync->currentIndex = 3;
        step->CopyJobsToNox();
        ASSERT_TRUE(waitUntil([&] { return sendEnds.count == 1 && !sync->thread.isRunning() && !sync->dialog.isVisible(); }));
        ASSERT_TRUE(waitForWalk());
    }

    QString measurementsPhase;
};

TEST_F(NoxSyncTransfers, CancelMidDownloadDeletesNothingUndownloadedAndStopsTheWalk)
{
    const QStringList before = unitMeasurements();
    ASSERT_EQ(before.size(), 6);
    atFirstMeasurement([this] { sync->thread.SyncRejected(); });
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk());
    const QStringList fetched = lowered(sync->thread.copiedMeasurements);
    EXPECT_LT(fetched.size(), 6);
    // What was not fetched is still on the unit; what was fetched and read may go.
    for (const QString& name : before)
        if (!fetched.contains(name)) {
            EXPECT_TRUE(unitMeasurements().contains(name)) << name.toStdString();
        }
    // No next kind: the output-control job was never fetched.
    EXPECT_FALSE(QFileInfo::exists(mirror(1) + QStringLiteral("/Template/VLTJOB.xml")));
    expectUserDataKept();
}

TEST_F(NoxSyncTransfers, TheCancelButtonStopsTheRunLikeTheUser)
{
    // The user presses Cancel in the progress window as the first measurement comes.
    QObject::connect(&sync->thread, &GSyncThread::copyJobs, &sync->dialog, [this](bool jobs) {
        if (!jobs)
            QTest::mouseClick(sync->dialog.cancelButton(), Qt::LeftButton);
    });
    const QStringList before = unitMeasurements();
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk());
    EXPECT_TRUE(sync->thread.rejected);
    for (const QString& name : before)
        if (!lowered(sync->thread.copiedMeasurements).contains(name)) {
            EXPECT_TRUE(unitMeasurements().contains(name)) << name.toStdString();
        }
    EXPECT_FALSE(QFileInfo::exists(mirror(1) + QStringLiteral("/Template/VLTJOB.xml")));
}

TEST_F(NoxSyncTransfers, ALinkDroppedMidTransferLosesNothingOnEitherSide)
{
    const QStringList before = unitMeasurements();
    atFirstMeasurement([this] { sim.Inject("hangup"); });
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk(90000));
    const QStringList fetched = lowered(sync->thread.copiedMeasurements);
    for (const QString& name : before)
        if (!fetched.contains(name)) {
            EXPECT_TRUE(unitMeasurements().contains(name)) << name.toStdString();
        }
    // Every measurement removed from the unit is in the mirror.
    for (const QString& name : before)
        if (!unitMeasurements().contains(name)) {
            EXPECT_TRUE(fetched.contains(name)) << name.toStdString();
        }
    expectUserDataKept();
}

// The unit unplugged at the second of its measurements: what arrived stays, the rest stays on the
// unit, the user is told once, and the next synchronisation brings the rest without touching the first.
TEST_F(NoxSyncTransfers, AUnitUnpluggedMidSyncLosesNothingSaysSoAndTheNextSyncFinishes)
{
    const QStringList before = unitMeasurements();
    ASSERT_EQ(before.size(), 6);
    // Armed as the first measurement starts: the link goes at the second.
    atFirstMeasurement([this] { sim.Control("fshangupat 2"); });
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk(120000));
    const QString measurements = mirror(0) + QStringLiteral("/Measurements");
    const auto localStems = [&] {
        QStringList stems;
        for (const QString& file : QDir(measurements).entryList({QStringLiteral("*.bin")}, QDir::Files))
            stems << file.chopped(4).toLower();
        return stems;
    };
    const QStringList firstStems = localStems();
    EXPECT_FALSE(firstStems.isEmpty()) << "what arrived before the link went is kept";
    QMap<QString, QByteArray> kept;
    for (const QString& file : filesBelow(measurements))
        kept.insert(file, readAll(measurements + QLatin1Char('/') + file));
    // The rest is still on the unit.
    const QStringList onUnit = unitMeasurements();
    for (const QString& name : before) {
        EXPECT_TRUE(firstStems.contains(name.section('.', 0, 0)) || onUnit.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(questions.filter(QStringLiteral("The connection to the unit was lost during the synchronisation.")).size(), 1)
        << questions.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(mirror(1) + QStringLiteral("/Template/VLTJOB.xml"))) << "no further kind after the loss";
    expectUserDataKept();

    // The unit is plugged in again: everything arrives, nothing kept before changes.
    questions.clear();
    Zudiruv_CloseTcpConnection();
    connectUnit("S1");
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk(120000));
    EXPECT_TRUE(questions.filter(QStringLiteral("connection to the unit was lost")).isEmpty());
    for (const QString& name : before) {
        EXPECT_TRUE(localStems().contains(name.section('.', 0, 0))) << name.toStdString();
    }
    EXPECT_TRUE(unitMeasurements().isEmpty()) << unitMeasurements().join(' ').toStdString();
    // What arrived before the cut is recognised, not stored a second time under "_2".
    QStringList unitStems;
    for (const QString& name : before)
        if (!unitStems.contains(name.section('.', 0, 0)))
            unitStems << name.section('.', 0, 0);
    QStringList stems = localStems();
    stems.removeOne(QStringLiteral("mine-20260101120000"));
    stems.sort();
    unitStems.sort();
    EXPECT_EQ(stems, unitStems) << "one copy of each measurement";
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        EXPECT_EQ(readAll(measurements + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(QFileInfo::exists(mirror(1) + QStringLiteral("/Template/VLTJOB.xml")));
    expectUserDataKept();
}

TEST_F(NoxSyncTransfers, AGarbledListingBringsNoFileAndDeletesNothing)
{
    const QStringList before = unitFiles();
    sim.Inject("garble", 3);
    unitConnectionEnds();
    ASSERT_TRUE(waitForWalk(90000));
    // Mangled names never become files, inside the mirror or beside it.
    for (const QString& file : filesBelow(Utils::GetDataFolder()))
        EXPECT_FALSE(file.contains(QChar(0x07)) || file.contains(QChar(0x7f))) << file.toStdString();
    for (const QString& path : before)
        if (!path.contains(QLatin1String("\\MEASUREMENTS\\"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(unitFiles().contains(path)) << path.toStdString();
        }
    expectUserDataKept();
}

TEST_F(NoxSyncTransfers, ASendRunLandsItsJobsOnTheUnitAndACancelAfterTwoSendsNoThird)
{
    GJobsMeasurementsManager* chartMirror = folders[0]->mirrors.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(chartMirror, nullptr);
    GStepJobList* step = view(0)->unitTabs.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(step, nullptr);
    for (int cancelAfter : {0, 2}) {
        SCOPED_TRACE(cancelAfter);
        ASSERT_EQ(sim.Control("fsreset"), "ok");
        // Three jobs in the chart mirror that the unit lacks.
        const QStringList names = {QStringLiteral("SENDA"), QStringLiteral("SENDB"), QStringLiteral("SENDC")};
        for (const QString& name : names)
            ASSERT_TRUE(writeFile(mirror(0) + QStringLiteral("/Template/") + name + QStringLiteral(".xml"),
                                  jobBytes(name, Utils::ChartKind)));
        chartMirror->clear();
        chartMirror->loadFolder(QDir(mirror(0) + QStringLiteral("/Template")));
        for (Job* job : std::as_const(chartMirror->jobs))
            job->onUnit = false;

        int sent = 0;
        const auto connection = QObject::connect(&sync->thread, &GSyncThread::progress, &sync->thread,
            [this, &sent, cancelAfter](uint, const QString&) {
                // The second job is under way: Cancel before the third.
                if (++sent == cancelAfter)
                    sync->thread.SyncRejected();
            }, Qt::DirectConnection);
        QSignalSpy ended(&sync->thread, &GSyncThread::syncEnded);
        ASSERT_NO_FATAL_FAILURE(sendJobsAsTheWalksLastKind(step));
        QObject::disconnect(connection);
        EXPECT_EQ(ended.count(), 1);
        const QStringList onUnit = unitFiles();
        const auto onUnitNamed = [&](const QString& name) {
            return onUnit.contains(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\") + name + QStringLiteral(".xml"), Qt::CaseInsensitive);
        };
        EXPECT_TRUE(onUnitNamed(names[0]));
        EXPECT_TRUE(onUnitNamed(names[1]));
        EXPECT_EQ(onUnitNamed(names[2]), cancelAfter == 0);
        EXPECT_EQ(sent, cancelAfter == 0 ? 3 : 2);
    }
}

// A job whose name the unit cannot hold (not Latin-1) is refused before anything is sent; the others
// go, and the end of the walk names the refused one in a message and in the manager's left-out list.
TEST_F(NoxSyncTransfers, AJobNamedOutsideLatin1IsRefusedBeforeSendingAndTheEndNamesIt)
{
    GJobsMeasurementsManager* chartMirror = folders[0]->mirrors.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(chartMirror, nullptr);
    GStepJobList* step = view(0)->unitTabs.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(sim.Control("fsreset"), "ok");
    const QString cyrillic = QStringLiteral("\u0422\u0435\u0441\u0442");
    for (const QString& name : {QStringLiteral("SENDA"), cyrillic})
        ASSERT_TRUE(writeFile(mirror(0) + QStringLiteral("/Template/") + name + QStringLiteral(".xml"),
                              jobBytes(name, Utils::ChartKind)));
    chartMirror->clear();
    chartMirror->loadFolder(QDir(mirror(0) + QStringLiteral("/Template")));
    for (Job* job : std::as_const(chartMirror->jobs))
        job->onUnit = job->name != QLatin1String("SENDA") && job->name != cyrillic;
    ASSERT_NE(chartMirror->job(cyrillic), nullptr);
    sync->leftOut.clear();
    questions.clear();
    ASSERT_NO_FATAL_FAILURE(sendJobsAsTheWalksLastKind(step));
    const QStringList onUnit = unitFiles();
    EXPECT_TRUE(onUnit.contains(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\SENDA.xml"), Qt::CaseInsensitive))
        << onUnit.join('|').toStdString();
    EXPECT_TRUE(onUnit.filter(QStringLiteral("TEMPLATE\\")).size() == 1) << onUnit.join('|').toStdString();
    for (const QString& command : transcriptCommands())
        EXPECT_FALSE(command.contains(QStringLiteral("\u00d0"))) << "no UTF-8 bytes of the name went out";
    ASSERT_EQ(sync->leftOut.size(), 1);
    EXPECT_TRUE(sync->leftOut[0].startsWith(cyrillic + QStringLiteral(".xml: "))) << sync->leftOut[0].toStdString();
    EXPECT_TRUE(sync->leftOut[0].contains(QLatin1String("Latin-1")));
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_TRUE(questions[0].contains(cyrillic + QStringLiteral(".xml"))) << questions[0].toStdString();
}

// Names the unit wrote in UTF-8 (a chart job and measurement in Cyrillic): the end of the synchronisation
// names the file once, readably, with the reason and no promise of a retry; nothing else arrives
// garbled and the device library is asked nothing for it.
TEST_F(NoxSync, AUnitNameInUtf8IsToldOnceReadablyWithoutARetry)
{
    ASSERT_EQ(sim.Control("fsfixtures names"), "ok");
    ASSERT_NO_FATAL_FAILURE(syncKnownUnit());
    const QString cyrillic = QStringLiteral("\u0422\u0435\u0441\u0442-p1.txt");
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_EQ(questions[0].count(cyrillic + QStringLiteral(": the name cannot be used on the computer")), 1)
        << questions[0].toStdString();
    EXPECT_EQ(questions[0].count(QStringLiteral("\u0422\u0435\u0441\u0442.xml: the name cannot be used on the computer")), 1)
        << "a job of such a name too";
    EXPECT_FALSE(questions[0].contains(QChar(0xD0))) << "no Latin-1 reading of UTF-8 bytes: " << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains(QLatin1String("tried again"))) << questions[0].toStdString();
    EXPECT_TRUE(warnings.filter(QStringLiteral("0x1106")).isEmpty()) << warnings.join('|').toStdString();
    EXPECT_FALSE(errorLog().contains("0x1106"));
    EXPECT_EQ(sync->leftOut.filter(cyrillic).size(), 1) << sync->leftOut.join('|').toStdString();
    for (const QString& file : filesBelow(Utils::GetDataFolder()))
        EXPECT_FALSE(file.contains(QChar(0xD0))) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mirror(0) + QStringLiteral("/Measurements/JOB-p5.bin")));
    EXPECT_TRUE(QFileInfo::exists(mirror(2) + QStringLiteral("/Measurements/JOB-p4.bin")));
}

// A spectral file without its 500 nm column and a file of no patch can never be taken. The first
// synchronisation tells each once with its real reason and promises no retry, and the footer does
// not call the synchronisation incomplete for them; the second neither fetches nor tells them again.
// Both stay on the unit, and a file the unit then holds other bytes under is taken.
TEST_F(NoxSync, AUnitFileThatCanNeverBeTakenIsToldOnceWithItsReasonAndNotTriedAgain)
{
    const QByteArray measurement =
        "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M0,\"\r\n"
        "BEGIN_DATA_FORMAT\r\nSAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n"
        "1\t55.00\t-37.00\t-50.00\r\n2\t48.00\t74.00\t-3.00\r\nEND_DATA\r\n";
    putUnitFile(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\GOOD-p1.txt"), measurement);
    QByteArray gapFields = "SAMPLE_ID";
    QByteArray gapRows;
    for (int row = 1; row <= 2; ++row) {
        gapRows += QByteArray::number(row);
        for (int nm = 380; nm <= 780; nm += 10) {
            if (nm == 500)
                continue;
            if (row == 1)
                gapFields += "\tSPECTRAL_" + QByteArray::number(nm);
            gapRows += "\t" + QByteArray::number(0.05 + 0.002 * (nm - 380), 'f', 4);
        }
        gapRows += "\r\n";
    }
    const QByteArray info = "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M0,\"\r\n";
    putUnitFile(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\GAP-p1.spd.txt"),
                info + "BEGIN_DATA_FORMAT\r\n" + gapFields + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n" + gapRows + "END_DATA\r\n");
    putUnitFile(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\EMPTY-p1.txt"),
                "QUENVARI_INFO_1 \"Patches_X=0,Patches_Y=0,Number_of_Patches=0,\"\r\nBEGIN_DATA_FORMAT\r\n"
                "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\nEND_DATA\r\n");
    const QString gapNote = QStringLiteral("GAP-p1.spd.txt: it holds no measurement that the program can read "
                                           "(The spectral columns skip 500 nm)");
    const QString emptyNote = QStringLiteral("EMPTY-p1.txt: it holds no measured patch");
    const auto unitMeasurements = [this] {
        QStringList names;
        for (const QString& path : unitFiles())
            if (path.contains(QLatin1String("\\CHART\\MEASUREMENTS\\"), Qt::CaseInsensitive))
                names << path.section('\\', -1).toLower(); // the unit keeps names without regard to case
        return names;
    };
    const auto fetchesOf = [this](const QString& name) {
        int fetches = 0;
        for (const auto& entry : sim.Entries("block-request"))
            fetches += entry.size() > 2 && QString::fromStdString(entry.back()).endsWith(name, Qt::CaseInsensitive) ? 1 : 0;
        return fetches;
    };

    ASSERT_NO_FATAL_FAILURE(syncKnownUnit());
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_EQ(questions[0].count(gapNote), 1) << questions[0].toStdString();
    EXPECT_EQ(questions[0].count(emptyNote), 1) << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains(QLatin1String("tried again"))) << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains(QLatin1String("could not be read"))) << questions[0].toStdString();
    EXPECT_TRUE(sync->leftOut.isEmpty()) << "the footer: " << sync->leftOut.join('|').toStdString();
    EXPECT_TRUE(unitMeasurements().contains(QStringLiteral("gap-p1.spd.txt")));
    EXPECT_TRUE(unitMeasurements().contains(QStringLiteral("empty-p1.txt")));
    EXPECT_TRUE(QFileInfo::exists(mirror(0) + QStringLiteral("/Measurements/GOOD-p1.bin"))) << "the others arrive";
    EXPECT_FALSE(unitMeasurements().contains(QStringLiteral("good-p1.txt")));
    const int gapFetches = fetchesOf(QStringLiteral("GAP-p1.spd.txt"));
    const int emptyFetches = fetchesOf(QStringLiteral("EMPTY-p1.txt"));
    EXPECT_GT(gapFetches, 0);
    EXPECT_GT(emptyFetches, 0);

    questions.clear();
    sync->synchronize();
    ASSERT_TRUE(waitForWalk(120000));
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    EXPECT_TRUE(sync->leftOut.isEmpty()) << sync->leftOut.join('|').toStdString();
    EXPECT_EQ(fetchesOf(QStringLiteral("GAP-p1.spd.txt")), gapFetches) << "not fetched again";
    EXPECT_EQ(fetchesOf(QStringLiteral("EMPTY-p1.txt")), emptyFetches) << "not fetched again";
    EXPECT_TRUE(unitMeasurements().contains(QStringLiteral("gap-p1.spd.txt")));
    EXPECT_TRUE(unitMeasurements().contains(QStringLiteral("empty-p1.txt")));

    // Other bytes under one of the names: a measurement now, taken and gone from the unit.
    putUnitFile(QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\EMPTY-p1.txt"), measurement);
    sync->synchronize();
    ASSERT_TRUE(waitForWalk(120000));
    EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(mirror(0) + QStringLiteral("/Measurements/EMPTY-p1.bin")));
    EXPECT_FALSE(unitMeasurements().contains(QStringLiteral("empty-p1.txt")));
    EXPECT_TRUE(unitMeasurements().contains(QStringLiteral("gap-p1.spd.txt")));
}

TEST_F(NoxSync, TwoFoldersOfOneStampGroupChangedInOneTickAreBothRescanned)
{
    startProgram();
    GNoxFoldersManager* chart = folders[0];
    const QString kindFolder = chart->kindFolder();
    for (const char* list : {"Tolerances", "Measurements"})
        QDir().mkpath(kindFolder + '/' + QLatin1String(list));
    chart->measurementsChangedTime = QDateTime::currentDateTime().addSecs(-30);
    ASSERT_TRUE(writeFile(kindFolder + QStringLiteral("/Tolerances/Set.xml"), "<t/>"));
    ASSERT_TRUE(writeFile(kindFolder + QStringLiteral("/Measurements/JOB-20260101120000.txt"), "m"));
    const int tolerances = chart->localManager->tolerancesModel.rowCount();
    const int measurements = chart->localManager->measurementsModel.rowCount();
    chart->WatcherTimerSlot();
    EXPECT_EQ(chart->localManager->tolerancesModel.rowCount(), tolerances + 1);
    EXPECT_EQ(chart->localManager->measurementsModel.rowCount(), measurements + 1);
    EXPECT_GT(chart->measurementsChangedTime, QDateTime::currentDateTime().addSecs(-30));
}

class NoxSyncTabs : public NoxSync {
protected:
    void SetUp() override
    {
        NoxSync::SetUp();
        connectUnit("S1");
        for (int i = 0; i < 4; ++i)
            QDir().mkpath(mirror(i) + QStringLiteral("/Template"));
        startProgram();
        for (GNoxFoldersManager* manager : std::as_const(folders))
            manager->InstrumentConnectionEnd(true);
    }
    QTabWidget* tabs() const { return view(0)->tabWidget(); }
    int unitTab() const { return tabs()->indexOf(view(0)->unitTabs.value(QStringLiteral("Zudiruvnox-S1"))); }
    void disconnectUnit()
    {
        connected = false;
        for (GNoxFoldersManager* manager : std::as_const(folders))
            manager->InstrumentConnectionEnd(false);
    }
};

TEST_F(NoxSyncTabs, TheConnectedUnitsTabIsCurrentGreenAndOfflineOnceItGoes)
{
    ASSERT_GT(unitTab(), 0);
    EXPECT_EQ(tabs()->tabText(unitTab()), QStringLiteral("Zudiruvnox-S1"));
    EXPECT_FALSE(tabs()->tabIcon(unitTab()).isNull());
    EXPECT_EQ(tabs()->currentIndex(), unitTab());
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Local (Zudiruv QMX, Pivra)"));
    disconnectUnit();
    EXPECT_EQ(tabs()->tabText(unitTab()), QStringLiteral("Zudiruvnox-S1 (offline)"));
    EXPECT_TRUE(tabs()->tabIcon(unitTab()).isNull());
}

TEST_F(NoxSyncTabs, ClosingATabWarnsWhileConnectedAndDeletesOnlyTheMirrorOnceDisconnected)
{
    // Measurements synchronised into the mirror, with what the synchronisation notes beside them.
    ASSERT_EQ(sim.Control("fsfixtures twins"), "ok");
    sync->startSync();
    ASSERT_TRUE(waitForWalk());
    ASSERT_TRUE(QFileInfo::exists(mirror(0) + QStringLiteral("/Measurements/J-p2.bin")));
    questions.clear();
    // Outside data the mirror links to: a link is removed, never followed.
    const QString outside = scratch.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    ASSERT_TRUE(QFile::link(outside, mirror(0) + QStringLiteral("/Measurements/linked")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), mirror(0) + QStringLiteral("/Template/linked.xml")));

    EXPECT_FALSE(view(0)->deleteNoxFolderTab(unitTab()));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Zudiruvnox is connected. Please disconnect it in order to delete Zudiruvnox folder.")});
    EXPECT_TRUE(QFileInfo(mirror(0)).isDir());

    disconnectUnit();
    EXPECT_FALSE(view(0)->deleteNoxFolderTab(0)) << "the local tab stays";
    EXPECT_TRUE(view(0)->deleteNoxFolderTab(unitTab()));
    EXPECT_FALSE(QFileInfo::exists(mirror(0)));
    EXPECT_FALSE(view(0)->unitTabs.contains(QStringLiteral("Zudiruvnox-S1")));
    EXPECT_EQ(readAll(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(mirror(1)).isDir()) << "another kind's mirror stays";
}

TEST_F(NoxSyncTabs, AMirrorHoldingHiddenFilesKeepsThemAndStays)
{
    ASSERT_TRUE(writeFile(mirror(0) + QStringLiteral("/.hidden"), "h"));
    ASSERT_TRUE(writeFile(mirror(0) + QStringLiteral("/Template/JOB.xml"), "j"));
    disconnectUnit();
    EXPECT_TRUE(view(0)->deleteNoxFolderTab(unitTab()));
    EXPECT_EQ(readAll(mirror(0) + QStringLiteral("/.hidden")), QByteArray("h"));
    EXPECT_FALSE(QFileInfo::exists(mirror(0) + QStringLiteral("/Template")));
}

TEST_F(NoxSyncTabs, EasyModeWithTheUnitConnectedHidesTheLocalTab)
{
    view(0)->updateLocalTab(true, true);
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Zudiruvnox-S1"));
    view(0)->updateLocalTab(false, true);
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Local (Zudiruv QMX, Pivra)"));
}

TEST_F(NoxSync, QuittingDuringAHeldBackListingEndsWithinTenSeconds)
{
    putJobsOfEveryKind();
    connectUnit("S1");
    for (int i = 0; i < 4; ++i)
        QDir().mkpath(mirror(i) + QStringLiteral("/Template"));
    startProgram();
    static_cast<GZudiruvNoxDeviceFS*>(GZudiruvNoxFS::instance())->lineWaitSeconds = 10;
    // The worker's first job copy lists the unit's folder: that listing never ends.
    std::atomic<bool> held{false};
    QObject::connect(&sync->thread, &GSyncThread::progress, &sync->thread, [this, &held](uint, const QString&) {
        if (!held) {
            held = true;
            sim.Inject("holdback", 1, 0);
        }
    }, Qt::DirectConnection);
    // As the main window quits: the worker is cancelled and waited for, in the GUI thread.
    qint64 quitMs = -1;
    QObject::connect(&sync->thread, &GSyncThread::progress, sync, [this, &held, &quitMs] {
        if (!held || quitMs >= 0)
            return;
        QElapsedTimer clock;
        clock.start();
        sync->shutdown();
        quitMs = clock.elapsed();
    });
    unitConnectionEnds();
    ASSERT_TRUE(waitUntil([&] { return quitMs >= 0 && !sync->dialog.isVisible(); }, 60000));
    EXPECT_LT(quitMs, 10000);
    EXPECT_FALSE(sync->thread.isRunning());
}

// Pictures for the eye, on a real X display (ctest runs this under Xvfb).
class NoxSyncScreens : public NoxSyncTabs {
protected:
    void SetUp() override
    {
        if (qgetenv("TESSORA_SCREENSHOT_DIR").isEmpty())
            GTEST_SKIP() << "pictures are taken under Xvfb only";
        NoxSyncTabs::SetUp();
    }
    void save(QWidget* widget, const QString& name)
    {
        QTest::qWait(50);
        const QString path = QString::fromLocal8Bit(qgetenv("TESSORA_SCREENSHOT_DIR")) + '/' + name;
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }
};

TEST_F(NoxSyncScreens, UnitTabsAndTheProgressWindow)
{
    window->resize(1366, 768);
    window->stack->setCurrentWidget(wizards[0]);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    save(window.get(), QStringLiteral("nox-tab-connected.png"));

    view(0)->updateLocalTab(true, true);
    save(window.get(), QStringLiteral("nox-tab-easy-mode.png"));
    view(0)->updateLocalTab(false, false);

    disconnectUnit();
    save(window.get(), QStringLiteral("nox-tab-offline.png"));

    GSynchronizeDlg& dialog = sync->dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.SetCopyJobs(true);
    dialog.SetToZudiruvnox(false);
    dialog.SetTotal(3);
    dialog.SetProgress(1, QStringLiteral("UNIT0.xml"));
    EXPECT_EQ(dialog.fileLabel()->text(), QStringLiteral("Copy job 1 of 3 from zudiruvnox"));
    save(&dialog, QStringLiteral("nox-sync-dialog.png"));
    dialog.accept();
}

// The progress window's bar and labels lie on its background picture: the picture carries no
// name or logo for them to cover, only the gradient that runs top to bottom.
TEST(NoxSyncDialogPicture, HoldsNothingTheBarCouldCover)
{
    const QImage picture(QStringLiteral(":/General/Images/splash_screen_min_nologo.png"));
    ASSERT_FALSE(picture.isNull());
    const int band = picture.height() * 5 / 6; // the blue band below holds the cancel button
    for (int y = 0; y < band; ++y)
        for (int x = 1; x < picture.width(); ++x)
            ASSERT_LE(qAbs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(0, y))), 2) << "at " << x << "," << y;
}

// The report loop of an output-control copy run, on a worker of its own against the real manager.
class ReportThread : public GSyncThread {
public:
    using GSyncThread::GSyncThread;
    void runReports() { createQcReports(); }
};

TEST_F(NoxSyncTabs, ReportsAreMadeForNamesEndingInOneTotalFirstAndAMissingJobCostsNothing)
{
    GStepJobList* step = view(1)->unitTabs.value(QStringLiteral("Zudiruvnox-S1"));
    ASSERT_NE(step, nullptr);
    ReportThread reports(sync);
    QObject::connect(&reports, &GSyncThread::createReportWidget, sync, &GNoxSyncManager::CreateReportWidget);
    QObject::connect(&reports, &GSyncThread::updateReportWidget, sync, &GNoxSyncManager::UpdateReportWidget);
    QObject::connect(&reports, &GSyncThread::deleteReportWidget, sync, &GNoxSyncManager::DeleteReportWidget);
    reports.owner = step;
    reports.reportWizard = step->wizard;
    reports.manager = step->stepJobsManager();
    // Measurements of jobs that are not (or no longer) in the mirror.
    reports.copiedMeasurements = {QStringLiteral("JOB-1.txt"), QStringLiteral("JOB-2.txt"), QStringLiteral("JOB-11.spd.txt")};
    QSignalSpy total(&reports, &GSyncThread::total);
    QSignalSpy progress(&reports, &GSyncThread::progress);
    QSignalSpy created(&reports, &GSyncThread::createReportWidget);
    QSignalSpy deleted(&reports, &GSyncThread::deleteReportWidget);
    std::unique_ptr<QThread> worker(QThread::create([&reports] { reports.runReports(); }));
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return worker->isFinished(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(total.count(), 1);
    EXPECT_EQ(total.first().first().toUInt(), 2u);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress[0][1].toString(), QStringLiteral("JOB-1"));
    EXPECT_EQ(progress[1][1].toString(), QStringLiteral("JOB-11"));
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(deleted.count(), 2);
    QMutexLocker lock(&sync->reportLock);
    EXPECT_EQ(sync->reportWidget, nullptr);
    EXPECT_EQ(reports.reportJob, nullptr);
}
