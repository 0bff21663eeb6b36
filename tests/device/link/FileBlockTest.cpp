// Storing fetched file blocks: a temporary ".tmp1" file, put in place after the last block.
#include "LinkTestDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using tessora::test::LinkTestDevice;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running side by side out of one
        // another's folder.
        folder = fs::temp_directory_path() / ("kandrel-blocks-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        target = folder / "job.txt";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Passes on the answer of StoreFileBlock: the number of bytes taken, such as 6 for "first ",
    // or a negative number when the block is refused.
    int Store(int block, int count, const std::string& data)
    {
        return device.protocol().StoreFileBlock(target.c_str(), block, count, static_cast<int>(data.size()),
                                                reinterpret_cast<const std::uint8_t*>(data.data()));
    }

    LinkTestDevice device;
    fs::path folder;
    fs::path target;
};

} // namespace

TEST_F(FileBlocks, LastBlockReplacesTheFile)
{
    std::ofstream(target) << "old contents";
    // Blocks are numbered from 1, so block 1 of 2 is not the last one and its bytes wait in
    // job.tmp1.
    EXPECT_EQ(Store(1, 2, "first "), 6);
    EXPECT_EQ(Read(target), "old contents") << "untouched until the last block";
    EXPECT_EQ(Read(folder / "job.tmp1"), "first ");
    EXPECT_EQ(Store(2, 2, "second"), 6);
    EXPECT_EQ(Read(target), "first second");
    EXPECT_FALSE(fs::exists(folder / "job.tmp1"));
}

TEST_F(FileBlocks, OutOfOrderBlockIsRefusedAndBlockOneRestarts)
{
    EXPECT_EQ(Store(1, 3, "a"), 1);
    // After block 1 the next must be 2, so block 3 gives -3. Sending block 1 again starts over:
    // the temporary file then holds "x", not "ax".
    EXPECT_EQ(Store(3, 3, "c"), -3);
    EXPECT_EQ(Store(1, 3, "x"), 1);
    EXPECT_EQ(Read(folder / "job.tmp1"), "x");
}

TEST_F(FileBlocks, UnwritableFolderGivesMinusOne)
{
    // The folder "missing" is not created, so even a single-block file has nowhere to put its
    // temporary file.
    target = folder / "missing" / "job.txt";
    EXPECT_EQ(Store(1, 1, "a"), -1);
}
