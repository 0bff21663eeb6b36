// The folders watcher on a machine whose clock runs an hour ahead of the file times, as with a
// folder on a file server whose clock lags: this program runs under faketime (its clock an hour
// ahead, the files' times left as the file system gives them). Another program's change has times
// older than the watcher's last look, and is listed at the next look all the same.
#include "../jobs/JobsTestHome.h"
#include "WatchedOwnFolders.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"

#include "foundation/Utils.h"

#include "kandrel/target.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

namespace {

// The file adds .txt to this; the list shows the measurement without the suffix.
const QString Measurement = QStringLiteral("A-2026010112000000");

// The file's modification time set back by an hour from what it is.
void setTimeBack(const QString& path)
{
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // The first entry is the access time, kept as it was; the second is the modification time less
    // 3600 seconds with its fraction kept, so 12:00:00.5 becomes 11:00:00.5.
    const timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec - 3600, status.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

void saveJob(const QString& folder, const QString& name, int patches, const QString& mark = QString())
{
    Job job(folder);
    job.name = name;
    job.kind = Utils::ChartKind;
    job.createDefaultTarget();
    job.target->Patches_X = patches;
    // The extra property makes the saved file longer, for a change that has to differ in size.
    if (!mark.isEmpty())
        job.setValue(QStringLiteral("TheirMark"), mark);
    ASSERT_TRUE(job.save());
}

// Declared ahead because the two types need each other: the change's check takes the fixture, and
// the fixture has the change as its parameter.
class FoldersBehindTheClock;

// Another program's change of the folders, and what the lists show once it is seen.
struct OutsideChange {
    const char* name;
    std::function<void(const QString& jobs, const QString& measurements)> change;
    std::function<bool(const FoldersBehindTheClock&)> seen;
};

// The queries are public because the checks in the table of changes call them from outside the
// class.
class FoldersBehindTheClock : public JobsTestHome, public ::testing::WithParamInterface<OutsideChange> {
public:
    // Valid only between SetUp and TearDown, while the watched folders exist.
    GJobsMeasurementsManager& local() const { return watched->local(); }
    bool jobListed(const QString& name) const { return local().job(name) != nullptr; }
    int patchesOf(const QString& name) const
    {
        const Job* job = local().job(name);
        // -1 stands for no job or no target and cannot be mistaken for the 6 or 12 patches the
        // tests use.
        return job && job->target ? job->target->Patches_X : -1;
    }
    bool measurementListed() const
    {
        return !local().measurementsModel.findItems(Measurement, Qt::MatchExactly, 0).isEmpty();
    }
    bool outsideJobAndMeasurementListed() const
    {
        return watched->outsideJobListed() && watched->outsideMeasurementListed();
    }
    QString shown() const { return local().jobs.keys().join(','); }

protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        jobs = Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Template");
        measurements = Utils::GetJobTypeFolder(Utils::ChartKind) + QStringLiteral("/Measurements");
        ASSERT_TRUE(QDir().mkpath(jobs));
        ASSERT_TRUE(QDir().mkpath(measurements));
        ASSERT_NO_FATAL_FAILURE(saveJob(jobs, QStringLiteral("A"), 6));
        ASSERT_NO_FATAL_FAILURE(saveJob(jobs, QStringLiteral("B"), 6));
        ASSERT_TRUE(writeFile(measurements + '/' + Measurement + QStringLiteral(".txt"), "measured"));
        const QDateTime written = QFileInfo(jobs + QStringLiteral("/A.xml")).lastModified();
        // The lead is about 3600 seconds; 3000 leaves room for a slow start. Without a clock that
        // runs ahead the test stops here instead of passing without having tried anything.
        ASSERT_GT(written.secsTo(QDateTime::currentDateTime()), 3000)
            << "runs with its clock an hour ahead of the file times (under faketime, NO_FAKE_STAT=1)";
        // Built last, once the folders and their first files are there, which is why the member is
        // optional.
        watched.emplace(Utils::ChartKind, QStringLiteral("ChartNoxFoldersManager"));
    }

    void TearDown() override
    {
        // The watched folders go before the home they lie in is torn down.
        watched.reset();
        JobsTestHome::TearDown();
    }

    QString jobs;
    QString measurements;
    std::optional<WatchedOwnFolders> watched;
};

const OutsideChange Changes[] = {
    {"a job and a measurement copied in",
     [](const QString& jobs, const QString& measurements) {
         WatchedOwnFolders::writeOutsideJobAndMeasurement(Utils::ChartKind, jobs, measurements);
     },
     [](const FoldersBehindTheClock& f) { return f.outsideJobAndMeasurementListed(); }},
    {"a job rewritten in place, larger, its time set back",
     [](const QString& jobs, const QString&) {
         // Saved in a scratch folder first, so that the existing A.xml can be opened, truncated
         // and filled again: it remains the same file with new content.
         QTemporaryDir scratch;
         ASSERT_NO_FATAL_FAILURE(saveJob(scratch.path(), QStringLiteral("A"), 12, QStringLiteral("theirs")));
         QFile source(scratch.filePath(QStringLiteral("A.xml")));
         ASSERT_TRUE(source.open(QIODevice::ReadOnly));
         QFile target(jobs + QStringLiteral("/A.xml"));
         ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
         ASSERT_GT(target.write(source.readAll()), 0);
         // Closed before its time is set, since a buffered write flushed later would bring the
         // modification time forward again.
         target.close();
         ASSERT_NO_FATAL_FAILURE(setTimeBack(target.fileName()));
     },
     [](const FoldersBehindTheClock& f) { return f.patchesOf(QStringLiteral("A")) == 12; }},
    {"a job removed", [](const QString& jobs, const QString&) { ASSERT_TRUE(QFile::remove(jobs + QStringLiteral("/B.xml"))); },
     [](const FoldersBehindTheClock& f) { return !f.jobListed(QStringLiteral("B")); }},
    {"a measurement removed",
     [](const QString&, const QString& measurements) {
         ASSERT_TRUE(QFile::remove(measurements + '/' + Measurement + QStringLiteral(".txt")));
     },
     [](const FoldersBehindTheClock& f) { return !f.measurementListed(); }},
};

} // namespace

TEST_P(FoldersBehindTheClock, IsListedAtTheNextLookThoughItsTimesAreBeforeTheLastLook)
{
    const OutsideChange& outside = GetParam();
    SCOPED_TRACE(outside.name);
    // The first look fixes the state to compare with. The assertions after it matter most for the
    // removals, whose checks would also hold if the job or measurement had never been listed.
    watched->look();
    ASSERT_EQ(shown(), QStringLiteral("A,B"));
    ASSERT_EQ(patchesOf(QStringLiteral("A")), 6);
    ASSERT_TRUE(measurementListed());

    // An assertion that fails inside the change only leaves that function, so the failure is
    // caught here before the second look.
    ASSERT_NO_FATAL_FAILURE(outside.change(jobs, measurements));
    watched->look();
    EXPECT_TRUE(outside.seen(*this)) << "listed: " << shown().toStdString() << "; A has " << patchesOf(QStringLiteral("A"))
                                       << " patches; the measurement is " << (measurementListed() ? "" : "not ") << "listed";
}

// Each change runs with a fixture of its own, so the job removed in one is there again for the
// next.
INSTANTIATE_TEST_SUITE_P(Changes, FoldersBehindTheClock, ::testing::ValuesIn(Changes));
