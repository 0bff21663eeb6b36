// The merge's ".CIE" file settled under the measurement's name: moved to ".cie" with a ".CIE.txt"
// copy, over files a former export left.
#include "evaluation/ProfilingFiles.h"

#include "../../support/UserUmask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Case {
    const char* name;
    bool merged, formerCie, formerCopy;
};

class ProfilingFilesTest : public ::testing::TestWithParam<Case> {};

TEST_P(ProfilingFilesTest, SettlesTheMergedFileUnderTheMeasurementsName)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString merged = dir.filePath(QStringLiteral("chart.CIE"));
    const QString cie = dir.filePath(QStringLiteral("Press proof.cie"));
    const QString copy = dir.filePath(QStringLiteral("Press proof.CIE.txt"));
    if (c.merged) {
        ASSERT_TRUE(write(merged, "merged"));
    }
    if (c.formerCie) {
        ASSERT_TRUE(write(cie, "former"));
    }
    if (c.formerCopy) {
        ASSERT_TRUE(write(copy, "former copy"));
    }

    EXPECT_EQ(ProfilingFiles::settleMerged(merged, cie, copy), c.merged);

    EXPECT_FALSE(QFile::exists(merged));
    if (c.merged) {
        EXPECT_EQ(read(cie), "merged");
        EXPECT_EQ(read(copy), "merged");
    } else {
        // Without a merge the files of a former export stay as they were.
        EXPECT_EQ(read(cie), c.formerCie ? QByteArray("former") : QByteArray("<missing>"));
        EXPECT_EQ(read(copy), c.formerCopy ? QByteArray("former copy") : QByteArray("<missing>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfilingFilesTest,
    ::testing::Values(Case{"fresh", true, false, false}, Case{"overFormerExport", true, true, true},
        Case{"overFormerCopyOnly", true, false, true}, Case{"noMerge", false, true, true},
        Case{"nothing", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second export replaces the files of the first: each keeps the mode its user gave it (a private
// 0600 file does not become 0644 under the umask 022), and a new one gets the umask's mode.
TEST(ProfilingFilesModes, ReplacedFilesKeepTheirModeAndNewOnesFollowTheUmask)
{
    const UserUmask umask(022);
    for (const mode_t former : {mode_t(0600), mode_t(0640), mode_t(0)}) {
        SCOPED_TRACE(former);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString merged = dir.filePath(QStringLiteral("chart.CIE"));
        const QString cie = dir.filePath(QStringLiteral("chart.cie"));
        const QString copy = dir.filePath(QStringLiteral("chart.CIE.txt"));
        ASSERT_TRUE(write(merged, "merged"));
        for (const QString& path : {cie, copy}) {
            if (former == 0)
                continue;
            ASSERT_TRUE(write(path, "former"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), former), 0);
        }

        EXPECT_TRUE(ProfilingFiles::settleMerged(merged, cie, copy));

        const mode_t expected = former == 0 ? umask.newFileMode() : former;
        for (const QString& path : {cie, copy}) {
            EXPECT_EQ(read(path), "merged") << path.toStdString();
            EXPECT_EQ(FileMode(QFile::encodeName(path).toStdString()), expected) << path.toStdString();
        }
        EXPECT_FALSE(QFile::exists(merged));
    }
}

// The unit conversion keeps the merge's file under its own name and copies it for profilers that
// open text files only: a ".CIE" as the merge writes it (before, only a ".cie" was looked for, which
// a file system that tells case apart never holds after a merge), or a ".cie" an export settled.
TEST(ProfilingFilesCopy, TheMergedFileOfAStemGetsItsTextCopyWhateverItsCase)
{
    const struct {
        const char* name;
        const char* merged; // the file present, nullptr for none
        bool formerCopy;
        QByteArray copy;    // what the copy holds afterwards
    } cases[] = {
        {"asTheMergeWritesIt", "JOB-p1.CIE", false, "merged"},
        {"settledByAnExport", "JOB-p1.cie", false, "merged"},
        {"aFormerCopyStays", "JOB-p1.CIE", true, "former copy"},
        {"nothingMerged", nullptr, false, "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString stem = dir.filePath(QStringLiteral("JOB-p1"));
        if (c.merged) {
            ASSERT_TRUE(write(dir.filePath(QString::fromLatin1(c.merged)), "merged"));
        }
        if (c.formerCopy) {
            ASSERT_TRUE(write(stem + QStringLiteral(".CIE.txt"), "former copy"));
        }
        EXPECT_EQ(ProfilingFiles::copyMergedAsText(stem), c.merged && !c.formerCopy);
        EXPECT_EQ(read(stem + QStringLiteral(".CIE.txt")), c.copy);
        if (c.merged) {
            EXPECT_EQ(read(dir.filePath(QString::fromLatin1(c.merged))), "merged") << "the merged file keeps its name";
        }
    }
}

} // namespace
