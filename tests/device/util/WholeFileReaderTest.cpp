// The whole-file reader names every failure by the system's number and never waits: a folder, a
// FIFO or a device where a file belongs is refused at once, and a file past the limit is not read.
#include "util/WholeFileReader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

using namespace kandrel;

TEST(WholeFileReader, ReadsAFileAndNamesWhyAnythingElseIsNot)
{
    TempFolder folder;
    TempFolder::Write(folder.Path("chart.txt"), "CGATS.17\n");
    ASSERT_EQ(::mkdir(folder.Path("folder").c_str(), 0700), 0);
    // Nobody ever writes into this FIFO: a reader that opened it for reading would wait for ever.
    ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0600), 0);

    const struct {
        std::string path;
        std::size_t limit;
        int error;
        const char* bytes;
    } cases[] = {
        {folder.Path("chart.txt"), 1024, 0, "CGATS.17\n"},
        {folder.Path("chart.txt"), 4, EFBIG, ""},
        {folder.Path("missing.txt"), 1024, ENOENT, ""},
        {folder.Path("folder"), 1024, EISDIR, ""},
        {folder.Path("fifo"), 1024, EINVAL, ""},
        {"/dev/null", 1024, EINVAL, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(ReadWholeFile(c.path.c_str(), c.limit, bytes), c.error) << c.path << ": " << std::strerror(errno);
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}
