// The search for a program in an installation tree the program does not own: links that loop, a
// link to the parent, trees deeper or wider than the bounds, an unreadable folder, a stop from
// another thread. Each case builds its tree in a folder of its own.
#include "OrdinaryUser.h"

#include "foundation/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The name holds a space, and it serves both as the file that place() creates and as the name the
// search is given, so the two cannot drift apart.
const QString Program = QStringLiteral("Orbisco triline");

// Creates the missing parent folders and then an empty file, since the search goes by name alone.
// A failed ASSERT here returns from this helper only; the caller's next line still runs, though
// the test is already marked as failed.
void place(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The target is stored as given, so a relative one is resolved from the folder that holds the
// link: "." leads back to that folder, ".." to its parent.
void link(const QString& target, const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// Each level is nested in the one before: chain(2) gives "/level1/level2". The leading slash lets
// the result be appended straight to a root.
QString chain(int depth)
{
    QString path;
    for (int level = 1; level <= depth; ++level)
        path += QStringLiteral("/level%1").arg(level);
    return path;
}

} // namespace

TEST(FileSearchTest, EachFolderIsReadOnceWithinTheBoundsAndTheProgramIsFoundByItsPlainPath)
{
    // With a depth of 1000 and a million folders the limits do not end a loop early, so these rows
    // pass in reasonable time only if folders reached again through links are not read again.
    const Utils::FileSearchLimits unbounded{1000, 1000000, nullptr};
    const struct {
        const char* what;
        std::function<void(const QString& root)> build;
        QString found; // below the root; empty: nothing found
        // A row that names no limits gets the defaults of FileSearchLimits. The rows with chain(8)
        // and chain(9) hold the default depth to 8: a program eight folders below the root is
        // found, one at nine is not.
        Utils::FileSearchLimits limits = {};
    } cases[] = {
        {"three links to the folder itself beside the program's folder",
            [](const QString& root) {
                for (const char* name : {"a", "b", "c"})
                    link(QStringLiteral("."), root + '/' + name);
                place(root + "/triline 3.1/" + Program);
                for (const char* name : {"a", "b", "c"})
                    link(QStringLiteral("."), root + "/triline 3.1/" + name);
            },
            "/triline 3.1/" + Program},
        {"three links to the folder itself and no program",
            [](const QString& root) {
                for (const char* name : {"a", "b", "c"})
                    link(QStringLiteral("."), root + '/' + name);
                ASSERT_TRUE(QDir().mkpath(root + "/quadline 3.1"));
                // This loop takes two steps, root to "quadline 3.1" and back by "up", so comparing
                // a link with its own folder would not be enough to notice it.
                link(QStringLiteral(".."), root + "/quadline 3.1/up");
            },
            {}, unbounded},
        {"a link to the parent in every folder and no program",
            [](const QString& root) {
                for (int depth = 1; depth <= 5; ++depth)
                    link(QStringLiteral(".."), root + chain(depth) + "/up");
            },
            {}, unbounded},
        {"a link to the program's folder is passed over for the folder itself",
            [](const QString& root) {
                // Link "a" and folder "z" lead to the same program, and "a" comes first by name.
                // The expected path still goes through "z", the folder itself.
                place(root + "/z/" + Program);
                link(QStringLiteral("z"), root + "/a");
            },
            "/z/" + Program},
        {"a tree as deep as the bound", [](const QString& root) { place(root + chain(8) + '/' + Program); },
            chain(8) + '/' + Program},
        {"a tree past the bound", [](const QString& root) { place(root + chain(9) + '/' + Program); }, {}},
        {"more folders than the bound before the program",
            [](const QString& root) {
                for (const char* name : {"a", "b", "c"})
                    ASSERT_TRUE(QDir().mkpath(root + '/' + name));
                // Root, a, b, c and d make five folders against a bound of four, so the search has
                // to give up before it reads d, although the program is there.
                place(root + "/d/" + Program);
            },
            {}, {8, 4, nullptr}},
        {"an unreadable folder is passed over",
            [](const QString& root) {
                place(root + "/a/" + Program);
                // Empty permissions take away reading and entering. The program has to be placed
                // before this, and the copy in "b" shows that the search goes on past the folder
                // it cannot read.
                ASSERT_TRUE(QFile::setPermissions(root + "/a", QFileDevice::Permissions()));
                place(root + "/b/" + Program);
            },
            "/b/" + Program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The unreadable case runs as an ordinary user, who must be let through the folder.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString root = folder.path() + QStringLiteral("/Orbisco Software");
        ASSERT_TRUE(QDir().mkpath(root));
        c.build(root);
        // Declared outside the block so that OrdinaryUser lives just for the search, and the
        // comparison and the clean-up run after it has ended.
        QString found;
        {
            OrdinaryUser user;
            found = Utils::FindFileRecursive(Program, root, c.limits);
        }
        // An empty expectation must become an empty string here; appended to the root it would ask
        // for the root folder itself.
        EXPECT_EQ(found, c.found.isEmpty() ? QString() : root + c.found);
        // Gives "a" its permissions back so that QTemporaryDir can empty and remove it. In rows
        // without an "a" the call fails, and its result is ignored on purpose of the shared loop.
        QFile::setPermissions(root + "/a", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(FileSearchTest, AStoppedSearchFindsNothingMore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    place(folder.path() + "/sub/" + Program);
    // Both searches use the same tree and the same bounds, and the first one finds the program.
    // The empty result of the second can therefore come only from the flag, which is set before
    // that search begins.
    std::atomic_bool stop{false};
    EXPECT_EQ(Utils::FindFileRecursive(Program, folder.path(), {8, 4096, &stop}), folder.path() + "/sub/" + Program);
    stop = true;
    EXPECT_EQ(Utils::FindFileRecursive(Program, folder.path(), {8, 4096, &stop}), QString());
}
