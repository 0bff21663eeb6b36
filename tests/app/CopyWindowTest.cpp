// The copy window over real folders: what is never copied, what a failure leaves behind and reports,
// the measurement backups of a restore, links that point out of the tree, and a window that waits for
// its worker whatever the user presses.
#include "OrdinaryUser.h"
#include "TestHome.h"

#include "foundation/Constants.h"
#include "foundation/CopyWindow.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

namespace {

// The file name that a copy must pass over, at the top of the tree as well as in a subfolder.
const QString SettingsName = QStringLiteral("Quenvari Tessora.ini");

// Creates missing parent folders and overwrites an existing file. A failing ASSERT leaves just
// this helper: the calling test is marked as failed but carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, the same as one without contents, so tests that
// care about absence ask QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of the tree with its digest, as md5sum gives them: the independent view of "untouched".
QString treeDigest(const QString& folder)
{
    QProcess digest;
    digest.setWorkingDirectory(folder);
    // Names are separated by zero bytes and sorted in the C locale, so the text does not depend on
    // the order of the folder's entries, and blanks in names do no harm. md5sum reads through
    // links, so the second find adds where each link points, the last field of ls -l. With -r
    // nothing is run on an empty list.
    digest.start(QStringLiteral("sh"), {QStringLiteral("-c"),
        QStringLiteral("find . \\( -type f -o -type l \\) -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum; "
                       "find . -type l -print0 | LC_ALL=C sort -z | xargs -0 -r ls -l | awk '{print $NF}'")});
    EXPECT_TRUE(digest.waitForFinished(60000));
    return QString::fromUtf8(digest.readAllStandardOutput());
}

// Gives each test a temporary source and target and a way to run a copy window between them. Boxes
// are answered with Ok and their texts kept.
class CopyWindowTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(work.isValid());
        source = work.path() + QStringLiteral("/source");
        // Just a name so far: the source folder is created below, the target is left for the copy
        // or the test to make.
        target = work.path() + QStringLiteral("/target");
        QDir().mkpath(source);
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            boxes << message.text;
            return QMessageBox::Ok;
        });
    }
    // The answerer holds the fixture's address and must not outlive it.
    void TearDown() override { PromptService::setAnswerer({}); }

    // Runs the window as the main window does and returns what the worker reported.
    bool run(bool move, bool removeBackups, const QString& from = QString(), const QString& to = QString())
    {
        // An empty from or to stands for the fixture's own folder.
        CopyWindow window(nullptr, from.isEmpty() ? source : from, to.isEmpty() ? target : to, move, removeBackups);
        // Returns only after the worker has reported, so the window is hidden and dirCopied() is
        // final on the next lines.
        window.runCopy();
        EXPECT_FALSE(window.isVisible());
        return window.dirCopied();
    }

    // Joins the logs of one kind, such as "ErrorLog", whatever day their names start with, so
    // lines written on both sides of midnight are found.
    QString log(const QString& kind) const
    {
        QString text;
        const QDir folder(Utils::GetDataFolder() + QStringLiteral("/Log"));
        for (const QString& name : folder.entryList({QStringLiteral("* ") + kind + QStringLiteral(".txt")}, QDir::Files))
            text += QString::fromLatin1(readFile(folder.filePath(name)));
        return text;
    }

    // The text expected when a copy between the fixture's own folders fails. Tests with other
    // folders have to build theirs.
    QString copyBox() const
    {
        return QStringLiteral("An error occurred while copying the files from \"%1\" to \"%2\".").arg(source, target);
    }

    // Removes its folder with everything in it when the fixture is destroyed.
    QTemporaryDir work;
    QString source;
    QString target;
    QStringList boxes;
};

} // namespace

TEST_F(CopyWindowTest, TheSettingsFileIsNeverCopiedAndAMoveLeavesIt)
{
    writeFile(source + "/" + SettingsName, "[General]\n");
    writeFile(source + "/Chart/" + SettingsName, "[General]\n");
    writeFile(source + "/Chart/job.xml", "<job/>");
    writeFile(source + "/Log/day.txt", "line");
    writeFile(source + "/top.txt", "top");

    // The first flag asks for a move, the second for removing working measurements.
    EXPECT_TRUE(run(true, false));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    for (const char* moved : {"/Chart/job.xml", "/Log/day.txt", "/top.txt"}) {
        EXPECT_TRUE(QFile::exists(target + moved)) << moved;
        EXPECT_FALSE(QFile::exists(source + moved)) << moved;
    }
    EXPECT_FALSE(QFile::exists(target + "/" + SettingsName));
    EXPECT_FALSE(QFile::exists(target + "/Chart/" + SettingsName));
    EXPECT_TRUE(QFile::exists(source + "/" + SettingsName));
    EXPECT_TRUE(QFile::exists(source + "/Chart/" + SettingsName)) << "the folder holding it stays too";
    // Log was emptied by the move and goes, while Chart still holds its settings file and stays.
    // That is noted in the error log, yet the move counts as a success and shows no box.
    EXPECT_FALSE(QDir(source + "/Log").exists());
    EXPECT_TRUE(log("MessageLog").contains("Moving files: " + source + " -> " + target));
    EXPECT_TRUE(log("ErrorLog").contains("Directory not deleted: " + source + "/Chart"));
}

