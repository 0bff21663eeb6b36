// The handheld file system over the device library against the simulated unit, over TCP and a pty:
// listings, jobs with their references, converted measurements read back by outside tools, deletes
// and sends, refused transfers and names that would leave their folder.
#include "../jobs/JobsTestHome.h"
#include "UnitSpectralFile.h"

#include "nox/GZudiruvNoxDeviceFS.h"

#include "evaluation/MissingFiles.h"
#include "evaluation/TargetUtil.h"
#include "jobs/GCopyJobsFromNoxThread.h"
#include "jobs/GJobsManager.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "support/SimulatorFixture.h"

#include "kandrel/errors.h"
#include "kandrel/files.h"
#include "kandrel/formats.h"
#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tessora::test::SimulatorProcess;

const QString kChartMeasurements = QStringLiteral("\\NOX\\CHART\\MEASUREMENTS\\");
const QString kSpotMeasurements = QStringLiteral("\\NOX\\SPOT\\MEASUREMENTS\\");

QString run(const QString& program, const QStringList& arguments, int* code = nullptr, bool withErrors = true)
{
    QProcess p;
    if (!withErrors)
        p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

using Record = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>;

// The measurement stored at `bin`, read back whole; null when it does not load.
Record storedMeasurement(const QString& bin)
{
    Record read(Job::allocateTarget(), Job::freeTarget);
    if (!TargetUtil::loadMeasurement(bin, read.get(), false))
        read.reset();
    return read;
}

// File names in a stable order, for comparing what a folder holds with what it should.
std::string sortedNames(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

// The unit's row of two patches, as a measurement stored whole holds it.
void expectUnitRow(const ZudiruvTarget& read)
{
    EXPECT_EQ(read.Number_of_Patches, 2);
    EXPECT_NEAR(read.Row_Table[0][1].Spectrum[10], 0.3, 1e-4) << "the unit's own values";
}

// The files of the measurement `name` in `folder`: its native file, its CxF3 document and those of
// `suffixes`, and no other.
void expectMeasurementFiles(const QString& folder, const QString& name, const QStringList& suffixes)
{
    QStringList expected{name + QStringLiteral(".bin"), name + QStringLiteral(".mxf")};
    for (const QString& suffix : suffixes)
        expected << name + suffix;
    EXPECT_EQ(sortedNames(QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files)), sortedNames(expected));
}

class NoxDeviceFS : public JobsTestHome, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("persona nox"), "ok");
        const bool tcp = std::string(GetParam()) == "tcp";
        ::setenv("KANDREL_COM1", sim.ptyPath.c_str(), 1);
        Zudiruv_InitLibrary_d(1);
        Zudiruv_Set_s_nEnableSocket(tcp ? 1 : 0);
        if (tcp) {
            ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
        }
        ASSERT_EQ(Zudiruv_Init(tcp ? 0 : 1, 0), 1);
        Zudiruv_Set_s_bCancel(0);
        mirror = root.path() + QStringLiteral("/Zudiruvnox-A1234");
        QDir().mkpath(mirror + QStringLiteral("/Template"));
        fs.lineWaitSeconds = 2;
    }
    void TearDown() override
    {
        Zudiruv_CloseTcpConnection();
        Zudiruv_Close();
        initDeviceLibraryAgain();
    }
    static void initDeviceLibraryAgain() { Zudiruv_InitLibrary_d(1); }

    QString unitDigest(const QString& path) { return QString::fromStdString(sim.Control("fsdigest " + path.toStdString())); }
    static QString md5Of(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toUpper())
            : QString();
    }
    QMap<QString, NoxFileInfo> listing(const QString& folder)
    {
        QString reply;
        fs.listFolder(folder, reply);
        QMap<QString, NoxFileInfo> entries;
        fs.parseFolderListing(reply, entries);
        return entries;
    }
    QStringList unitFiles()
    {
        QStringList files;
        for (std::string line = sim.Control("fslist"); line != "." && !line.empty(); line = sim.ReadControlLine())
            files << QString::fromStdString(line.substr(0, line.find(' ')));
        return files;
    }

    // A saved chart job in <root>/Chart/Template: the device library plans a send from the folder
    // names and finds "References/..." beside the job folder.
    std::unique_ptr<Job> savedLocalJob(const QString& name, const QString& reference = QString())
    {
        jobs = root.path() + QStringLiteral("/Chart/Template");
        QDir().mkpath(jobs);
        local.setFolder(3, jobs, false);
        auto job = std::make_unique<Job>(jobs);
        job->name = name;
        job->createDefaultTarget();
        if (!reference.isEmpty())
            Utils::WriteRecordText(job->target->Reference_File_Name, reference);
        return job->save() ? std::move(job) : nullptr;
    }

    // The measurements of a fixture set fetched and converted, for the spot kind (2) with the spot
    // job into a spot mirror, else as chart measurements; the Measurements folder.
    QString fetchMeasurements(int kind, const std::string& fixtures, QStringList& fetched)
    {
        EXPECT_EQ(sim.Control("fsfixtures " + fixtures), "ok");
        QString folder = mirror;
        if (kind == 2) {
            folder = root.path() + QStringLiteral("/Spot");
            fs.copyJobFromNox(2, QStringLiteral("JOB.xml"), folder + QStringLiteral("/Template"));
        }
        const QString measurements = folder + QStringLiteral("/Measurements");
        fs.copyMeasurementsFromNox(kind, listing(kind == 2 ? kSpotMeasurements : kChartMeasurements).values(),
                                   measurements, {}, fetched, localNames);
        return measurements;
    }

    SimulatorProcess sim{"nox"};
    GJobsManager local;
    QString jobs;
    GZudiruvNoxDeviceFS fs{[this] { return connected; }};
    bool connected = true;
    QTemporaryDir root;
    QString mirror;
    QMap<QString, QString> localNames;
};

TEST_P(NoxDeviceFS, ListingsGlueTheFolderAndEndOnOkErrorOrTheirWait)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    QString reply;
    EXPECT_TRUE(fs.listFolder(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\"), reply));
    EXPECT_TRUE(reply.endsWith(QLatin1String("OK\r")));
    QMap<QString, NoxFileInfo> entries;
    fs.parseFolderListing(reply, entries);
    ASSERT_EQ(entries.keys(), QStringList{QStringLiteral("JOB1.xml")});
    EXPECT_EQ(entries.first().md5, unitDigest(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\JOB1.xml")));
    EXPECT_TRUE(entries.first().modified.isValid()) << "blank-padded day and month read";
    const auto commands = sim.Commands();
    // The transcript shows a backslash doubled: the folder follows the command word directly.
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const std::string& c) {
        return c.rfind("zudiruv_lsp_MD5\\\\NOX\\\\CHART\\\\TEMPLATE", 0) == 0;
    }));

    EXPECT_FALSE(fs.listFolder(QStringLiteral("\\NOX\\NOWHERE\\"), reply));
    EXPECT_TRUE(reply.contains(QLatin1String("ERROR: Directory path not valid!")));

    // A socket's wait lasts at least 30 s whatever is asked: the held-back reply is the pty's case.
    if (std::string(GetParam()) == "tcp")
        return;
    sim.Inject("holdback", 1, 2);
    EXPECT_FALSE(fs.listFolder(QStringLiteral("\\NOX\\CHART\\"), reply));
    EXPECT_EQ(reply.count('\r'), 2) << "the two lines that came, no closing line";
    EXPECT_FALSE(reply.contains(QLatin1String("OK")));
}

