// The one reader of an outside file taken whole tells why a file was not read, and never waits: a
// FIFO nobody writes into and a device are refused at once, a file past the bound is not read, and a
// name that is no file (missing, below a plain file) is told apart from a folder.
#include "foundation/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(WholeFile, ReadsAFileAndTellsWhyAnythingElseIsNotRead)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString chart = home.filePath(QStringLiteral("chart.txt"));
    QFile file(chart);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("CGATS.17\n") == 9);
    file.close();
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("folder"))));
    const QString fifo = home.filePath(QStringLiteral("fifo.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    using F = WholeFile::Failure;
    const struct {
        QString path;
        std::size_t limit;
        F failure;
        const char* bytes;
    } cases[] = {
        {chart, 1024, F::None, "CGATS.17\n"},
        {chart, 4, F::TooLarge, ""},
        {home.filePath(QStringLiteral("missing.txt")), 1024, F::Missing, ""},
        {chart + QStringLiteral("/below.txt"), 1024, F::Missing, ""},
        {QString(), 1024, F::Missing, ""},
        {home.filePath(QStringLiteral("folder")), 1024, F::Folder, ""},
        {fifo, 1024, F::NotRegular, ""},
        {QStringLiteral("/dev/null"), 1024, F::NotRegular, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::string bytes = "left over";
        int error = -1;
        EXPECT_EQ(WholeFile::read(c.path, bytes, c.limit, &error), c.failure);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(error == 0, c.failure == F::None) << error;
    }
    std::string bytes;
    EXPECT_EQ(WholeFile::read(chart, bytes), F::None) << "the bound of colour data by default";
    EXPECT_EQ(WholeFile::ColourDataLimit, std::size_t{256} << 20);
}