TEST_F(CopyWindowTest, AWriteProtectedTargetFileIsKeptTheRestCopiedAndOneBoxShown)
{
    writeFile(source + "/a.txt", "new a");
    writeFile(source + "/b.txt", "new b");
    writeFile(source + "/sub/c.txt", "new c");
    writeFile(target + "/b.txt", "the user's b");
    // On POSIX systems a file's own write permission does not keep it from being deleted; the
    // folder's does. So b.txt survives only if the copy itself respects the file's permissions.
    QFile::setPermissions(target + "/b.txt", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString before = treeDigest(source);

    // One failing file does not end the copy: a.txt and sub/c.txt still arrive, and the failure
    // shows in the result and the single box.
    EXPECT_FALSE(run(true, false));
    EXPECT_EQ(readFile(target + "/a.txt"), "new a");
    EXPECT_EQ(readFile(target + "/sub/c.txt"), "new c");
    EXPECT_EQ(readFile(target + "/b.txt"), "the user's b");
    const QString errors = log("ErrorLog");
    const int removedAt = errors.indexOf("Existing file not removed: " + target + "/b.txt");
    EXPECT_GE(removedAt, 0) << errors.toStdString();
    // indexOf gives -1 for a missing line, so this one comparison asks both that the line is there
    // and that it comes after the failed removal.
    EXPECT_GT(errors.indexOf("File not copied: " + source + "/b.txt -> " + target + "/b.txt"), removedAt);
    EXPECT_EQ(boxes, QStringList{copyBox()});
    EXPECT_EQ(treeDigest(source), before) << "a failed move leaves the source as it was";
}

TEST_F(CopyWindowTest, AnUnreadableFileFailsTheMoveAndTheSourceStaysWhole)
{
    writeFile(source + "/readable.txt", "fine");
    writeFile(source + "/Chart/locked.bin", "secret measurement");
    writeFile(source + "/Chart/job.xml", "<job/>");
    QFile::setPermissions(source + "/Chart/locked.bin", {});
    // The ordinary user needs to reach the folders and the log.
    QDir().mkpath(Utils::GetDataFolder());
    // The capital X grants the right to enter folders without making ordinary files executable.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("a+rwX"), home.path(), work.path(), Utils::GetDataFolder()});
    // The chmod above gave the locked file its read permission back, so it has to be taken away a
    // second time.
    QFile::setPermissions(source + "/Chart/locked.bin", {});
    const QString before = treeDigest(source);

    bool copied = true;
    {
        // Lives just for the copy; the logs and digests are read after it has been destroyed.
        OrdinaryUser user;
        copied = run(true, false);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(boxes, QStringList{copyBox()});
    EXPECT_EQ(readFile(target + "/readable.txt"), "fine");
    EXPECT_EQ(readFile(target + "/Chart/job.xml"), "<job/>");
    EXPECT_TRUE(log("ErrorLog").contains("File not copied: " + source + "/Chart/locked.bin -> " + target + "/Chart/locked.bin"))
        << log("ErrorLog").toStdString();
    EXPECT_EQ(treeDigest(source), before);
}

TEST_F(CopyWindowTest, ARestoreRemovesTheWorkingMeasurementsOfMeasurementsFoldersOnly)
{
    writeFile(source + "/Chart/Press/Measurements/run.bin", "restored");
    const QString jobs = target + "/Chart/Press/";
    // Of these four old files two must go: the name has to be currentMeasurement.bin or
    // lastMeasurement.bin, and the folder has to be spelled Measurements. The third has the wrong
    // folder, the fourth another file name.
    for (const char* name : {"Measurements/currentMeasurement.bin", "Measurements/lastMeasurement.bin",
                             "measurements/currentMeasurement.bin", "Measurements/kept.bin"})
        writeFile(jobs + name, "old");

    // Copying with the removal of backups switched on is what makes this run a restore.
    EXPECT_TRUE(run(false, true));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(jobs + "Measurements/currentMeasurement.bin"));
    EXPECT_FALSE(QFile::exists(jobs + "Measurements/lastMeasurement.bin"));
    EXPECT_TRUE(QFile::exists(jobs + "measurements/currentMeasurement.bin")) << "names compare exactly";
    EXPECT_TRUE(QFile::exists(jobs + "Measurements/kept.bin"));
    EXPECT_EQ(readFile(jobs + "Measurements/run.bin"), "restored");
    EXPECT_TRUE(QFile::exists(source + "/Chart/Press/Measurements/run.bin")) << "a restore copies, it does not move";
    EXPECT_TRUE(log("MessageLog").contains("Copying files: " + source + " -> " + target));
}

TEST_F(CopyWindowTest, EmptyMissingAndNestedSources)
{
    struct Case {
        const char* what;
        QString from;
        QString to;
        bool copied;
        bool box;
    };
    // An empty source is a success without a box. A missing source fails with one, and so do both
    // ways of nesting, as a tree copied into itself or over its own parent would meet its own
    // files.
    const Case cases[] = {
        {"empty", source, target, true, false},
        {"missing", work.path() + "/nowhere", target, false, true},
        {"target inside the source", source, source + "/inner", false, true},
        {"source inside the target", source, work.path(), false, true},
    };
    writeFile(work.path() + "/other.txt", "x");
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(run(true, false, c.from, c.to), c.copied) << c.what;
        // Built from the row's folders, since copyBox() knows just the fixture's.
        const QStringList expected = c.box
            ? QStringList{QStringLiteral("An error occurred while copying the files from \"%1\" to \"%2\".").arg(c.from, c.to)}
            : QStringList();
        EXPECT_EQ(boxes, expected) << c.what;
    }
    EXPECT_FALSE(QDir(source + "/inner").exists()) << "nothing copied into itself";
    EXPECT_FALSE(QFile::exists(source + "/other.txt"));
    // This file lies in the folder that the last row names as the target, so it shows that the
    // refused move left that folder's contents alone.
    EXPECT_TRUE(QFile::exists(work.path() + "/other.txt"));
}

