// Delete on the job-list page's measurement list: whole, or with what is left named. Files go to the
// desktop's trash as the freedesktop.org trash standard lays it out, its folders made when missing;
// a file already gone stops nothing; where no trash can be had the box asks before deleting for good;
// a file that truly cannot be moved is named, and its row stays with the files left alone.
#include "../LibraryHome.h"
#include "../../support/MountedFolderChild.h"
#include "TestWizard.h"
#include "TreeRows.h"

#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "jobs/GJobsMeasurementsManager.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "ui_VLTJobList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

const QString Confirmation = QStringLiteral("Are you sure you want to delete the selected measurement files?");

class JobListDeleteTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        qunsetenv("XDG_DATA_HOME");
        window = std::make_unique<TestMainWindow>();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            asked << m.text;
            return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
        });
    }

    void TearDown() override
    {
        delete wizard;
        wizard = nullptr;
        PromptService::setAnswerer({});
    }

    // The chart folders under the given root, the page open on them with every job's measurements.
    void open(const QString& root)
    {
        jobs = root + QStringLiteral("/Chart/Template");
        measurements = root + QStringLiteral("/Chart/Measurements");
        QDir().mkpath(jobs);
        QDir().mkpath(measurements);
        delete wizard;
        wizard = new JobListWizard(window.get(), QStringLiteral("Jobs"), Utils::ChartKind, jobs);
        page()->JobListItemChanged(nullptr);
    }

    void write(const QString& name)
    {
        QFile file(measurements + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    GStepJobList* page() const { return wizard->jobList(); }

    void select(const QStringList& texts) { selectTreeRows(page()->ui->treeMeasurements, texts); }

    // The rows of the list, each a measurement with its file rows: "M: M.bin M.lab.txt".
    QStringList rows() const
    {
        QStringList shown;
        const QAbstractItemModel& list = page()->measurementFilter();
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex top = list.index(row, 0);
            QStringList files;
            for (int child = 0; child < list.rowCount(top); ++child)
                files << list.index(child, 0, top).data().toString();
            files.sort();
            shown << top.data().toString() + QStringLiteral(": ") + files.join(' ');
        }
        shown.sort();
        return shown;
    }

    QStringList filesIn(const QString& folder) const
    {
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files;
    }

    // Folders a trash would have, where none belongs: beside the jobs, in the data folder, here.
    QStringList strayTrashFolders() const
    {
        QStringList found;
        for (const QString& folder : {measurements, QFileInfo(measurements).path(), baseFolder(), QDir::currentPath()})
            for (const char* part : {"/files", "/info"})
                if (QFileInfo(folder + QLatin1String(part)).isDir())
                    found << folder + QLatin1String(part);
        return found;
    }

    std::unique_ptr<TestMainWindow> window;
    JobListWizard* wizard = nullptr;
    QString jobs;
    QString measurements;
    QStringList asked;
    QList<QMessageBox::StandardButton> answers;
};

const QStringList Suffixes{".bin", ".lab.txt", ".spd.txt", ".cxf", ".txt"};

} // namespace

