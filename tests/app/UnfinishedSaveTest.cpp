// What a save of this machine killed before it ended leaves is cleared by the next sweep of its
// folder, and only that: a save still running (in this process, or a mark of a process that is
// there), what another machine or an older version left, and anything whole lose nothing. A process
// that is gone is a child that ended.
#include "TestHome.h"

#include "../support/PipeWatchdog.h"

#include "foundation/UnfinishedSave.h"
#include "util/ProcessOrigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>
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

// What a mark records of the reservation it names: the file's inode and the time it was made.
QString stampOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("0 0.0");
    return QStringLiteral("%1 %2.%3").arg(info.st_ino).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
}

// The owners a test's names use: "{gone}" a process of this machine that ended, "{here}" this
// one, "{foreign}" a process of another machine (or container), "{old}" a process id alone, as
// older versions and other machines running them name their files.
struct Owners {
    QString gone = QString::number(goneProcess());
    QString tag = QString::fromStdString(kandrel::ProcessOriginTag());
    QString foreignTag = tag == QLatin1String("0123456789abcdef") ? QStringLiteral("fedcba9876543210") : QStringLiteral("0123456789abcdef");

    QString operator()(QString text) const
    {
        return text.replace(QLatin1String("{gone}"), tag + '-' + gone)
            .replace(QLatin1String("{here}"), tag + '-' + QString::number(::getpid()))
            .replace(QLatin1String("{foreign}"), foreignTag + '-' + gone)
            .replace(QLatin1String("{old}"), gone);
    }
};

} // namespace