TEST_F(CopyWindowTest, LinksOutOfTheTreeAreNeitherFollowedNorEmptiedByAMove)
{
    const QString outside = work.path() + "/outside";
    writeFile(outside + "/private.txt", "not ours");
    writeFile(source + "/data.txt", "ours");
    // Both links point to a folder beside the source, so following them would copy or delete files
    // that are not part of the tree.
    ASSERT_TRUE(QFile::link(outside, source + "/linkedFolder"));
    ASSERT_TRUE(QFile::link(outside + "/private.txt", source + "/linkedFile.txt"));

    EXPECT_TRUE(run(true, false));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(readFile(target + "/data.txt"), "ours");
    for (const char* link : {"/linkedFolder", "/linkedFile.txt"}) {
        const QFileInfo copied(target + link);
        EXPECT_TRUE(copied.isSymLink()) << link << ": the link itself, not what it points to";
        // QFileInfo::exists follows links and is also false for one whose target is gone. The
        // target still being there, as checked after the loop, is what makes this mean that the
        // link itself was removed.
        EXPECT_FALSE(QFileInfo::exists(source + link)) << link;
    }
    EXPECT_EQ(readFile(outside + "/private.txt"), "not ours") << "the move removed links, never their targets";
}

TEST_F(CopyWindowTest, EscapeDuringALongCopyLeavesTheWindowUntilTheWorkerReports)
{
    {
        QFile big(source + "/large.bin");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Sets the length without writing any data, so the test gets a large file quickly. Its
        // size is meant to keep the worker busy until Escape is sent, which the check on
        // reportsAtEscape confirms.
        ASSERT_TRUE(big.resize(300LL * 1024 * 1024));
    }
    writeFile(source + "/small.txt", "small");
    CopyWindow window(nullptr, source, target, false, false);
    QSignalSpy finished(&window, &CopyWindow::copyFinished);
    // Stays at -1 if the timer never fires, so the check for 0 fails in that case too.
    int reportsAtEscape = -1;
    bool visibleAfterEscape = false;
    bool visibleAfterClose = false;
    // Fires once events are processed, which happens inside runCopy while it waits for the worker.
    // That is how the keys reach the window in the middle of a copy.
    QTimer::singleShot(0, &window, [&] {
        reportsAtEscape = int(finished.count());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent returns after the window has handled the key, so the visibility read next
        // already shows the effect.
        QCoreApplication::sendEvent(&window, &escape);
        visibleAfterEscape = window.isVisible();
        window.close();
        visibleAfterClose = window.isVisible();
    });
    window.runCopy();
    // The window's queued report can arrive before the spy, connected after it, has counted the
    // signal in the worker's thread: the count is read once the worker has ended.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(reportsAtEscape, 0) << "the copy was still running when Escape came";
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_TRUE(visibleAfterClose);
    ASSERT_EQ(finished.count(), 1) << "runCopy returned only after the report";
    // The signal's first argument is the result, which must agree with dirCopied().
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    EXPECT_TRUE(window.dirCopied());
    EXPECT_EQ(QFileInfo(target + "/large.bin").size(), 300LL * 1024 * 1024);
    EXPECT_TRUE(boxes.isEmpty());
}