TEST_P(NoxDeviceFS, AJobComesWithItsTemplateFolderAndReferences)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    const QString templates = mirror + QStringLiteral("/Template");
    fs.copyJobFromNox(3, QStringLiteral("JOB1.xml"), templates);
    EXPECT_EQ(md5Of(templates + QStringLiteral("/JOB1.xml")), unitDigest(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\JOB1.xml")));
    EXPECT_EQ(run(QStringLiteral("md5sum"), {templates + QStringLiteral("/JOB1.xml")}).section(' ', 0, 0).toUpper(),
              unitDigest(QStringLiteral("\\NOX\\CHART\\TEMPLATE\\JOB1.xml")));
    const QString reference = Utils::GetReferencesFolder(3) + QStringLiteral("/REF.ref");
    EXPECT_EQ(md5Of(reference), unitDigest(QStringLiteral("\\NOX\\CHART\\REFERENCES\\REF.ref")));

    // A job that does not load brings no references.
    ASSERT_TRUE(QFile::remove(reference));
    ASSERT_EQ(sim.Control("fsputhex \\NOX\\CHART\\TEMPLATE\\BAD.xml 00ff00"), "ok");
    fs.copyJobFromNox(3, QStringLiteral("BAD.xml"), templates);
    EXPECT_TRUE(QFile::exists(templates + QStringLiteral("/BAD.xml")));
    EXPECT_FALSE(QFile::exists(reference));

    // Without a unit nothing is made.
    connected = false;
    const QString elsewhere = root.path() + QStringLiteral("/none");
    fs.copyJobFromNox(3, QStringLiteral("JOB1.xml"), elsewhere);
    fs.copyVltFilesFromNox(elsewhere + QStringLiteral("/t"), elsewhere + QStringLiteral("/r"));
    fs.copyColorLibrariesFromNox(elsewhere + QStringLiteral("/c"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

TEST_P(NoxDeviceFS, AnM3MeasurementBecomesNativeCgatsAndCxfFiles)
{
    QStringList fetched;
    const QString measurements = fetchMeasurements(3, "lf", fetched);
    EXPECT_EQ(fetched, (QStringList{QStringLiteral("JOB-p1.spd.txt"), QStringLiteral("JOB-p1.txt")}));

    // The unit file's own patch 0, as the device library reads it.
    QTemporaryDir scratch;
    const QString unitCopy = scratch.path() + QStringLiteral("/unit.txt");
    ASSERT_EQ(Zudiruv_GetFile(QByteArray("\\NOX\\CHART\\MEASUREMENTS\\JOB-p1.spd.txt").data(),
                              QFile::encodeName(unitCopy).constData(), nullptr),
              1);
    auto unit = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_EQ(Zudiruv_ParseNoxFile(unit.get(), QFile::encodeName(unitCopy).constData()), 1);
    const ZudiruvData& first = unit->Row_Table[0][0];

    const QString bin = measurements + QStringLiteral("/JOB-p1.bin");
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "assert (len(d)-22688)%15120==0, len(d)\n"
        "p=22688\n"
        "L,=struct.unpack_from('<d',d,p+48); a,=struct.unpack_from('<d',d,p+72); b,=struct.unpack_from('<d',d,p+80)\n"
        "print((len(d)-22688)//15120, '%.4f %.4f %.4f'%(L,a,b))\n");
    int code = 0;
    const QString read = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, bin}, &code).trimmed();
    ASSERT_EQ(code, 0) << read.toStdString();
    EXPECT_EQ(read, QStringLiteral("2 %1 %2 %3").arg(first.Lab_L, 0, 'f', 4).arg(first.Lab_a, 0, 'f', 4).arg(first.Lab_b, 0, 'f', 4));

    // No ".bin" holds CGATS text; the CGATS export loads in Little CMS.
    for (QDirIterator it(root.path(), {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4096);
        EXPECT_FALSE(head.contains("BEGIN_DATA") || head.contains("QUENVARI_INFO")) << file.fileName().toStdString();
    }
    QStringList cgats;
    for (const QFileInfo& info : QDir(measurements).entryInfoList(QDir::Files))
        if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            cgats << info.filePath();
    ASSERT_FALSE(cgats.isEmpty()) << "the export";
    for (const QString& path : cgats) {
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {path}, &code);
        EXPECT_EQ(code, 0) << path.toStdString() << dump.toStdString();
        EXPECT_TRUE(dump.contains(QLatin1String("sets 2"))) << dump.toStdString();
    }

    const QString mxf = measurements + QStringLiteral("/JOB-p1.mxf");
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(CXF3_SCHEMA), mxf}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    QFile cxf(mxf);
    ASSERT_TRUE(cxf.open(QIODevice::ReadOnly));
    const QByteArray xml = cxf.readAll();
    EXPECT_EQ(xml.count("<cc:ReflectanceSpectrum"), 2);
    EXPECT_EQ(xml.count("ColorSpecification=\"M2_Measurement_spec\""), 2);
    EXPECT_TRUE(xml.contains("Id=\"M2_Measurement_spec\""));
    EXPECT_TRUE(xml.contains("M3_Polarized"));
}

TEST_P(NoxDeviceFS, SpotListsOfBothLineEndsBecomeSamplesOnTheJobsSettings)
{
    for (const char* ending : {"cr", "lf"}) {
        SCOPED_TRACE(ending);
        ASSERT_EQ(sim.Control(std::string("fsfixtures ") + ending), "ok");
        const QString spotMirror = root.path() + QStringLiteral("/Spot-") + QLatin1String(ending);
        fs.copyJobFromNox(2, QStringLiteral("JOB.xml"), spotMirror + QStringLiteral("/Template"));
        QStringList fetched;
        fs.copyMeasurementsFromNox(2, listing(kSpotMeasurements).values(), spotMirror + QStringLiteral("/Measurements"), {}, fetched, localNames);
        EXPECT_EQ(fetched, QStringList{QStringLiteral("JOB-p2.TMP")});

        auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
        ASSERT_TRUE(TargetUtil::loadMeasurement(spotMirror + QStringLiteral("/Measurements/JOB-p2.bin"), read.get(), false));
        ASSERT_EQ(read->Number_of_Patches, 2) << "the line that is no sample is left out";
        EXPECT_EQ(read->Illuminant, 2) << "job JOB's D65";
        EXPECT_EQ(read->Observer, 1);
        const ZudiruvData& red = read->Row_Table[0][0];
        const ZudiruvData& blue = read->Row_Table[1][0];
        EXPECT_STREQ(red.Sample_Name, "Red") << "the unit's own sample names";
        EXPECT_STREQ(blue.Sample_Name, "Blue");
        EXPECT_EQ(red.Measure_Time, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch());
        EXPECT_EQ(blue.Measure_Time, QDateTime(QDate(2024, 3, 6), QTime(9, 30, 0)).toSecsSinceEpoch());
        EXPECT_DOUBLE_EQ(blue.Lab_L, 30.00);
        EXPECT_DOUBLE_EQ(blue.Lab_b, -55.25);
        EXPECT_EQ(red.Spectrum[2], -1.0) << "the unit's -1 at 400 nm is not a measured 0";
        EXPECT_GT(red.Spectrum[40], 0.0);
    }
}