TEST_F(UnfinishedSaveTest, ASweepClearsOnlyWhatSavesOfThisMachineThatAreGoneLeft)
{
    const Owners owners;
    struct Row {
        const char* title;
        QStringList laid;      // file names; "=" marks a whole file, else it is empty
        QStringList marks;     // "<mark file name>|<mark text>"; "{stamp:N}" is the stamp of N.bin as laid
        QStringList left;      // what stays in the folder, marks included
        QStringList setAside;  // what lies under AbortedMeasurements
    };
    const QString S = QStringLiteral(".unfinished-save-");
    const QString W = QStringLiteral(".unfinished-sweep-");
    const QList<Row> rows = {
        {"a save killed during its exports", {"C-1.bin", "C-1.lab.txt=", "C-1.cxf.part{gone}-0"},
         {S + "{gone}-0|C\nbin\nC-1\n{stamp:C-1}\n"}, {}, {"C-1.lab.txt"}},
        {"a save killed at its reservation, before its mark named it", {"C.bin=", "C.lab.txt=", "C-1.bin"},
         {S + "{gone}-0|C\nbin\n"}, {"C.bin", "C.lab.txt"}, {}},
        {"a save killed after its native file", {"C-2.bin=", "C-2.lab.txt=", "C-2.cie.part{gone}-4"},
         {S + "{gone}-0|C-2\nbin\nC-2\n{stamp:C-2}\n"}, {"C-2.bin", "C-2.lab.txt"}, {}},
        {"a save running in this process", {"C-3.bin", "C-3.lab.txt=", "C-3.cxf.part{here}-0"},
         {S + "{here}-0|C-3\nbin\nC-3\n{stamp:C-3}\n"},
         {"C-3.bin", "C-3.cxf.part{here}-0", "C-3.lab.txt", S + "{here}-0"}, {}},
        {"a save reserving now a name a killed one that named nothing may have wanted",
         {"C-4.bin"}, {S + "{gone}-0|C\nbin\n", S + "{here}-1|C\nbin\n"}, {"C-4.bin", S + "{here}-1"}, {}},
        {"a save reserving now another name", {"C-4.bin"}, {S + "{gone}-0|C\nbin\n", S + "{here}-1|D\nbin\n"},
         {S + "{here}-1"}, {}},
        {"a mark cut in its name names nothing", {"C.bin", "C.lab.txt="}, {S + "{gone}-0|C\nbin\nC"},
         {"C.bin", "C.lab.txt"}, {}},
        {"a mark whose reservation's stamp was cut names nothing", {"C-1.bin", "C-1.lab.txt="},
         {S + "{gone}-0|C\nbin\nC-1\n"}, {"C-1.bin", "C-1.lab.txt"}, {}},
        {"an empty native file no save marked", {"X.bin", "X.lab.txt="}, {}, {"X.bin", "X.lab.txt"}, {}},
        {"backup writers' temporary files", {"currentMeasurement.bin=", "currentMeasurement.bin.part{gone}-2",
             "currentMeasurement.bin.part{here}-3", "currentMeasurement.bin.part{foreign}-4", "currentMeasurement.bin.part{old}-5"},
         {}, {"currentMeasurement.bin", "currentMeasurement.bin.part{here}-3", "currentMeasurement.bin.part{foreign}-4",
              "currentMeasurement.bin.part{old}-5"}, {}},
        {"another machine's save", {"F.bin", "F.lab.txt=", "F.cxf.part{foreign}-0", "G.bin"},
         {S + "{foreign}-0|F\nbin\nF\n{stamp:F}\n", S + "{foreign}-1|G\nbin\n"},
         {"F.bin", "F.cxf.part{foreign}-0", "F.lab.txt", "G.bin", S + "{foreign}-0", S + "{foreign}-1"}, {}},
        {"an older version's save, here or on another machine", {"O-1.bin", "O-1.lab.txt=", "O-1.cxf.part{old}-0"},
         {S + "{old}-0|O\nbin\nO-1\n"}, {"O-1.bin", "O-1.cxf.part{old}-0", "O-1.lab.txt", S + "{old}-0"}, {}},
        {"a mark naming a file that is no native one", {"E.txt", "E.lab.txt="}, {S + "{gone}-0|E\ntxt\nE\n{stamp:E}\n"},
         {"E.lab.txt", "E.txt"}, {}},
        {"a mark naming a name its save could not have reserved", {"Z.bin", "Z.lab.txt="},
         {S + "{gone}-0|C\nbin\nZ\n{stamp:Z}\n"}, {"Z.bin", "Z.lab.txt"}, {}},
        // A sweep that read the mark before another cleared its name, which a new save then took.
        {"a new save that took the name a killed one's mark still names", {"C-5.bin", "C-5.lab.txt="},
         {S + "{gone}-0|C\nbin\nC-5\n1 2.3\n"}, {"C-5.bin", "C-5.lab.txt"}, {}},
        {"the same, the mark an older version's", {"C-5.bin", "C-5.lab.txt="}, {S + "{old}-0|C\nbin\nC-5\n"},
         {"C-5.bin", "C-5.lab.txt", S + "{old}-0"}, {}},
        {"a mark another sweep at work has claimed", {"C-6.bin", "C-6.lab.txt="}, {W + "{here}-0|C\nbin\nC-6\n{stamp:C-6}\n"},
         {"C-6.bin", "C-6.lab.txt", W + "{here}-0"}, {}},
        {"a mark a sweep that was killed had claimed", {"C-7.bin", "C-7.lab.txt="}, {W + "{gone}-0|C\nbin\nC-7\n{stamp:C-7}\n"},
         {}, {"C-7.lab.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : row.laid)
            lay(owners(name.endsWith('=') ? name.chopped(1) : name), name.endsWith('=') ? Whole : QByteArray());
        for (const QString& mark : row.marks) {
            QString text = mark.section('|', 1);
            static const QRegularExpression stamp(QStringLiteral("\\{stamp:([^}]+)\\}"));
            for (const QRegularExpressionMatch& match : stamp.globalMatch(text))
                text.replace(match.captured(0), stampOf(folder + '/' + match.captured(1) + ".bin"));
            lay(owners(mark.section('|', 0, 0)), text.toUtf8());
        }
        const auto contents = [this] {
            QMap<QString, QByteArray> bytes;
            for (const QString& name : files()) {
                QFile file(folder + '/' + name);
                bytes.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
            }
            return bytes;
        };
        const QMap<QString, QByteArray> before = contents();
        UnfinishedSave::sweepLeftovers(folder);
        QStringList expected;
        for (const QString& name : row.left)
            expected << owners(name);
        expected.sort();
        QStringList found = files();
        found.sort();
        EXPECT_EQ(found.join(' ').toStdString(), expected.join(' ').toStdString());
        EXPECT_EQ(files("/AbortedMeasurements").join(' ').toStdString(), row.setAside.join(' ').toStdString());
        for (const QString& name : row.setAside)
            EXPECT_EQ(QFileInfo(folder + "/AbortedMeasurements/" + name).size(), Whole.size());
        // What stays, stays byte for byte.
        const QMap<QString, QByteArray> after = contents();
        for (auto file = after.cbegin(); file != after.cend(); ++file)
            EXPECT_EQ(file.value(), before.value(file.key())) << file.key().toStdString();
    }
}

// A pipe, a link to a pipe or to a mark elsewhere, a folder: none of them is a mark, none is opened
// (a pipe's open would wait for a writer for ever), and none names anything the sweep would clear.
TEST_F(UnfinishedSaveTest, OnlyARegularFileIsReadAsAMark)
{
    const Owners owners;
    const QString outside = home.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    const QStringList pipes = {folder + "/.unfinished-save-" + owners("{old}") + "-0",
                               folder + "/.unfinished-save-" + owners("{gone}") + "-1",
                               folder + "/.unfinished-save-" + owners("{here}") + "-2", outside + "/pipe"};
    for (const QString& pipe : pipes)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << pipe.toStdString();
    QFile mark(outside + "/mark");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    lay("L.bin");
    lay("L.lab.txt", Whole);
    mark.write(("L\nbin\nL\n" + stampOf(folder + "/L.bin") + "\n").toUtf8());
    mark.close();
    ASSERT_TRUE(QFile::link(outside + "/pipe", folder + "/.unfinished-save-" + owners("{gone}") + "-3"));
    ASSERT_TRUE(QFile::link(outside + "/pipe", folder + "/.unfinished-save-" + owners("{old}") + "-4"));
    ASSERT_TRUE(QFile::link(outside + "/mark", folder + "/.unfinished-save-" + owners("{gone}") + "-5"));
    ASSERT_TRUE(QDir().mkpath(folder + "/.unfinished-save-" + owners("{gone}") + "-6"));
    const auto entries = [this] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
    };
    const std::string before = entries();

    std::vector<std::string> watched;
    for (const QString& pipe : pipes)
        watched.push_back(pipe.toStdString());
    {
        const PipeWatchdog watchdog(watched, std::chrono::seconds(120));
        UnfinishedSave::sweepLeftovers(folder);
        EXPECT_FALSE(watchdog.fired()) << "the sweep waited on a pipe";
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(QFileInfo(folder + "/L.lab.txt").size(), Whole.size());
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
        EXPECT_EQ(QString::fromUtf8(mark.readAll()), "C\nbin\nC-1\n" + stampOf(folder + "/C-1.bin") + "\n");
        EXPECT_TRUE(marks.first().startsWith(".unfinished-save-" + QString::fromStdString(kandrel::ProcessOriginTag()) + "-"));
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

// A save (its sweep, its reservation, its files) beside what a save of another machine and one of
// an older version left under the name it wants: theirs stays byte for byte, it takes the next name.
TEST_F(UnfinishedSaveTest, ASaveBesideWhatOthersLeftTakesTheNextName)
{
    const Owners owners;
    const QStringList laid = {owners(".unfinished-save-{foreign}-0"), "C.bin", "C.lab.txt", owners("C.cxf.part{foreign}-1"),
                              owners(".unfinished-save-{old}-0"), "C-1.bin", "C-1.lab.txt", owners("C-1.cxf.part{old}-1")};
    for (const QString& name : laid)
        lay(name, name.endsWith(".bin") ? QByteArray() : name.toUtf8());
    lay(laid[0], ("C\nbin\nC\n" + stampOf(folder + "/C.bin") + "\n").toUtf8());
    lay(laid[4], "C\nbin\nC-1\n");
    QMap<QString, QByteArray> before;
    for (const QString& name : laid) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before.insert(name, file.readAll());
    }
    UnfinishedSave::sweepLeftovers(folder);
    UnfinishedSave save(folder);
    EXPECT_EQ(save.reserve("C", "bin"), "C-2");
    lay("C-2.bin", Whole);
    save.keep();
    UnfinishedSave::sweepLeftovers(folder);
    for (auto file = before.cbegin(); file != before.cend(); ++file) {
        QFile now(folder + '/' + file.key());
        ASSERT_TRUE(now.open(QIODevice::ReadOnly)) << file.key().toStdString();
        EXPECT_EQ(now.readAll(), file.value()) << file.key().toStdString();
    }
    EXPECT_FALSE(QDir(folder + "/AbortedMeasurements").exists());
}

// Sweeps of several programs at once (here threads, each claiming as a program does): each killed
// save is cleared once, its export set aside once under its own name.
TEST_F(UnfinishedSaveTest, SweepsAtOnceClearEachKilledSaveOnce)
{
    const Owners owners;
    constexpr int Saves = 40;
    for (int i = 0; i < Saves; ++i) {
        const QString name = "K-" + QString::number(i + 1);
        lay(name + ".bin");
        lay(name + ".lab.txt", name.toUtf8());
        lay(owners(".unfinished-save-{gone}-") + QString::number(i), ("K\nbin\n" + name + "\n" + stampOf(folder + '/' + name + ".bin") + "\n").toUtf8());
    }
    std::latch start(4);
    std::vector<std::thread> sweeps;
    for (int i = 0; i < 4; ++i)
        sweeps.emplace_back([&] {
            start.arrive_and_wait();
            UnfinishedSave::sweepLeftovers(folder);
        });
    for (std::thread& sweep : sweeps)
        sweep.join();
    EXPECT_EQ(files().join(' ').toStdString(), "");
    const QStringList aside = files("/AbortedMeasurements");
    EXPECT_EQ(aside.size(), Saves) << aside.join(' ').toStdString();
    for (int i = 0; i < Saves; ++i) {
        const QString name = "K-" + QString::number(i + 1);
        QFile file(folder + "/AbortedMeasurements/" + name + ".lab.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), name.toUtf8());
    }
}