// One file row deleted, then the measurement's row: the rest of its files go, and its row with them,
// with no more than the question; a file gone meanwhile stops nothing of the rest.
TEST_F(JobListDeleteTest, ADeleteAfterOneFileRowWasDeletedTakesTheRestAndTheRow)
{
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data-home")).toUtf8());
    open(baseFolder());
    const QString m = QStringLiteral("M-2026120110000000");
    for (const QString& suffix : Suffixes)
        write(m + suffix);
    for (const char* other : {"N-2026120110000000.bin", "O-2026120110000000.bin", "O-2026120110000000.lab.txt",
                              "P-2026120110000000.bin"})
        write(QLatin1String(other));
    open(baseFolder());
    ASSERT_EQ(rows().size(), 4);

    select({m + QStringLiteral(".lab.txt")});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(asked, QStringList{Confirmation});
    EXPECT_FALSE(QFile::exists(measurements + '/' + m + QStringLiteral(".lab.txt")));
    EXPECT_TRUE(rows().contains(m + QStringLiteral(": ") + m + QStringLiteral(".bin ") + m + QStringLiteral(".cxf ") + m
                                + QStringLiteral(".spd.txt ") + m + QStringLiteral(".txt")))
        << rows().join('|').toStdString();

    asked.clear();
    select({m});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(asked, QStringList{Confirmation}) << "nothing is left to tell";
    for (const QString& suffix : Suffixes) {
        EXPECT_FALSE(QFile::exists(measurements + '/' + m + suffix)) << suffix.toStdString();
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/data-home/Trash/files/") + m + suffix)) << suffix.toStdString();
    }
    EXPECT_EQ(rows(), (QStringList{"N-2026120110000000: N-2026120110000000.bin",
                                   "O-2026120110000000: O-2026120110000000.bin O-2026120110000000.lab.txt",
                                   "P-2026120110000000: P-2026120110000000.bin"}));

    // N's file and one of O's went meanwhile (another window's Delete): the three are deleted whole,
    // in either order of the selection.
    QFile::remove(measurements + QStringLiteral("/N-2026120110000000.bin"));
    QFile::remove(measurements + QStringLiteral("/O-2026120110000000.lab.txt"));
    asked.clear();
    select({QStringLiteral("P-2026120110000000"), QStringLiteral("O-2026120110000000"), QStringLiteral("N-2026120110000000")});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(asked, QStringList{Confirmation});
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(filesIn(measurements), QStringList{});
    // Read anew, the folder lists nothing either.
    wizard->jobsManager().scanListFolder(measurements);
    page()->measurementFilter().resetFilter();
    EXPECT_EQ(rows(), QStringList{});
}

// A new account, a container: no ~/.local/share. The trash is made where the desktop makes it, each
// file with its ".trashinfo" saying where it was and when; nothing is put beside the jobs.
TEST_F(JobListDeleteTest, WithoutTheShareFolderTheTrashIsMadeWhereTheDesktopHasIt)
{
    ASSERT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local")));
    open(baseFolder());
    // Where the program may have been started from.
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(baseFolder()));
    const QString m = QStringLiteral("Presse Ü 50%-2026120110000000");
    for (const QString& suffix : Suffixes)
        write(m + suffix);
    open(baseFolder());
    select({m});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    page()->DeleteMeasurementClicked();
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    QDir::setCurrent(startedIn);
    EXPECT_EQ(asked, QStringList{Confirmation});
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(filesIn(measurements), QStringList{});
    EXPECT_EQ(strayTrashFolders(), QStringList{});

    const QString trash = home.path() + QStringLiteral("/.local/share/Trash");
    EXPECT_EQ(QFileInfo(trash).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << "the trash is the user's alone";
    for (const QString& suffix : Suffixes) {
        SCOPED_TRACE(suffix.toStdString());
        const QString file = m + suffix;
        QFile kept(trash + QStringLiteral("/files/") + file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), file.toUtf8());
        QFile info(trash + QStringLiteral("/info/") + file + QStringLiteral(".trashinfo"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = info.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "[Trash Info]");
        ASSERT_TRUE(lines[1].startsWith("Path="));
        const QByteArray path = lines[1].mid(5);
        EXPECT_FALSE(path.contains(' ') || path.contains("\xc3")) << "escaped as in a file URL: " << path.toStdString();
        EXPECT_EQ(QUrl::fromPercentEncoding(path), measurements + '/' + file);
        ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
        const QDateTime deleted = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        EXPECT_TRUE(deleted.isValid() && before <= deleted && deleted <= after) << lines[2].toStdString();
    }

    // A second file of a name the trash holds already gets a name of its own there.
    write(m + QStringLiteral(".bin"));
    open(baseFolder());
    select({m});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(filesIn(trash + QStringLiteral("/files")).filter(m + QStringLiteral(".bin")).size(), 2);
    EXPECT_EQ(filesIn(trash + QStringLiteral("/info")).filter(m + QStringLiteral(".bin")).size(), 2);
}

