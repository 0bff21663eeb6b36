// The desktop's trash of a file on another file system than the home's (a USB stick, a second disk):
// that file system's own trash, $topdir/.Trash/$uid where the administrator made a sticky .Trash, else
// $topdir/.Trash-$uid, each info file naming the file by its path from the top folder. Tried on a file
// system of its own (a tmpfs in a mount namespace of the test's).
#include "TestHome.h"
#include "../support/MountedFolderChild.h"

#include "foundation/DesktopTrash.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DesktopTrashTest : public TestHome {
protected:
    static bool write(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(path.toUtf8()) > 0;
    }

    static QByteArray pathLine(const QString& info)
    {
        QFile file(info);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Path="))
                return line.mid(5);
        return {};
    }
};

} // namespace

TEST_F(DesktopTrashTest, AFileOfAnotherFileSystemGoesToThatFileSystemsTrash)
{
    const QString stick = home.path() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TESSORA_TEST_STICK"), stick);
    const ChildRun child = runTestWithFolderMounted(QStringLiteral("DesktopTrashTest.DISABLED_OnAFileSystemOfItsOwn"),
                                                    stick, FolderMount::OwnFileSystem, environment);
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/Trash"))) << "the home's trash is not used";
}

// The child of the test above: `stick` is a file system of its own here, the home's trash another's.
TEST_F(DesktopTrashTest, DISABLED_OnAFileSystemOfItsOwn)
{
    const QString stick = qEnvironmentVariable("TESSORA_TEST_STICK");
    ASSERT_FALSE(stick.isEmpty());
    const QString uid = QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(stick + QStringLiteral("/Jobs/Measurements")));
    const QString file = stick + QStringLiteral("/Jobs/Measurements/M 1.bin");

    // No .Trash of the administrator's: the user's own .Trash-$uid, made private.
    ASSERT_TRUE(write(file));
    EXPECT_EQ(DesktopTrash::moveToTrash(file).outcome, DesktopTrash::Outcome::Trashed);
    const QString own = stick + QStringLiteral("/.Trash-") + uid;
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/files/M 1.bin")));
    EXPECT_EQ(pathLine(own + QStringLiteral("/info/M 1.bin.trashinfo")), QByteArray("Jobs/Measurements/M%201.bin"));
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());

    // A .Trash that is not sticky is no trash to share: the user's own again.
    ASSERT_TRUE(QDir().mkdir(stick + QStringLiteral("/.Trash")));
    ASSERT_TRUE(write(file));
    EXPECT_EQ(DesktopTrash::moveToTrash(file).outcome, DesktopTrash::Outcome::Trashed);
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/files/M 1.bin.2")));
    EXPECT_FALSE(QFileInfo::exists(stick + QStringLiteral("/.Trash/") + uid));

    // The administrator's sticky .Trash: the user's folder in it.
    ASSERT_EQ(::chmod(QFile::encodeName(stick + QStringLiteral("/.Trash")).constData(), 01777), 0);
    ASSERT_TRUE(write(file));
    EXPECT_EQ(DesktopTrash::moveToTrash(file).outcome, DesktopTrash::Outcome::Trashed);
    EXPECT_TRUE(QFileInfo::exists(stick + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/M 1.bin")));
    EXPECT_EQ(pathLine(stick + QStringLiteral("/.Trash/") + uid + QStringLiteral("/info/M 1.bin.trashinfo")),
              QByteArray("Jobs/Measurements/M%201.bin"));

    // A file that is gone counts as gone.
    EXPECT_EQ(DesktopTrash::moveToTrash(file).outcome, DesktopTrash::Outcome::Gone);
}