// Deleting a job's measurements on the unit takes the files of that job's whole name only: jobs
// "A-1" and "A.B" begin like "A" and keep theirs.
TEST_P(NoxDeviceFS, DeletedJobsMeasurementsLeaveTheUnitByTheJobsWholeName)
{
    const QStringList ofA{"A-1.txt", "A-2.spd.txt", "A-p3.txt", "A-p3.spd.txt", "A-p4.TMP"};
    const QStringList ofA1{"A-1-1.txt", "A-1-p2.spd.txt", "A-1-p5.TMP"};
    const QStringList ofAB{"A.B-1.txt", "A.B-p2.spd.txt"};
    const QStringList others{"BA-3.txt", "A-notes.txt", "A.txt"};
    for (const QString& name : ofA + ofA1 + ofAB + others)
        ASSERT_EQ(sim.Control("fsput \\NOX\\CHART\\MEASUREMENTS\\" + name.toStdString() + " 10"), "ok");
    const auto sorted = [](QStringList names) { return names.sort(), names.join(' ').toStdString(); };

    EXPECT_EQ(sorted(fs.deleteMeasurementFiles(3, QStringLiteral("A"), listing(kChartMeasurements))), sorted(ofA));
    EXPECT_EQ(sorted(listing(kChartMeasurements).keys()), sorted(ofA1 + ofAB + others));
    EXPECT_EQ(sorted(fs.deleteMeasurementFiles(3, QStringLiteral("A-1"), listing(kChartMeasurements))), sorted(ofA1));
    EXPECT_EQ(sorted(listing(kChartMeasurements).keys()), sorted(ofAB + others));
}

TEST_P(NoxDeviceFS, RefusedTransfersStay)
{
    // A refused download is not counted as fetched, so the copy run leaves it on the unit.
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    sim.Inject("blockrefuse");
    QStringList fetched;
    const auto entries = listing(kChartMeasurements);
    fs.copyMeasurementsFromNox(3, entries.values(), mirror + QStringLiteral("/Measurements"), {}, fetched, localNames);
    EXPECT_EQ(fetched.size(), entries.size() - 1);

    // A reference the unit refuses makes the send fail: the job is not identical.
    ASSERT_EQ(sim.Control("fsreset"), "ok");
    const std::unique_ptr<Job> job = savedLocalJob(QStringLiteral("Sent"), QStringLiteral("References/REF.ref"));
    ASSERT_TRUE(job);
    QDir().mkpath(jobs + QStringLiteral("/../References"));
    ASSERT_TRUE(writeFile(jobs + QStringLiteral("/../References/REF.ref"), "reference"));
    EXPECT_TRUE(fs.sendJob(job.get(), &local));
    EXPECT_TRUE(unitFiles().contains(QStringLiteral("\\NOX\\CHART\\REFERENCES\\REF.REF"))) << unitFiles().join(' ').toStdString();
    ASSERT_EQ(sim.Control("fsreset"), "ok");
    ASSERT_EQ(sim.Control("fsrefusename REF.ref"), "ok");
    sim.Inject("sendrefuse", 1, 5);
    EXPECT_FALSE(fs.sendJob(job.get(), &local)) << "the job arrived, its reference did not";
}

TEST_P(NoxDeviceFS, ListedNamesNeverLeaveTheirFolderAndLatin1NamesAreKept)
{
    // Whatever such a name could make anywhere below the temp root is newer than this file.
    const QString sentinel = root.path() + QStringLiteral("/sentinel");
    ASSERT_TRUE(writeFile(sentinel, "s"));
    for (const char* evil : {"..\\x.txt", "a/b.txt", "C:x"})
        ASSERT_EQ(sim.Control(std::string("fsrawname \\NOX\\CHART\\MEASUREMENTS ") + evil), "ok");
    const QString measurements = mirror + QStringLiteral("/Measurements");
    QStringList fetched;
    const auto entries = listing(kChartMeasurements);
    fs.copyMeasurementsFromNox(3, entries.values(), measurements, {}, fetched, localNames);
    EXPECT_TRUE(fetched.isEmpty());
    fs.copyFolderFromNox(3, QStringLiteral("\\NOX\\CHART\\MEASUREMENTS"), measurements);
    const QString outside = run(QStringLiteral("find"), {QDir::tempPath(), QStringLiteral("-maxdepth"), QStringLiteral("4"), QStringLiteral("("),
        QStringLiteral("-name"), QStringLiteral("x.txt"), QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral("b.txt"),
        QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral("*C:x*"), QStringLiteral(")"), QStringLiteral("-newer"), sentinel},
        nullptr, false); // other tests' folders come and go meanwhile
    EXPECT_TRUE(outside.trimmed().isEmpty()) << outside.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/x.txt")));

    // A name the unit lists in Latin-1 reads as that letter; one Latin-1 cannot carry never reaches
    // the unit.
    ASSERT_EQ(sim.Control("fsrawname \\NOX\\CHART\\TEMPLATE \xfc.xml"), "ok");
    EXPECT_TRUE(listing(GZudiruvNoxFS::jobFolder(3)).contains(QStringLiteral("\u00fc.xml")));
    EXPECT_FALSE(fs.removeFile(3, GZudiruvNoxFS::jobFolder(3), QStringLiteral("\u20ac.xml"))) << "not Latin-1";
    EXPECT_TRUE(errorLog().contains("not Latin-1"));
}

TEST_P(NoxDeviceFS, AJobNamedInLatin1GoesToTheUnitAndComesBackByteIdentical)
{
    const std::unique_ptr<Job> job = savedLocalJob(QStringLiteral("B\u00fc"));
    ASSERT_TRUE(job);
    const QString original = jobs + QStringLiteral("/B\u00fc.xml");
    ASSERT_TRUE(QFile::exists(original)) << "the PC path is UTF-8";
    const QString digest = md5Of(original);
    ASSERT_TRUE(fs.sendJob(job.get(), &local));

    // On the unit under its Latin-1 name (one byte for the letter), with the same bytes.
    const auto unitJobs = listing(GZudiruvNoxFS::jobFolder(3));
    ASSERT_TRUE(unitJobs.contains(QStringLiteral("B\u00fc.xml"))) << unitJobs.keys().join(' ').toStdString();
    EXPECT_EQ(unitJobs.value(QStringLiteral("B\u00fc.xml")).md5.toUpper(), digest);
    bool latin1OnTheWire = false;
    for (const auto& entry : sim.Transcript())
        for (const std::string& field : entry)
            latin1OnTheWire = latin1OnTheWire || field.find("B\xfc.") != std::string::npos
                || field.find("B\xdc.") != std::string::npos || field.find("B\\xfc") != std::string::npos;
    EXPECT_TRUE(latin1OnTheWire);

    // And back into a mirror: the same bytes under the same (UTF-8) name.
    const QString templates = mirror + QStringLiteral("/Template");
    fs.copyJobFromNox(3, QStringLiteral("B\u00fc.xml"), templates);
    EXPECT_EQ(md5Of(templates + QStringLiteral("/B\u00fc.xml")), digest);
    EXPECT_EQ(QDir(templates).entryList(QDir::Files), QStringList{QStringLiteral("B\u00fc.xml")});

    // A name Latin-1 cannot carry is refused before anything is sent.
    ASSERT_EQ(sim.Control("fsreset"), "ok");
    const std::unique_ptr<Job> euro = savedLocalJob(QStringLiteral("B\u20ac"));
    ASSERT_TRUE(euro);
    EXPECT_FALSE(fs.sendJob(euro.get(), &local));
    EXPECT_TRUE(unitFiles().isEmpty());
}