// Where no trash can be had (the share folder is a file), the box asks before deleting for good: No
// keeps the files and their rows and names them; Yes deletes them. No trash folder is made elsewhere.
TEST_F(JobListDeleteTest, WhereNoTrashCanBeHadTheBoxAsksBeforeDeletingForGood)
{
    const QString blocked = home.path() + QStringLiteral("/share-is-a-file");
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_DATA_HOME", blocked.toUtf8());
    open(baseFolder());
    const QString m = QStringLiteral("M-2026120110000000");
    for (const QString& suffix : {QStringLiteral(".bin"), QStringLiteral(".lab.txt")})
        write(m + suffix);
    open(baseFolder());
    const QStringList listed = rows();

    answers = {QMessageBox::Yes, QMessageBox::No};
    select({m});
    page()->DeleteMeasurementClicked();
    ASSERT_EQ(asked.size(), 3) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("cannot be moved to the trash"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("for good"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(measurements + '/' + m + QStringLiteral(".lab.txt"))) << asked[1].toStdString();
    EXPECT_TRUE(asked[2].contains(measurements + '/' + m + QStringLiteral(".bin"))) << asked[2].toStdString();
    EXPECT_EQ(rows(), listed);
    EXPECT_EQ(filesIn(measurements), (QStringList{m + QStringLiteral(".bin"), m + QStringLiteral(".lab.txt")}));

    asked.clear();
    answers = {QMessageBox::Yes, QMessageBox::Yes};
    select({m});
    page()->DeleteMeasurementClicked();
    EXPECT_EQ(asked.size(), 2) << asked.join('|').toStdString();
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(filesIn(measurements), QStringList{});
    EXPECT_EQ(strayTrashFolders(), QStringList{});
    EXPECT_TRUE(QFileInfo(blocked).isFile());
}

// A file that truly cannot be moved (its folder on a read-only file system) is named with the system's
// reason, and its row stays.
TEST_F(JobListDeleteTest, AFileThatCannotBeMovedIsNamedAndItsRowStays)
{
    open(baseFolder());
    for (const QString& suffix : {QStringLiteral(".bin"), QStringLiteral(".lab.txt")})
        write(QStringLiteral("M-2026120110000000") + suffix);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TESSORA_TEST_JOBS"), jobs);
    environment.insert(QStringLiteral("TESSORA_TEST_TRASH"), home.path() + QStringLiteral("/data-home"));
    const ChildRun child = runTestWithFolderMounted(
        QStringLiteral("JobListDeleteTest.DISABLED_ReadOnlyMeasurementsFolder"), measurements, FolderMount::ReadOnly,
        environment);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
    EXPECT_EQ(filesIn(measurements), (QStringList{"M-2026120110000000.bin", "M-2026120110000000.lab.txt"}));
}

// The child of the test above: the measurements folder is read-only here.
TEST_F(JobListDeleteTest, DISABLED_ReadOnlyMeasurementsFolder)
{
    qputenv("XDG_DATA_HOME", qgetenv("TESSORA_TEST_TRASH"));
    const QString given = qEnvironmentVariable("TESSORA_TEST_JOBS");
    ASSERT_FALSE(given.isEmpty());
    open(QFileInfo(QFileInfo(given).path()).path());
    const QString m = QStringLiteral("M-2026120110000000");
    const QStringList listed = rows();
    ASSERT_EQ(listed.size(), 1);
    select({m});
    page()->DeleteMeasurementClicked();
    // Out of a file system of its own: no trash takes the files there, and deleting them for good fails.
    ASSERT_EQ(asked.size(), 3) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("for good"))) << asked[1].toStdString();
    for (const QString& suffix : {QStringLiteral(".bin"), QStringLiteral(".lab.txt")})
        EXPECT_TRUE(asked[2].contains(measurements + '/' + m + suffix + QStringLiteral(": Read-only file system")))
            << asked[2].toStdString();
    EXPECT_EQ(rows(), listed);
}
