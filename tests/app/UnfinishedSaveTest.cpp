// What a save killed before it ended leaves is cleared by the next sweep of its folder, and only
// that: a save still running (in this process, or a mark of a process that is there) loses nothing,
// and nothing whole is removed. A process that is gone is a child that ended.
#include "TestHome.h"

#include "foundation/UnfinishedSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class UnfinishedSaveTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        folder = home.path() + "/Measurements";
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    void lay(const QString& name, const QByteArray& bytes = {})
    {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList files(const QString& sub = {}) const
    {
        return QDir(folder + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString folder;
};

// The id of a process that has ended: a child that exited, reaped.
qint64 goneProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

const QByteArray Whole(4000, 'x');

} // namespace

TEST_F(UnfinishedSaveTest, ASweepClearsOnlyWhatSavesThatAreGoneLeft)
{
    const QString gone = QString::number(goneProcess());
    const QString here = QString::number(::getpid());
    struct Row {
        const char* title;
        QStringList laid;      // file names; "=" marks a whole file, else it is empty
        QStringList marks;     // "<pid>|<mark text>"
        QStringList left;      // what stays in the folder
        QStringList setAside;  // what lies under AbortedMeasurements
    };
    const QList<Row> rows = {
        {"a save killed during its exports", {"C-1.bin", "C-1.lab.txt=", "C-1.cxf.part" + gone + "-0"},
         {gone + "|C\nbin\nC-1\n"}, {}, {"C-1.lab.txt"}},
        {"a save killed at its reservation, before its mark named it", {"C.bin=", "C.lab.txt=", "C-1.bin"},
         {gone + "|C\nbin\n"}, {"C.bin", "C.lab.txt"}, {}},
        {"a save killed after its native file", {"C-2.bin=", "C-2.lab.txt=", "C-2.cie.part" + gone + "-4"},
         {gone + "|C-2\nbin\nC-2\n"}, {"C-2.bin", "C-2.lab.txt"}, {}},
        {"a save running in this process", {"C-3.bin", "C-3.lab.txt=", "C-3.cxf.part" + here + "-0"},
         {here + "|C-3\nbin\nC-3\n"}, {"C-3.bin", "C-3.cxf.part" + here + "-0", "C-3.lab.txt"}, {}},
        {"a save reserving now, beside a killed one that named nothing",
         {"C-4.bin"}, {gone + "|C\nbin\n", here + "|D\nbin\n"}, {"C-4.bin"}, {}},
        {"a mark cut in its name names nothing", {"C.bin", "C.lab.txt="}, {gone + "|C\nbin\nC"},
         {"C.bin", "C.lab.txt"}, {}},
        {"an empty native file no save marked", {"X.bin", "X.lab.txt="}, {}, {"X.bin", "X.lab.txt"}, {}},
        {"backup writers' temporary files", {"currentMeasurement.bin=", "currentMeasurement.bin.part" + gone + "-2",
                                             "currentMeasurement.bin.part" + here + "-3"},
         {}, {"currentMeasurement.bin", "currentMeasurement.bin.part" + here + "-3"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : row.laid)
            lay(name.endsWith('=') ? name.chopped(1) : name, name.endsWith('=') ? Whole : QByteArray());
        QStringList liveMarks;
        int n = 0;
        for (const QString& mark : row.marks) {
            const QString pid = mark.section('|', 0, 0);
            const QString name = ".unfinished-save-" + pid + "-" + QString::number(n++);
            lay(name, mark.section('|', 1).toUtf8());
            if (pid == here)
                liveMarks << name;
        }
        UnfinishedSave::sweepLeftovers(folder);
        QStringList expected = row.left + liveMarks;
        expected.sort();
        QStringList found = files();
        found.sort();
        EXPECT_EQ(found.join(' ').toStdString(), expected.join(' ').toStdString());
        EXPECT_EQ(files("/AbortedMeasurements").join(' ').toStdString(), row.setAside.join(' ').toStdString());
        for (const QString& name : row.setAside)
            EXPECT_EQ(QFileInfo(folder + "/AbortedMeasurements/" + name).size(), Whole.size());
        for (const QString& name : row.left) {
            if (row.laid.contains(name + "=")) {
                EXPECT_EQ(QFileInfo(folder + "/" + name).size(), Whole.size()) << name.toStdString();
            }
        }
    }
}

TEST_F(UnfinishedSaveTest, AReservedSaveIsMarkedUntilItEnds)
{
    lay("C.bin", Whole);
    {
        UnfinishedSave save(folder);
        const QString name = save.reserve("C", "bin");
        ASSERT_EQ(name, "C-1");
        const QStringList marks = QDir(folder).entryList({".unfinished-save-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(marks.size(), 1);
        QFile mark(folder + "/" + marks.first());
        ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
        EXPECT_EQ(mark.readAll(), "C\nbin\nC-1\n");
        lay("C-1.lab.txt", Whole);
        // A sweep meanwhile (another program's start) leaves a running save alone.
        UnfinishedSave::sweepLeftovers(folder);
        EXPECT_TRUE(QFileInfo::exists(folder + "/C-1.bin"));
        EXPECT_TRUE(QFileInfo::exists(folder + "/C-1.lab.txt"));
    }
    // Not kept: its files and its mark are gone, the whole file before it stays.
    EXPECT_EQ(files().join(' ').toStdString(), "C.bin");

    UnfinishedSave kept(folder);
    ASSERT_EQ(kept.reserve("C", "bin"), "C-1");
    lay("C-1.bin", Whole);
    kept.keep();
    EXPECT_EQ(files().join(' ').toStdString(), "C-1.bin C.bin");
}