TEST_P(NoxDeviceFS, AGarbledListingOrADroppedLinkMakesNothing)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    const QString sentinel = root.path() + QStringLiteral("/sentinel");
    ASSERT_TRUE(writeFile(sentinel, "s"));
    sim.Inject("garble");
    const auto garbled = listing(kChartMeasurements);
    for (const NoxFileInfo& entry : garbled)
        EXPECT_FALSE(entry.fileName.contains(QLatin1String("JOB-p1"))) << "every name is mangled";
    QStringList fetched;
    const QString measurements = mirror + QStringLiteral("/Measurements");
    fs.copyMeasurementsFromNox(3, garbled.values(), measurements, {}, fetched, localNames);
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_TRUE(QDir(measurements).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(run(QStringLiteral("find"), {root.path(), QStringLiteral("-newer"), sentinel, QStringLiteral("-type"), QStringLiteral("f")},
                    nullptr, false).trimmed().isEmpty());

    // The unit hangs up in the middle of a listing: the reply ends, nothing is taken from it.
    sim.Inject("hangup");
    QString reply;
    EXPECT_FALSE(fs.listFolder(kChartMeasurements, reply));
    QMap<QString, NoxFileInfo> entries;
    fs.parseFolderListing(reply, entries);
    fs.copyMeasurementsFromNox(3, entries.values(), measurements, {}, fetched, localNames);
    EXPECT_TRUE(fetched.isEmpty());
}

// The copy run of the synchronisation with this file system in place of the in-memory unit.
class CopyRun : public GCopyJobsFromNoxThread {
public:
    // Runs on its thread and waits for its end signal and for the thread.
    void runToEnd()
    {
        QSignalSpy ended(this, &GCopyJobsFromNoxThread::syncEnded);
        start();
        ASSERT_TRUE(ended.wait(60000) || !ended.isEmpty());
        ASSERT_TRUE(wait(60000));
    }

protected:
    void createQcReports() override {}
    void sendJobsToNox() override {}
};

// The device file system installed as the program's, for a test's length, whatever way it ends.
struct InstalledDeviceFS {
    GZudiruvNoxFS* previous = GZudiruvNoxFS::install(new GZudiruvNoxDeviceFS([] { return true; }));
    ~InstalledDeviceFS() { delete GZudiruvNoxFS::install(previous); }
};

TEST_P(NoxDeviceFS, TheCopyRunMirrorsTheUnitAndRemovesWhatItFetched)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    InstalledDeviceFS installed;
    {
        GJobsManager mirrorManager;
        mirrorManager.setFolder(3, mirror + QStringLiteral("/Template"), false);
        mirrorManager.GetZudiruvNoxJobsInfo(3);
        mirrorManager.GetZudiruvNoxMeasurementsInfo(3);
        ASSERT_TRUE(mirrorManager.noxJobs.contains(QStringLiteral("JOB1.xml")));
        CopyRun run;
        run.manager = &mirrorManager;
        run.kind = 3;
        run.jobEntries = mirrorManager.noxJobs.values();
        run.measurementEntries = mirrorManager.noxMeasurements.values();
        ASSERT_NO_FATAL_FAILURE(run.runToEnd());
        QCoreApplication::processEvents();
        ASSERT_NE(mirrorManager.job(QStringLiteral("JOB1")), nullptr) << "the GUI thread took the fetched job";
        EXPECT_EQ(run.copiedMeasurements, (QStringList{QStringLiteral("JOB-p1.spd.txt"), QStringLiteral("JOB-p1.txt")}));
        EXPECT_TRUE(QFile::exists(mirrorManager.measurementsFolder(false) + QStringLiteral("/JOB-p1.bin")));
        EXPECT_TRUE(listing(kChartMeasurements).isEmpty()) << "fetched measurements leave the unit";

        // A download the unit refuses stays on the unit; the others go. The local copies are gone,
        // so the same files are fetched anew.
        ASSERT_TRUE(QDir(mirrorManager.measurementsFolder(false)).removeRecursively());
        ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
        mirrorManager.GetZudiruvNoxMeasurementsInfo(3);
        run.jobEntries.clear();
        run.measurementEntries = mirrorManager.noxMeasurements.values();
        sim.Inject("blockrefuse");
        ASSERT_NO_FATAL_FAILURE(run.runToEnd());
        EXPECT_EQ(run.copiedMeasurements, QStringList{QStringLiteral("JOB-p1.txt")});
        EXPECT_EQ(listing(kChartMeasurements).keys(), QStringList{QStringLiteral("JOB-p1.spd.txt")});
    }
}

// The CGATS exports of one measurement as Little CMS reads them, by file name.
QMap<QString, QString> cgatsDumps(const QString& folder, const QString& stem, const QString& skipped = QString())
{
    QMap<QString, QString> dumps;
    for (const QFileInfo& info : QDir(folder).entryInfoList({stem + QStringLiteral("*.txt")}, QDir::Files)) {
        if (info.fileName() == skipped)
            continue;
        int code = 0;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {info.filePath()}, &code);
        EXPECT_EQ(code, 0) << info.fileName().toStdString() << dump.toStdString();
        dumps.insert(info.fileName(), dump);
    }
    return dumps;
}

TEST_P(NoxDeviceFS, ALabOnlyMeasurementKeepsItsValuesAndWhatCannotBeConvertedStaysOnTheUnit)
{
    ASSERT_EQ(sim.Control("fsfixtures lab"), "ok");
    InstalledDeviceFS installed;
    GJobsManager mirrorManager;
    mirrorManager.setFolder(3, mirror + QStringLiteral("/Template"), false);
    mirrorManager.GetZudiruvNoxJobsInfo(3);
    mirrorManager.GetZudiruvNoxMeasurementsInfo(3);
    CopyRun copy;
    copy.manager = &mirrorManager;
    copy.kind = 3;
    copy.measurementEntries = mirrorManager.noxMeasurements.values();
    ASSERT_NO_FATAL_FAILURE(copy.runToEnd());

    EXPECT_EQ(copy.copiedMeasurements, QStringList{QStringLiteral("LAB-p1.txt")});
    EXPECT_EQ(listing(kChartMeasurements).keys(), QStringList{QStringLiteral("DENS-p1.txt")})
        << "a file without values the conversion takes stays on the unit";
    const QStringList leftOut = GZudiruvNoxFS::instance()->takeLeftOut();
    ASSERT_EQ(leftOut.size(), 1) << leftOut.join('\n').toStdString();
    EXPECT_TRUE(leftOut[0].startsWith(QLatin1String("DENS-p1.txt: "))) << leftOut[0].toStdString();
    EXPECT_TRUE(leftOut[0].contains(QLatin1String("neither spectral nor L*a*b*"))) << leftOut[0].toStdString();

    const QString measurements = mirrorManager.measurementsFolder(false);
    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_TRUE(TargetUtil::loadMeasurement(measurements + QStringLiteral("/LAB-p1.bin"), read.get(), false));
    const ZudiruvData& first = read->Row_Table[0][0];
    EXPECT_DOUBLE_EQ(first.Lab_L, 60.0);
    EXPECT_DOUBLE_EQ(first.Lab_a, -20.0);
    EXPECT_DOUBLE_EQ(first.Lab_b, -40.0);
    EXPECT_DOUBLE_EQ(read->Row_Table[0][1].Lab_L, 35.5);
    // Y of L* 60 by the CIE definition, whatever the white point.
    EXPECT_NEAR(first.XYZ[1], 100.0 * std::pow(76.0 / 116.0, 3), 1e-6) << "derived values follow the L*a*b*";

    const QMap<QString, QString> dumps = cgatsDumps(measurements, QStringLiteral("LAB-p1"));
    ASSERT_FALSE(dumps.isEmpty());
    bool labRow = false;
    for (auto it = dumps.cbegin(); it != dumps.cend(); ++it) {
        EXPECT_FALSE(it.value().contains(QLatin1String("field SPECTRAL_"))) << it.key().toStdString() << " has no spectrum of zeros";
        labRow = labRow || it.value().contains(QRegularExpression(QStringLiteral("row [^\n]*\t60(\\.0+)?\t-20(\\.0+)?\t-40(\\.0+)?\n")));
    }
    EXPECT_TRUE(labRow) << dumps.first().toStdString();
    int code = 0;
    const QString mxf = measurements + QStringLiteral("/LAB-p1.mxf");
    const QString lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(CXF3_SCHEMA), mxf}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    QFile cxf(mxf);
    ASSERT_TRUE(cxf.open(QIODevice::ReadOnly));
    const QByteArray xml = cxf.readAll();
    EXPECT_EQ(xml.count("<cc:ReflectanceSpectrum"), 0);
    EXPECT_EQ(xml.count("<cc:ColorCIELab"), 2);
    EXPECT_TRUE(xml.contains("<cc:L>60.000</cc:L>")) << xml.left(3000).toStdString();
}

TEST_P(NoxDeviceFS, SpotSamplesWithBlanksInTheirNamesOrWithoutSpectrumAreAllConverted)
{
    QStringList fetched;
    const QString measurements = fetchMeasurements(2, "lab", fetched);
    EXPECT_EQ(fetched, QStringList{QStringLiteral("JOB-p3.TMP")});
    EXPECT_TRUE(fs.takeLeftOut().isEmpty());

    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_TRUE(TargetUtil::loadMeasurement(measurements + QStringLiteral("/JOB-p3.bin"), read.get(), false));
    ASSERT_EQ(read->Number_of_Patches, 4);
    const char* names[] = {"Red", "Warm Red", "Blue", "Pale Green"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(read->Row_Table[i][0].Sample_Name, names[i]);
    EXPECT_DOUBLE_EQ(read->Row_Table[1][0].Lab_a, 55.0);
    EXPECT_DOUBLE_EQ(read->Row_Table[3][0].Lab_L, 80.0);
    EXPECT_GT(read->Row_Table[3][0].XYZ[1], 50.0) << "the Lab-only sample's XYZ follows its L*";

    const QMap<QString, QString> dumps = cgatsDumps(measurements, QStringLiteral("JOB-p3"), QStringLiteral("JOB-p3.txt"));
    ASSERT_FALSE(dumps.isEmpty());
    bool named = false;
    for (const QString& dump : dumps) {
        EXPECT_FALSE(dump.contains(QLatin1String("Warm_Red")));
        if (dump.contains(QLatin1String("field SPECTRAL_"))) {
            EXPECT_TRUE(dump.contains(QLatin1String("sets 3"))) << "no spectrum of zeros for Pale Green: " << dump.toStdString();
        }
        named = named || (dump.contains(QLatin1String("\tWarm Red\t")) && dump.contains(QLatin1String("sets 4")));
    }
    EXPECT_TRUE(named) << dumps.first().toStdString();
}

// L* of the first patch of a local measurement file; -1 when it does not load.
double firstL(const QString& binPath)
{
    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    return TargetUtil::loadMeasurement(binPath, read.get(), false) ? read->Row_Table[0][0].Lab_L : -1.0;
}

TEST_P(NoxDeviceFS, ALaterMeasurementOfTheSameNameNeverReplacesTheSyncedOne)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    InstalledDeviceFS installed;
    GJobsManager mirrorManager;
    mirrorManager.setFolder(3, mirror + QStringLiteral("/Template"), false);
    const QString measurements = mirrorManager.measurementsFolder(true);
    CopyRun run;
    run.manager = &mirrorManager;
    run.kind = 3;
    const auto syncOnce = [&] {
        mirrorManager.GetZudiruvNoxMeasurementsInfo(3);
        run.jobEntries.clear();
        run.measurementEntries = mirrorManager.noxMeasurements.values();
        ASSERT_NO_FATAL_FAILURE(run.runToEnd());
    };

    // A local copy that cannot be written is no reason to delete the unit's.
    ASSERT_TRUE(QDir().mkpath(measurements + QStringLiteral("/JOB-p1.bin")));
    syncOnce();
    EXPECT_TRUE(run.copiedMeasurements.isEmpty());
    EXPECT_EQ(listing(kChartMeasurements).size(), 2) << "both files stay on the unit";
    ASSERT_TRUE(QDir(measurements + QStringLiteral("/JOB-p1.bin")).removeRecursively());
    for (const QString& file : QDir(measurements).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(measurements + QLatin1Char('/') + file));

    syncOnce();
    const QString first = measurements + QStringLiteral("/JOB-p1.bin");
    const double firstL0 = firstL(first);
    ASSERT_GT(firstL0, 0.0);
    const QString firstDigest = md5Of(first);
    EXPECT_TRUE(listing(kChartMeasurements).isEmpty());

    // The unit measures again under the same name: two patches of a flat 50 % reflectance.
    QByteArray later = "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=1,Number_of_Patches=2,Measurement_Condition=M3,\"\r\n"
                       "BEGIN_DATA_FORMAT\r\nSAMPLE_ID";
    QByteArray values;
    for (int nm = 380; nm <= 780; nm += 10) {
        later += "\tSPECTRAL_" + QByteArray::number(nm);
        values += "\t0.5000";
    }
    later += "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n1" + values + "\r\n2" + values + "\r\nEND_DATA\r\n";
    ASSERT_EQ(sim.Control("fsputhex \\NOX\\CHART\\MEASUREMENTS\\JOB-p1.spd.txt " + later.toHex().toStdString()), "ok");
    syncOnce();
    EXPECT_EQ(md5Of(first), firstDigest) << "the first synced measurement is untouched";
    EXPECT_EQ(run.copiedMeasurements, QStringList{QStringLiteral("JOB-p1.spd.txt")});
    EXPECT_EQ(run.localMeasurementNames.value(QStringLiteral("JOB-p1.spd.txt")), QStringLiteral("JOB-p1_2"));
    EXPECT_NEAR(firstL(measurements + QStringLiteral("/JOB-p1_2.bin")), 116.0 * std::cbrt(0.5) - 16.0, 0.05);
    EXPECT_DOUBLE_EQ(firstL(first), firstL0);
    EXPECT_TRUE(listing(kChartMeasurements).isEmpty()) << "verified on the computer, then removed";
}

// A Lab-only measurement converted right after a spectral one of the same chart: its files hold
// its own L*a*b* and nothing of the spectra before it.
TEST_P(NoxDeviceFS, ALabOnlyMeasurementAfterASpectralOneBorrowsNoSpectrumFromIt)
{
    QStringList fetched;
    const QString measurements = fetchMeasurements(3, "twins", fetched);
    ASSERT_EQ(fetched, (QStringList{QStringLiteral("J-p1.spd.txt"), QStringLiteral("J-p2.txt")}));

    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_TRUE(TargetUtil::loadMeasurement(measurements + QStringLiteral("/J-p2.bin"), read.get(), false));
    const double lab[6][3] = {{91.5, -0.5, 3.0}, {55.0, -37.0, -50.0}, {48.0, 74.0, -3.0},
                              {89.0, -5.0, 93.0}, {20.5, 1.25, -0.75}, {62.0, 10.0, -20.0}};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const ZudiruvData& patch = read->Row_Table[n / 3][n % 3];
        EXPECT_DOUBLE_EQ(patch.Lab_L, lab[n][0]);
        EXPECT_DOUBLE_EQ(patch.Lab_a, lab[n][1]);
        EXPECT_DOUBLE_EQ(patch.Lab_b, lab[n][2]);
        EXPECT_TRUE(std::all_of(std::begin(patch.Spectrum), std::end(patch.Spectrum), [](double v) { return v == 0.0; }))
            << "no spectrum the unit did not measure";
    }
    const QMap<QString, QString> dumps = cgatsDumps(measurements, QStringLiteral("J-p2"));
    ASSERT_FALSE(dumps.isEmpty());
    for (auto it = dumps.cbegin(); it != dumps.cend(); ++it) {
        EXPECT_FALSE(it.value().contains(QLatin1String("field SPECTRAL_"))) << it.key().toStdString();
        EXPECT_FALSE(it.value().contains(QRegularExpression(QStringLiteral("field D_|field DENSITY"))))
            << it.key().toStdString() << it.value().toStdString();
    }
    for (const QString& file : QDir(measurements).entryList({QStringLiteral("J-p2.*")}, QDir::Files)) {
        if (file.endsWith(QLatin1String(".mxf")) || file.endsWith(QLatin1String(".cxf"))) {
            EXPECT_FALSE(readAll(measurements + QLatin1Char('/') + file).contains("ReflectanceSpectrum")) << file.toStdString();
        }
    }
    // The spectral measurement before it keeps its spectra.
    EXPECT_EQ(readAll(measurements + QStringLiteral("/J-p1.mxf")).count("<cc:ReflectanceSpectrum"), 6);
}

// The CGATS exports of a measurement by file name: each sample name with its SAMPLE_ID.
QMap<QString, QMap<QString, QString>> sampleIds(const QMap<QString, QString>& dumps)
{
    QMap<QString, QMap<QString, QString>> ids;
    for (auto it = dumps.cbegin(); it != dumps.cend(); ++it) {
        QStringList fields;
        for (const QString& line : it.value().split('\n')) {
            if (line.startsWith(QLatin1String("field ")))
                fields << line.mid(6);
            if (!line.startsWith(QLatin1String("row ")))
                continue;
            const QStringList values = line.mid(4).split('\t');
            const qsizetype id = fields.indexOf(QStringLiteral("SAMPLE_ID")), name = fields.indexOf(QStringLiteral("SAMPLE_NAME"));
            if (id >= 0 && name >= 0 && values.size() == fields.size())
                ids[it.key()].insert(values[name], values[id]);
        }
    }
    return ids;
}

// A spot list the unit wrote in UTF-8, its first sample without a spectrum: every name arrives as
// the unit wrote it (one too long for the file shortened and said), and every sample keeps its
// SAMPLE_ID in every file of the measurement.
TEST_P(NoxDeviceFS, SpotSampleNamesInUtf8ArriveReadableAndKeepTheirIdsInEveryFile)
{
    QStringList fetched;
    const QString measurements = fetchMeasurements(2, "names", fetched);
    ASSERT_EQ(fetched, QStringList{QStringLiteral("JOB-p4.TMP")});

    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_TRUE(TargetUtil::loadMeasurement(measurements + QStringLiteral("/JOB-p4.bin"), read.get(), false));
    ASSERT_EQ(read->Number_of_Patches, 5);
    const QString darkRed = QStringLiteral("\u0422\u0451\u043c\u043d\u043e-\u043a\u0440\u0430\u0441\u043d\u044b\u0439");
    const QStringList names = {QStringLiteral("Pale Green"), QStringLiteral("\u041a\u0440\u0430\u0441\u043d\u044b\u0439"),
                               QStringLiteral("Blue"), QStringLiteral("Cyan_1")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Utils::ReadRecordText(read->Row_Table[i][0].Sample_Name), names[i]) << i;
    const QString shortened = Utils::ReadRecordText(read->Row_Table[4][0].Sample_Name);
    EXPECT_GE(shortened.size(), 8);
    EXPECT_TRUE(darkRed.startsWith(shortened)) << shortened.toStdString();
    const QStringList leftOut = fs.takeLeftOut();
    EXPECT_EQ(leftOut.size(), 1) << leftOut.join('\n').toStdString();
    EXPECT_TRUE(leftOut.value(0).startsWith(QLatin1String("JOB-p4.TMP: ")) && leftOut.value(0).contains(darkRed))
        << leftOut.join('\n').toStdString();

    const QMap<QString, QMap<QString, QString>> ids =
        sampleIds(cgatsDumps(measurements, QStringLiteral("JOB-p4"), QStringLiteral("JOB-p4.txt")));
    ASSERT_GE(ids.size(), 2) << "colour and spectral files name their samples";
    bool spectral = false;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(it.value().value(QStringLiteral("Cyan_1")), QStringLiteral("4"));
        EXPECT_EQ(it.value().value(names[1]), QStringLiteral("2"));
        spectral = spectral || !it.value().contains(names[0]);
    }
    EXPECT_TRUE(spectral) << "a file without the Lab-only sample";
}

// A unit measurement named in UTF-8 Cyrillic: no command can carry its bytes, so nothing is asked of
// the unit for it; it stays there, named readably once, without a retry that could not succeed.
TEST_P(NoxDeviceFS, AMeasurementNamedInUtf8StaysOnTheUnitNamedReadablyOnce)
{
    ASSERT_EQ(sim.Control("fsfixtures names"), "ok");
    const QString measurements = mirror + QStringLiteral("/Measurements");
    QStringList fetched;
    const QMap<QString, NoxFileInfo> listed = listing(kChartMeasurements);
    ASSERT_EQ(listed.size(), 2);
    fs.copyMeasurementsFromNox(3, listed.values(), measurements, {}, fetched, localNames);
    EXPECT_EQ(fetched, QStringList{QStringLiteral("JOB-p5.txt")});
    QStringList forGood;
    const QStringList leftOut = fs.takeLeftOut(&forGood);
    const QString note = QStringLiteral("\u0422\u0435\u0441\u0442-p1.txt: the name cannot be used on the computer");
    EXPECT_EQ(leftOut, QStringList{note});
    EXPECT_EQ(forGood, QStringList{note}) << "no retry is promised";
    EXPECT_NE(Zudiruv_ErrorGetLast(), 0x1106);
    EXPECT_FALSE(errorLog().contains("0x1106")) << errorLog().toStdString();
    EXPECT_TRUE(QDir(measurements).entryList({QStringLiteral("*p1*")}, QDir::Files).isEmpty());
    EXPECT_EQ(unitFiles().filter(QStringLiteral("-p1.txt"), Qt::CaseInsensitive).size(), 1) << "still on the unit";
}

// A unit measurement laid out for DuPont Cromanet CS, whose file is written after a reference chart
// it names none of: the measurement is converted and kept, its native file written before the
// layout's file is tried, and the synchronisation's notes name the measurement kept, the ".clb"
// not written and why, once, without a retry that could not succeed.
TEST_P(NoxDeviceFS, AMeasurementOfAnOutsideLayoutIsKeptAndItsLayoutFileNotWrittenIsNoted)
{
    QStringList fetched;
    const QString measurements = fetchMeasurements(3, "cromanet", fetched);
    EXPECT_EQ(fetched, QStringList{QStringLiteral("CLB-p1.spd.txt")});
    auto read = std::unique_ptr<ZudiruvTarget, void (*)(ZudiruvTarget*)>(Job::allocateTarget(), Job::freeTarget);
    ASSERT_TRUE(TargetUtil::loadMeasurement(measurements + QStringLiteral("/CLB-p1.bin"), read.get(), false));
    EXPECT_EQ(read->Number_of_Patches, 2);
    EXPECT_EQ(Utils::ReadRecordText(read->File_Format), QStringLiteral("DuPont Cromanet CS"));
    EXPECT_FALSE(QFile::exists(measurements + QStringLiteral("/CLB-p1.clb")));
    QStringList forGood;
    const QStringList leftOut = fs.takeLeftOut(&forGood);
    const QString note = QStringLiteral("CLB-p1.spd.txt: The measurement %1/CLB-p1.bin is stored, but %1/CLB-p1.clb was not "
                                        "written: the job names no reference chart.").arg(measurements);
    EXPECT_EQ(leftOut, QStringList{note});
    EXPECT_EQ(forGood, QStringList{note}) << "no retry is promised";
}

// A unit measurement laid out for DuPont Cromanet CS gets beside its native file the files of the
// default layout its job asks for, whatever becomes of the reference chart the layout's own file is
// written after: its L*a*b* values, which the profiling merge reads, and its CxF. A job that asks
// for neither gets neither, and only the layout's file is noted as not written.
TEST_P(NoxDeviceFS, AMeasurementOfAnOutsideLayoutGetsTheDefaultLayoutFilesItsJobAsksFor)
{
    const struct {
        const char* stem;
        const char* items;
        bool lab;
        bool cxf;
    } cases[] = {
        {"CLB1-p1", "", true, true},
        {"CLB2-p1", "Save_Lab=0,", false, true},
        {"CLB3-p1", "Save_Lab=0,Save_CxF=0,", false, false},
    };
    for (const auto& c : cases) {
        const QByteArray file = unitSpectralFile("File_Format=DuPont Cromanet CS," + QByteArray(c.items));
        const QString unitPath = kChartMeasurements + QLatin1String(c.stem) + QStringLiteral(".spd.txt");
        ASSERT_EQ(sim.Control("fsputhex " + unitPath.toStdString() + " " + file.toHex().toStdString()), "ok");
    }
    const QString measurements = mirror + QStringLiteral("/Measurements");
    QStringList fetched;
    fs.copyMeasurementsFromNox(3, listing(kChartMeasurements).values(), measurements, {}, fetched, localNames);
    EXPECT_EQ(fetched.size(), 3) << fetched.join(' ').toStdString();
    const QStringList leftOut = fs.takeLeftOut();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString stem = measurements + QLatin1Char('/') + QLatin1String(c.stem);
        const Record read = storedMeasurement(stem + QStringLiteral(".bin"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Number_of_Patches, 2);
        EXPECT_EQ(Utils::ReadRecordText(read->File_Format), QStringLiteral("DuPont Cromanet CS")) << "the job's own layout";

        QStringList expected{QLatin1String(c.stem) + QStringLiteral(".bin"), QLatin1String(c.stem) + QStringLiteral(".mxf")};
        if (c.lab)
            expected << QLatin1String(c.stem) + QStringLiteral(".lab.txt");
        if (c.cxf)
            expected << QLatin1String(c.stem) + QStringLiteral(".cxf");
        EXPECT_EQ(sortedNames(QDir(measurements).entryList({QLatin1String(c.stem) + QStringLiteral(".*")}, QDir::Files)),
                  sortedNames(expected));
        int code = 0;
        if (c.lab) {
            const QString dump = run(QStringLiteral(IT8DUMP_PATH), {stem + QStringLiteral(".lab.txt")}, &code);
            EXPECT_EQ(code, 0) << dump.toStdString();
            EXPECT_TRUE(dump.contains(QLatin1String("sets 2")) && dump.contains(QLatin1String("field LAB_L")))
                << dump.toStdString();
            EXPECT_FALSE(dump.contains(QLatin1String("field SPECTRAL_"))) << "the L*a*b* values alone";
        }
        if (c.cxf) {
            const QString lint = run(QStringLiteral("xmllint"),
                                     {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(CXF3_SCHEMA),
                                      stem + QStringLiteral(".cxf")}, &code);
            EXPECT_EQ(code, 0) << lint.toStdString();
            EXPECT_EQ(readAll(stem + QStringLiteral(".cxf")).count("<cc:ReflectanceSpectrum"), 2);
        }
        const QString note = QStringLiteral("%1.spd.txt: The measurement %2.bin is stored, but %2.clb was not written: the "
                                            "job names no reference chart.").arg(QLatin1String(c.stem), stem);
        EXPECT_EQ(leftOut.count(note), 1) << leftOut.join('\n').toStdString();
    }
    EXPECT_EQ(leftOut.size(), 3) << leftOut.join('\n').toStdString();
}

// A unit measurement whose own layout's text export cannot be written (a folder stands where one of
// its files goes) is stored whole all the same, its native file after the export as ever, and leaves
// the unit as any stored one does: the synchronisation's note names the measurement kept and its
// export, by the name the record gives it, as not written, once and without a retry. The layout's
// other files are there.
TEST_P(NoxDeviceFS, AMeasurementWhoseTextExportFailsIsStoredAndTheExportNoted)
{
    const struct {
        const char* stem;
        const char* items;    // the unit file's own
        const char* blocked;  // where a folder stands
        QStringList written;  // beside .bin and .mxf
    } cases[] = {
        {"TXT1-p1", "", ".spd.txt", {".lab.txt", ".den.txt", ".xyz.txt", ".cxf"}},
        {"TXT2-p1", "File_Format=MonacoPROFILER,", ".txt", {}},
    };
    const QString measurements = mirror + QStringLiteral("/Measurements");
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(measurements + QLatin1Char('/') + QLatin1String(c.stem) + QLatin1String(c.blocked)));
        const QString unitPath = kChartMeasurements + QLatin1String(c.stem) + QStringLiteral(".spd.txt");
        ASSERT_EQ(sim.Control("fsputhex " + unitPath.toStdString() + " " + unitSpectralFile(c.items).toHex().toStdString()),
                  "ok");
    }
    QStringList fetched;
    fs.copyMeasurementsFromNox(3, listing(kChartMeasurements).values(), measurements, {}, fetched, localNames);
    EXPECT_EQ(sortedNames(fetched), "TXT1-p1.spd.txt TXT2-p1.spd.txt") << "stored, so they leave the unit";
    QStringList forGood;
    const QStringList leftOut = fs.takeLeftOut(&forGood);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString stem = measurements + QLatin1Char('/') + QLatin1String(c.stem);
        const Record read = storedMeasurement(stem + QStringLiteral(".bin"));
        ASSERT_TRUE(read);
        expectUnitRow(*read);
        expectMeasurementFiles(measurements, QLatin1String(c.stem), c.written);
        const QString note = QStringLiteral("%1.spd.txt: The measurement %2.bin is stored, but %2.txt was not written: it "
                                            "could not be written.").arg(QLatin1String(c.stem), stem);
        EXPECT_EQ(leftOut.count(note), 1) << leftOut.join('\n').toStdString();
        EXPECT_EQ(forGood.count(note), 1) << "no retry is promised";
    }
    EXPECT_EQ(leftOut.size(), 2) << leftOut.join('\n').toStdString();
}

// A unit file names no path of this computer's: the reference chart a unit measurement pairs with is
// the one its job names in the mirror's Template folder. A good one gives the measurement its
// profiling files (and the file of an outside layout written after it), the stored measurement naming
// the merge's file, and no file under the measurement's name that its job does not ask for. One that
// does not exist, one its reader refuses, or a FIFO in its place costs the measurement nothing and
// holds the synchronisation for no time; the note names every file not written and why. The job came
// from the unit: it names a chart of the References folder by its file name, never a path elsewhere.
TEST_P(NoxDeviceFS, AMeasurementPairsWithTheReferenceChartItsJobNamesInTheMirror)
{
    QTemporaryDir elsewhere;
    // The unit's reference charts come with its jobs into the kind's References folder.
    const QString charts = Utils::GetReferencesFolder(3);
    // A reference chart of the layout's own fields with L*a*b*, for the unit's row of two patches;
    // `cyan` is the first row's CMYK_C cell.
    const auto chart = [&](const QString& folder, const QString& name, const QByteArray& cyan) {
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 12\nBEGIN_DATA_FORMAT\n"
                                "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL LAB_L LAB_A LAB_B\n"
                                "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 A1 " + cyan + " 0 0 0 1 1 1 95 0 0\n"
                                "2 A2 100 0 0 0 1 1 2 55 -37 -50\nEND_DATA\n";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) << path.toStdString();
        return path;
    };
    const QString good = chart(charts, QStringLiteral("good.txt"), "0");
    const QString words = chart(charts, QStringLiteral("words.txt"), "x");
    const QString gone = charts + QStringLiteral("/gone.txt");
    // Nobody writes into this FIFO unless the synchronisation hangs on it.
    const QString fifo = charts + QStringLiteral("/fifo.txt");
    // A good chart outside the References folder, which a unit's job can name but never have read:
    // its name stands for the References folder's file of that name, which is not there.
    const QString outside = chart(elsewhere.path(), QStringLiteral("outside.txt"), "0");
    const QString outsideAsNamed = charts + QStringLiteral("/outside.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        const char* stem;
        const char* layout; // the unit file's own items: its layout and the files it asks for
        QString named;         // by the job
        QString reference;     // as the measurement takes it
        QStringList written;   // beside .bin and .mxf
        QStringList unwritten; // named by the note, in its order
        QString cause;
    } cases[] = {
        {"GOODCLB-p1", "File_Format=DuPont Cromanet CS,", good, good, {".clb", ".lab.txt", ".cxf", ".CIE", ".CIE.txt"}, {},
         {}},
        {"GOOD-p1", "", QStringLiteral("References/good.txt"), good,
         {".spd.txt", ".lab.txt", ".den.txt", ".xyz.txt", ".cxf", ".CIE", ".CIE.txt"}, {}, {}},
        {"GONECLB-p1", "File_Format=DuPont Cromanet CS,", gone, gone, {".lab.txt", ".cxf"}, {".clb", ".CIE", ".CIE.txt"},
         QStringLiteral("the reference chart %1 does not exist").arg(gone)},
        {"WORDSCLB-p1", "File_Format=DuPont Cromanet CS,", words, words, {".lab.txt", ".cxf"},
         {".clb", ".CIE", ".CIE.txt"}, QStringLiteral("%1, row 1: CMYK_C \"x\" is no number").arg(words)},
        {"FIFOCLB-p1", "File_Format=DuPont Cromanet CS,", fifo, fifo, {".lab.txt", ".cxf"}, {".clb", ".CIE", ".CIE.txt"},
         QStringLiteral("%1 cannot be read").arg(fifo)},
        {"OUTSIDECLB-p1", "File_Format=DuPont Cromanet CS,", outside, outsideAsNamed, {".lab.txt", ".cxf"},
         {".clb", ".CIE", ".CIE.txt"}, QStringLiteral("the reference chart %1 does not exist").arg(outsideAsNamed)},
        // The merge reads the L*a*b* export: a job that asks for none still gets its profiling files,
        // and no L*a*b* file is left that it did not ask for, in its own layout or the default one.
        {"NOLABCLB-p1", "File_Format=DuPont Cromanet CS,Save_Lab=0,", good, good, {".clb", ".cxf", ".CIE", ".CIE.txt"},
         {}, {}},
        {"XYZ-p1", "Save_Lab=0,Save_Spectral=0,Save_Density=0,Save_CxF=0,", QStringLiteral("References/good.txt"), good,
         {".xyz.txt", ".CIE", ".CIE.txt"}, {}, {}},
    };
    for (const auto& c : cases) {
        Job job(mirror + QStringLiteral("/Template"));
        job.name = QString::fromLatin1(c.stem).section(QLatin1Char('-'), 0, 0);
        job.createDefaultTarget();
        Utils::WriteRecordText(job.target->Reference_File_Name, c.named);
        ASSERT_TRUE(job.save()) << c.stem;
        const QString unitPath = kChartMeasurements + QLatin1String(c.stem) + QStringLiteral(".spd.txt");
        ASSERT_EQ(sim.Control("fsputhex " + unitPath.toStdString() + " " + unitSpectralFile(c.layout).toHex().toStdString()), "ok");
    }
    const QString measurements = mirror + QStringLiteral("/Measurements");
    const QList<NoxFileInfo> entries = listing(kChartMeasurements).values();
    QStringList fetched;
    // The synchronisation needs no temporary folder of the system's: none can be made while it runs
    // (the one named is a file, which even a superuser cannot make a folder in).
    const QByteArray systemTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(good));
    auto sync = std::async(std::launch::async, [&] {
        fs.copyMeasurementsFromNox(3, entries, measurements, {}, fetched, localNames);
    });
    const bool ended = sync.wait_for(std::chrono::minutes(5)) == std::future_status::ready;
    if (!ended) {
        // Let a reader held on the FIFO go, so that the test ends.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    sync.wait();
    if (systemTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", systemTemp);
    ASSERT_TRUE(ended) << "the synchronisation waited on the FIFO";
    EXPECT_EQ(fetched.size(), 8) << fetched.join(' ').toStdString();
    const QStringList leftOut = fs.takeLeftOut();
    EXPECT_FALSE(QFileInfo::exists(mirror + QStringLiteral("/References/outside.txt")))
        << "a chart outside the References folder is never copied beside the measurements";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const QString stem = measurements + QLatin1Char('/') + QLatin1String(c.stem);
        const Record read = storedMeasurement(stem + QStringLiteral(".bin"));
        ASSERT_TRUE(read);
        expectUnitRow(*read);
        EXPECT_EQ(Utils::ReadRecordText(read->File_Format),
                  QByteArray(c.layout).contains("Cromanet") ? QStringLiteral("DuPont Cromanet CS") : QStringLiteral("QUENVARI"))
            << "the unit's layout, not the job's";
        EXPECT_EQ(Utils::ReadRecordText(read->Reference_File_Name), c.reference);
        const bool merged = c.unwritten.isEmpty();
        EXPECT_EQ(Utils::ReadRecordText(read->Profile_File_Name), merged ? stem + QStringLiteral(".CIE") : QString())
            << "the merge's file";

        expectMeasurementFiles(measurements, QLatin1String(c.stem), c.written);
        if (merged) {
            int code = 0;
            const QString dump = run(QStringLiteral(IT8DUMP_PATH), {stem + QStringLiteral(".CIE.txt")}, &code);
            EXPECT_EQ(code, 0) << dump.toStdString();
            EXPECT_TRUE(dump.contains(QLatin1String("sets 2"))) << dump.toStdString();
            EXPECT_EQ(readAll(stem + QStringLiteral(".CIE.txt")), readAll(stem + QStringLiteral(".CIE")));
            EXPECT_TRUE(leftOut.filter(QLatin1String(c.stem)).isEmpty()) << leftOut.join('\n').toStdString();
        } else {
            QStringList paths;
            for (const QString& suffix : c.unwritten)
                paths << stem + suffix;
            const QString note = QLatin1String(c.stem) + QStringLiteral(".spd.txt: ")
                + MissingFiles::text(stem + QStringLiteral(".bin"), paths, c.cause);
            EXPECT_EQ(leftOut.count(note), 1) << note.toStdString() << "\n" << leftOut.join('\n').toStdString();
        }
    }
    EXPECT_EQ(leftOut.size(), 4) << leftOut.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, NoxDeviceFS, ::testing::Values("tcp", "pty"));

} // namespace
